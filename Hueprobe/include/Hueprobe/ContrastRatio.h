#pragma once

#include "platform/PlatformColor.h"

namespace Hueprobe {

// The contrast of two colours as the ratio of their relative luminances, with its class:
// 4.5 or more acceptable, 3 or more acceptable for large text, else low.
class ContrastRatioResult {
public:
    enum class Kind { acceptable, acceptableForLargeText, low };

    ContrastRatioResult(Kind kind, double ratio)
        : m_kind(kind)
        , m_ratio(ratio)
    {
    }

    Kind kind() const { return m_kind; }
    double ratio() const { return m_ratio; }

    friend bool operator==(const ContrastRatioResult&, const ContrastRatioResult&) = default;

private:
    Kind m_kind;
    double m_ratio;
};

// Relative luminance (0 black, 1 white), rounded to three places. Callable from any thread.
double relativeLuminance(const platform::PlatformColor& color);
// (lighter + 0.05) / (darker + 0.05), rounded to two places. Callable from any thread.
ContrastRatioResult contrastRatio(const platform::PlatformColor& self, const platform::PlatformColor& other);

} // namespace Hueprobe
