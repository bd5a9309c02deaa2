#pragma once

#include "shared/OpenURLLimit.h"

#include <QUrl>

class PanelViewModel;
class ViewModel;

// The application's links, scheme "glowmesh":
//   navigate/root, navigate/preset[/lock-screen], navigate/more  open a page of the panel (or, from
//     a page other than the root, return to the root), like a tap;
//   create-preset/?name=…&colors=hex,hex,…  saves a new preset and makes it the home-screen preset
//     of viewModel's appearance.
// Anything else is ignored, and so is a link longer than kMaxOpenURLLength. Main thread only.
void handleOpenURL(const QUrl& url, ViewModel& viewModel, PanelViewModel& panel);
void handleOpenURL(const QUrl& url, ViewModel& viewModel);
