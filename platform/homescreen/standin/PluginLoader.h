#pragma once

#include <QString>
#include <QStringList>

// Loads every shared library of the plug-in folder, in name order. A library runs its load-time
// initialiser as it is loaded, which registers its callbacks with the host registry. Libraries
// stay loaded for the life of the process.
class PluginLoader {
public:
    struct Report {
        QStringList loaded; // file names
        QStringList failed; // "file name: reason"
    };

    static Report loadFolder(const QString& folder);
};
