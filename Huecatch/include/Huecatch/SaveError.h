#pragma once

#include <QString>

namespace Huecatch {

// Why a share request was cancelled.
enum class SaveError {
    invalidItem,
    invalidItemProvider,
    missingURL,
    invalidURL,
    invalidContent,
    invalidImage,
    failedProcessingImage,
};

// "Invalid item." and so on, translated.
QString localizedDescription(SaveError error);

} // namespace Huecatch
