#pragma once

#include "platform/PlatformColor.h"

#include <QImage>

#include <utility>
#include <vector>

// Images laid out pixel by pixel: each colour repeated count times, row after row, so the order in
// which colours are first met is the order of the list.
struct ColorRun {
    int red;
    int green;
    int blue;
    int count;
    int alpha = 255;
};

inline QImage imageOfRuns(const std::vector<ColorRun>& runs, int width = 0)
{
    int total = 0;
    for (const ColorRun& run : runs)
        total += run.count;
    if (width == 0)
        width = total;
    const int height = (total + width - 1) / width;
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    int index = 0;
    for (const ColorRun& run : runs) {
        for (int i = 0; i < run.count; ++i, ++index) {
            uchar* p = image.scanLine(index / width) + (index % width) * 4;
            p[0] = uchar(run.red);
            p[1] = uchar(run.green);
            p[2] = uchar(run.blue);
            p[3] = uchar(run.alpha);
        }
    }
    return image;
}

inline QImage solidImage(int width, int height, const QColor& color)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(color);
    return image;
}

inline platform::PlatformColor byteColor(int red, int green, int blue)
{
    return {red / 255.0, green / 255.0, blue / 255.0, 1.0};
}
