#pragma once

#include "shared/OpenURLLimit.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class PanelViewModel;
class ViewModel;

// How a link went: for a create-preset link, empty once the preset is saved and chosen, else why
// not (and then nothing of it is left); for any other link, nothing.
using OpenURLDone = std::function<void(const std::optional<QString>& outcome)>;

// The application's links, scheme "glowmesh":
//   navigate/root, navigate/preset[/lock-screen], navigate/more  open a page of the panel (or, from
//     a page other than the root, return to the root), like a tap;
//   create-preset/?name=…&colors=hex,hex,…  saves a new preset and makes it the home-screen preset
//     of viewModel's appearance; a link without a valid colour is refused and saves nothing.
// Anything else is ignored, and so is a link longer than kMaxOpenURLLength. done runs once, on the
// main thread: at once, or, for a create-preset link while another program saves presets, once
// that program has finished or PresetFolderLock::kPatience has passed; the event loop runs on
// meanwhile. Main thread only.
void handleOpenURL(const QUrl& url, ViewModel& viewModel, PanelViewModel& panel, OpenURLDone done = {});
void handleOpenURL(const QUrl& url, ViewModel& viewModel, OpenURLDone done = {});
