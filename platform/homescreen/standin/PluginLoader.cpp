/*
 * Tries to dlopen every readable *.so file of a folder in name order, listing file names loaded
 * and "name: reason" failures; handles are never closed. A missing folder gives one failure and no
 * attempts.
 */
#include "PluginLoader.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

PluginLoader::Report PluginLoader::loadFolder(const QString& folder)
{
    Report report;
    const QDir dir(folder);
    if (!dir.exists()) {
        report.failed << QStringLiteral("%1: no such folder").arg(folder);
        return report;
    }
    // Only names ending exactly in .so match; a name such as libx.so.1 is skipped.
    const QFileInfoList libraries = dir.entryInfoList({QStringLiteral("*.so")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& library : libraries) {
        const QByteArray path = QFile::encodeName(library.absoluteFilePath());
        // RTLD_NOW: a library with a missing symbol fails here, reported, instead of later
        // inside a host callback.
        if (dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL)) {
            report.loaded << library.fileName();
            continue;
        }
        // dlerror is read right after the failed dlopen, before another dl call can replace the
        // message.
        const char* reason = dlerror();
        report.failed << QStringLiteral("%1: %2").arg(library.fileName(), QString::fromLocal8Bit(reason ? reason : "unknown error"));
    }
    return report;
}
