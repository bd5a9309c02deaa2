#pragma once

#include "platform/PlatformColor.h"
#include "platform/testing/TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

// An image of colour bands, each colour covering count rows of a 100-pixel-wide image, saved as
// PNG in the test's sandbox.
inline QString savedBands(const QString& name, const std::vector<std::pair<QColor, int>>& bands)
{
    int height = 0;
    for (const auto& band : bands)
        height += band.second;
    QImage image(100, height, QImage::Format_RGB32);
    int y = 0;
    for (const auto& [color, rows] : bands) {
        for (int i = 0; i < rows; ++i, ++y) {
            for (int x = 0; x < 100; ++x)
                image.setPixelColor(x, y, color);
        }
    }
    const QString path = platform::testing::sandboxPath() + "/" + name;
    image.save(path, "PNG");
    return path;
}

// A posted link without the request token the sheet ends it with; a link without one comes back
// marked, so that it compares unequal.
inline QString withoutRequest(const QString& link)
{
    static const QRegularExpression request("&request=[0-9a-f]{16}$");
    const QRegularExpressionMatch match = request.match(link);
    return match.hasMatch() ? link.left(match.capturedStart()) : link + " (no request)";
}

inline QStringList withoutRequests(QStringList links)
{
    for (QString& link : links)
        link = withoutRequest(link);
    return links;
}

inline platform::PlatformColor colorOf(const QColor& color)
{
    return {color.red() / 255.0, color.green() / 255.0, color.blue() / 255.0, 1.0};
}

// A valid small PNG whose header then claims width x height pixels.
inline QByteArray pngClaiming(std::uint32_t width, std::uint32_t height)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(4, 4, QImage::Format_RGB32).save(&buffer, "PNG");
    const auto put = [&png](int at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = char(value >> (24 - 8 * i));
    };
    put(16, width);
    put(20, height);
    std::uint32_t crc = 0xffffffffu;
    for (char byte : png.mid(12, 17)) {
        crc ^= std::uint8_t(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    put(29, ~crc);
    return png;
}
