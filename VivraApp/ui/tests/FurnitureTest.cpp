/*
 * Checks the panel's fixed furniture without opening a window: the two panel height constants, the
 * section header's title and sparkle labels, the hint's markdown, the empty holder's texts and
 * link, and that each symbol name resolves to an icon of the requested size.
 */
#include "VivraAppUi/pages/EmptyHolder.h"
#include "VivraAppUi/pages/HintHolder.h"
#include "VivraAppUi/panel/PanelMetrics.h"
#include "VivraAppUi/panel/SectionHeader.h"
#include "VivraAppUi/controls/SystemImage.h"

#include <QLabel>
#include <QPushButton>
#include <QTextDocument>

#include <gtest/gtest.h>

TEST(Furniture, PanelHeights)
{
    EXPECT_EQ(rootPanelHeight, 152);
    EXPECT_EQ(panelHeight, 403);
}

TEST(Furniture, SectionHeaderShowsItsTitleUnchangedBetweenTwoSparkles)
{
    SectionHeader header(QStringLiteral("Built-In Presets"));
    EXPECT_EQ(header.title(), QStringLiteral("Built-In Presets"));
    const auto labels = header.findChildren<QLabel*>();
    // Three labels are expected, and exactly two of them carry a pixmap; the third holds the
    // title.
    ASSERT_EQ(labels.size(), 3);
    int sparkles = 0;
    for (QLabel* label : labels)
        sparkles += label->pixmap().isNull() ? 0 : 1;
    EXPECT_EQ(sparkles, 2);
}

TEST(Furniture, HintSetsTapAndHoldInBold)
{
    HintHolder hint;
    // Rendering the markdown strips the bold markers, so the plain text compares against the
    // sentence, while the raw text must still hold them around tap and hold.
    QTextDocument document;
    document.setMarkdown(hint.label()->text());
    EXPECT_EQ(document.toPlainText(), QStringLiteral("To preview the transition effect, you can tap and hold the background."));
    EXPECT_TRUE(hint.label()->text().contains(QStringLiteral("**tap and hold**")));
}

TEST(Furniture, EmptyHolderNamesThePaletteSite)
{
    EmptyHolder holder;
    EXPECT_EQ(holder.notice()->text(), QStringLiteral("There is no user-defined preset yet."));
    EXPECT_TRUE(holder.inviteButton()->accessibleName().contains(QStringLiteral("Color Hunt")));
    EXPECT_EQ(EmptyHolder::paletteSiteUrl().host(), QStringLiteral("colorhunt.co"));
}

TEST(Furniture, EverySymbolHasAThemeIcon)
{
    for (const char* name : {"camera.fill", "moon.stars.fill", "sun.max.fill", "power", "chevron.forward.circle",
                             "chevron.backward.circle", "arrow.clockwise", "arrow.down", "arrow.up", "checkmark",
                             "sparkle", "questionmark.app.dashed"}) {
        // Width must equal the requested 16 for every name; an unknown name gives an empty icon
        // name instead.
        const QPixmap pixmap = SystemImage::pixmap(QString::fromLatin1(name), Qt::red, 16);
        ASSERT_FALSE(pixmap.isNull()) << name;
        EXPECT_EQ(pixmap.width(), 16) << name;
    }
    EXPECT_TRUE(SystemImage::iconName(QStringLiteral("no.such.symbol")).isEmpty());
}
