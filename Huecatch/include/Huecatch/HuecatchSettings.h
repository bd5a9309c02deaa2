#pragma once

#include "platform/UserDefaults.h"

#include <QString>

namespace Huecatch {

// huecatch's own settings (not the wallpaper's shared suite). Callable from any thread.
class HuecatchSettings {
public:
    static constexpr const char* kSuiteName = "huecatch";
    static constexpr const char* kNumberOfColorsKey = "NumberOfColors";
    static constexpr const char* kNumberOfColorsDefault = "4";

    HuecatchSettings();

    // The stored maximum number of colours; text that is empty, not a whole decimal number, out of
    // the 64-bit range or negative counts as 4.
    qint64 numberOfColors() const;
    void setNumberOfColors(qint64 count);

    static qint64 numberOfColorsFromText(const QString& text);

private:
    platform::UserDefaults m_defaults;
};

} // namespace Huecatch
