#pragma once

#include "shared/OpenURLLimit.h"

#include <QString>
#include <QUrl>

#include <optional>

class PanelViewModel;
class ViewModel;

// The application's links, scheme "glowmesh":
//   navigate/root, navigate/preset[/lock-screen], navigate/more  open a page of the panel (or, from
//     a page other than the root, return to the root), like a tap;
//   create-preset/?name=…&colors=hex,hex,…  saves a new preset and makes it the home-screen preset
//     of viewModel's appearance.
// Anything else is ignored, and so is a link longer than kMaxOpenURLLength. For a create-preset
// link the result says how it went: empty once the preset is saved, else why it was not; for any
// other link, nothing. Main thread only.
std::optional<QString> handleOpenURL(const QUrl& url, ViewModel& viewModel, PanelViewModel& panel);
std::optional<QString> handleOpenURL(const QUrl& url, ViewModel& viewModel);
