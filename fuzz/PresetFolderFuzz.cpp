// A presets folder with the fuzzed bytes as one more file beside a good one: the load never fails
// and never loses the good preset.
#include "FuzzSandbox.h"

#include "shared/ARVUserDefaults.h"
#include "shared/VivraPresetUserDefined.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>

namespace {

const char kGood[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                     "<key>id</key><string>zz-good</string><key>title</key><string>Good</string>"
                     "<key>colors</key><array><string>#ff0000</string></array></dict></plist>\n";

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    enterFuzzSandbox();
    QFile good(QDir(ARVUserDefaults::definitionPath()).filePath(QStringLiteral("zz-good.plist")));
    if (!good.open(QIODevice::WriteOnly) || good.write(kGood) != qint64(sizeof kGood - 1))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QFile fuzzed(QDir(ARVUserDefaults::definitionPath()).filePath(QStringLiteral("fuzzed.plist")));
    if (!fuzzed.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    fuzzed.write(reinterpret_cast<const char*>(data), qint64(size));
    fuzzed.close();
    loadUserPresets();
    // The good file sorts last, so a fuzzed id never takes its place: it keeps its id or gets one
    // made from its file name.
    bool goodLoaded = false;
    for (const auto& preset : VivraPresetUserDefined::allCases())
        goodLoaded = goodLoaded || preset.title() == QLatin1String("Good");
    if (!goodLoaded || VivraPresetUserDefined::allCases().size() > 2)
        std::abort();
    return 0;
}
