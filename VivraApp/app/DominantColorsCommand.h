#pragma once

#include <QStringList>

// `vivra dominant-colors FILE [--sorted] [--number-of-colors N]`: the "Fetch Dominant Colors"
// action from the command line. Prints one line such as "#1a2b3c,#ffeedd" on stdout, or the
// action's error text on stderr; returns the exit status. Needs only a QCoreApplication.
int runDominantColorsCommand(const QStringList& arguments);
