#pragma once

#include "Huecatch/ShareAttachment.h"
#include "Huecatch/ShareFailure.h"

#include "platform/PlatformColor.h"

#include <QString>

#include <optional>
#include <vector>

namespace Huecatch {

// What a load gives: the percent-encoded name and the colours (a link's in its order, an image's
// most frequent first), or the failure. A failure carries no name and no colours.
struct LoadedColors {
    std::optional<QString> name;
    std::vector<platform::PlatformColor> colors;
    std::optional<ShareFailure> failure;
};

// Loads the colours of the first attachment: a palette link's colours, or an image file decoded to
// a 200 x 200 thumbnail and its dominant colours (fair, iterative). composeText is the name as
// typed (none when the sheet is gone). Decodes and extracts: call it off the main thread.
// Callable from any thread.
LoadedColors loadColors(const std::vector<ShareAttachment>& attachments, const std::optional<QString>& composeText);

} // namespace Huecatch
