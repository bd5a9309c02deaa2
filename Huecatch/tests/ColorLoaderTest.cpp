#include "Huecatch/ColorLoader.h"

#include "Hueprobe/HexColor.h"

#include "platform/testing/EdgeImages.h"
#include "platform/testing/TestSupport.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

using namespace Huecatch;

// The sheet's thumbnail keeps what the extraction counts: a side of one pixel, a row of rare
// colours, pixels opaque enough amid transparent ones.
TEST(ColorLoader, ThinTallWideNoisyAndTransparentImagesGiveTheirColours)
{
    for (const platform::testing::EdgeImage& image : platform::testing::edgeImages()) {
        SCOPED_TRACE(image.name);
        QFile file(platform::testing::sandboxPath() + "/" + image.name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(image.bytes);
        file.close();
        const LoadedColors loaded = loadColors({ShareAttachment::fromArgument(file.fileName())}, QString("Sea"));
        ASSERT_FALSE(loaded.failure.has_value());
        QStringList hex;
        for (const platform::PlatformColor& color : loaded.colors)
            hex.append(Hueprobe::hex(color));
        if (!image.colors)
            EXPECT_FALSE(hex.isEmpty());
        else
            EXPECT_EQ(hex.join(','), QString::fromUtf8(image.colors));
    }
}
