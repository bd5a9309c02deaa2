/*
 * Maps each save error to a user-facing message in the SaveError translation context.
 * QT_TRANSLATE_NOOP only marks the texts for extraction; they are translated when they are
 * returned.
 */
#include "Huecatch/SaveError.h"

#include <QCoreApplication>

namespace Huecatch {

QString localizedDescription(SaveError error)
{
    const char* text = "";
    switch (error) {
    case SaveError::invalidItem:
        text = QT_TRANSLATE_NOOP("SaveError", "Invalid item.");
        break;
    case SaveError::invalidItemProvider:
        text = QT_TRANSLATE_NOOP("SaveError", "Invalid item provider.");
        break;
    case SaveError::missingURL:
        text = QT_TRANSLATE_NOOP("SaveError", "Missing URL.");
        break;
    case SaveError::invalidURL:
        text = QT_TRANSLATE_NOOP("SaveError", "Invalid URL.");
        break;
    case SaveError::invalidContent:
        text = QT_TRANSLATE_NOOP("SaveError", "Invalid content.");
        break;
    case SaveError::invalidImage:
        text = QT_TRANSLATE_NOOP("SaveError", "Invalid image.");
        break;
    case SaveError::failedProcessingImage:
        text = QT_TRANSLATE_NOOP("SaveError", "Failed to process image.");
        break;
    }
    // Translating at call time uses the translator installed when the message is needed, not when
    // the code was loaded.
    return QCoreApplication::translate("SaveError", text);
}

} // namespace Huecatch
