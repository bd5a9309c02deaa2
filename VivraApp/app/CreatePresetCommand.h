#pragma once

#include <QStringList>

// `vivra create-preset …`: the "Create New Preset" action from the command line. Prints the result
// on stdout, or the action's error text on stderr; returns the exit status. Needs only a
// QCoreApplication.
int runCreatePresetCommand(const QStringList& arguments);
