#pragma once

#include "BenchSupport.h"

#include "shared/VivraPresetUserDefined.h"

#include <QTemporaryDir>

#include <vector>

namespace bench {

// `count` user presets of six colours each, titled in the reverse of their ids' order.
inline void writeUserPresets(int count)
{
    for (int i = 0; i < count; ++i) {
        std::vector<platform::PlatformColor> colors;
        for (int c = 0; c < 6; ++c)
            colors.push_back({(i % 7) / 7.0, c / 6.0, 0.5, 1.0});
        VivraPresetUserDefined(QStringLiteral("preset-%1").arg(i), QStringLiteral("Preset %1").arg(count - i), colors)
            .saveUserPreset();
    }
}

// Private folders (see usePrivateFolders) with `count` user presets, made once per process.
inline void usePrivatePresetFolder(int count)
{
    static QTemporaryDir root;
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    usePrivateFolders(root.path());
    writeUserPresets(count);
}

} // namespace bench
