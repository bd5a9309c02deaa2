// A program of the command-line actions and the application's state, linked with nothing else. The
// suite reads its library list to show that neither brings in Qt Widgets or the share target.
#include "CreatePresetCommand.h"
#include "DominantColorsCommand.h"

#include "VivraApp/ViewModel.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Help only: the probe reads and writes no one's files.
    const int created = runCreatePresetCommand({QStringLiteral("create-preset"), QStringLiteral("--help")});
    const int dominant = runDominantColorsCommand({QStringLiteral("dominant-colors"), QStringLiteral("--help")});
    std::printf("%s\n", ViewModel::staticMetaObject.className());
    return created == 0 && dominant == 0 ? 0 : 1;
}
