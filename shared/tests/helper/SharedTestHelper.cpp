// The other process of the cross-process tests. Commands:
//   write-double KEY VALUE        writes through the preferences store (which posts)
//   save-preset ID TITLE COLOR... saves a user preset and posts the presets notification
#include "shared/ARVUserDefaults.h"
#include "shared/ColorText.h"
#include "shared/PresetManager.h"
#include "shared/VivraPresetUserDefined.h"

#include "platform/Notify.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int runSavePreset(const QStringList& arguments);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() == 3 && arguments[0] == QLatin1String("write-double")) {
        bool ok = false;
        const double value = arguments[2].toDouble(&ok);
        if (!ok)
            return 2;
        ARVUserDefaults::standardUserDefaults().setObject(value, arguments[1]);
        return 0;
    }
    if (arguments.size() >= 3 && arguments[0] == QLatin1String("save-preset"))
        return runSavePreset(arguments.mid(1));
    std::fprintf(stderr, "unknown command\n");
    return 2;
}

int runSavePreset(const QStringList& arguments)
{
    // The library is registered before the post, as every writer of a preset does.
    PresetManager::shared();
    const VivraPresetUserDefined preset(arguments[0], arguments[1], colorsFromStrings(arguments.mid(2)));
    try {
        preset.saveUserPreset();
    } catch (const PresetFileError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    platform::notify_post(PresetManager::kReloadPresetsNotification);
    return 0;
}
