#pragma once

#include "platform/PlatformColor.h"

#include <optional>
#include <vector>

namespace Hueprobe {

// A background with one or two colours that read well on it. Both makers give no palette for
// fewer than two colours or when no colour qualifies as the primary.
class ColorPalette {
public:
    // Background: the first colour (with darkBackground, the first whose relative luminance is
    // below 0.5). Primary: the first other colour with contrast 3 or more to the background, no
    // secondary; or, ignoring contrast, the first other colour, and the last other one after it
    // as the secondary.
    static std::optional<ColorPalette> fromOrderedColors(const std::vector<platform::PlatformColor>& colors,
                                                         bool darkBackground, bool ignoreContrastRatio);
    // Background and primary: the darkest and the brightest colour (which is which follows
    // darkBackground); the secondary, if any, is the first colour that stands apart from both.
    static std::optional<ColorPalette> fromColors(const std::vector<platform::PlatformColor>& colors,
                                                  bool darkBackground, bool ignoreContrastRatio);

    const platform::PlatformColor& background() const { return m_background; }
    const platform::PlatformColor& primary() const { return m_primary; }
    const std::optional<platform::PlatformColor>& secondary() const { return m_secondary; }

private:
    ColorPalette(const platform::PlatformColor& background, const platform::PlatformColor& primary,
                 std::optional<platform::PlatformColor> secondary)
        : m_background(background)
        , m_primary(primary)
        , m_secondary(secondary)
    {
    }

    platform::PlatformColor m_background;
    platform::PlatformColor m_primary;
    std::optional<platform::PlatformColor> m_secondary;
};

} // namespace Hueprobe
