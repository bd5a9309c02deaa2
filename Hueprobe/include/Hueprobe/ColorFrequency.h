#pragma once

#include "platform/PlatformColor.h"

#include <QString>

namespace Hueprobe {

// A colour found in an image and how much of the image it covers: a pixel count while the
// colours are gathered, a share of the whole (0 to 1) in the results.
class ColorFrequency {
public:
    ColorFrequency(const platform::PlatformColor& color, double frequency)
        : m_color(color)
        , m_frequency(frequency)
    {
    }

    const platform::PlatformColor& color() const { return m_color; }
    double frequency() const { return m_frequency; }
    void setFrequency(double frequency) { m_frequency = frequency; }

    // "Color: <colour> - Frequency: <shortest decimal>".
    QString description() const;

private:
    platform::PlatformColor m_color;
    double m_frequency;
};

// The colour as text: its space and four components, each in the shortest decimal form.
QString colorDescription(const platform::PlatformColor& color);

} // namespace Hueprobe
