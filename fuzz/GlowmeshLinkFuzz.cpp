// The application's "glowmesh:" links, handled as a link from the desktop would be: navigation and
// create-preset (whose presets are saved into a sandbox and removed after each input).
#include "FuzzSandbox.h"

#include "shared/ARVUserDefaults.h"
#include "VivraApp/OpenURL.h"
#include "VivraApp/ViewModel.h"

#include <QApplication>
#include <QDir>
#include <QUrl>

#include <cstdint>

namespace {

ViewModel* g_model = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    enterFuzzSandbox();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz_glowmesh_link";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives for the whole process
    g_model = new ViewModel(ViewModel::ColorScheme::light);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    handleOpenURL(QUrl(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size))), *g_model);
    QCoreApplication::processEvents();
    QDir folder(ARVUserDefaults::definitionPath());
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
        folder.remove(name);
    return 0;
}
