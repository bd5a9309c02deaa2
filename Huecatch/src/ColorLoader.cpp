/*
 * Turns the first shared attachment and the typed name into a preset's colours, or into the
 * failure that stops it. loadColors chooses by what the attachment conforms to. A link goes
 * through linkColors, which accepts only palette links and reads the colours from the link's path.
 * An image goes through imageColors: a file is read by the image provider, while image data is
 * shrunk here to the same thumbnail size, and then dominant colours are extracted. Every path
 * returns either a name with colours and no failure, or a failure with neither.
 */
#include "Huecatch/ColorLoader.h"

#include "Huecatch/CreatePresetLink.h"
#include "Huecatch/PaletteLink.h"

#include "Hueprobe/DominantColors.h"
#include "Hueprobe/ImageInput.h"

#include <QFileInfo>

#include <new>

namespace Huecatch {
namespace {

// A failure carries no name and no colours, so a caller can test the failure alone.
LoadedColors failed(ShareFailure failure)
{
    return {std::nullopt, {}, std::move(failure)};
}

LoadedColors linkColors(const QUrl& link, const std::optional<QString>& composeText)
{
    if (!link.isValid() || !isPaletteLink(link))
        return failed(SaveError::invalidURL);
    // The name is checked only after the link, so a bad link reports invalidURL even when no text
    // was given.
    if (!composeText)
        return failed(SaveError::invalidContent);
    auto colors = paletteLinkColors(link);
    // One group of the path that is not hex turns the whole link into a failure, not into fewer
    // colours.
    if (const SaveError* error = std::get_if<SaveError>(&colors))
        return failed(*error);
    return {percentEncodedName(*composeText), std::get<std::vector<platform::PlatformColor>>(std::move(colors)), std::nullopt};
}

LoadedColors imageColors(const ShareAttachment& attachment, const std::optional<QString>& composeText)
{
    QImage thumbnail;
    if (attachment.kind() == ShareAttachment::Kind::imageFile) {
        // Reading the file is the provider's part: its errors say what is wrong with the file.
        const Hueprobe::ImageInput::Result read = Hueprobe::ImageInput::read(attachment.filePath());
        if (read.error != Hueprobe::ImageInput::Error::none)
            return failed(ShareFailure::fromProvider(read.errorText));
        thumbnail = read.image;
    } else {
        const QImage& image = attachment.image();
        // Image data does not pass through the provider, so it is fitted to the provider's
        // thumbnail size here. An image already at that size is used as it is, without rescaling.
        const QSize size = Hueprobe::ImageInput::fittedSize(image.size(), Hueprobe::ImageInput::kThumbnailSize);
        thumbnail = size == image.size() ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // A null image from either source is reported as an invalid image before the name is even
    // looked at.
    if (thumbnail.isNull())
        return failed(SaveError::invalidImage);
    if (!composeText)
        return failed(SaveError::invalidContent);
    try {
        return {percentEncodedName(*composeText),
                Hueprobe::dominantColors(thumbnail, Hueprobe::DominantColorQuality::fair,
                                         Hueprobe::DominantColorAlgorithm::iterative),
                std::nullopt};
    } catch (const Hueprobe::ImageColorException&) {
        return failed(SaveError::failedProcessingImage);
    } catch (const std::bad_alloc&) {
        return failed(ShareFailure::fromProvider(
            Hueprobe::ImageInput::outOfMemory(QFileInfo(attachment.filePath()).fileName()).errorText));
    }
}

} // namespace

// Only the first attachment is read. An empty list means the provider gave nothing, and URL
// conformance is tested before image conformance.
LoadedColors loadColors(const std::vector<ShareAttachment>& attachments, const std::optional<QString>& composeText)
{
    if (attachments.empty())
        return failed(SaveError::invalidItemProvider);
    const ShareAttachment& first = attachments.front();
    if (first.conformsToUrl())
        return linkColors(first.link(), composeText);
    if (first.conformsToImage())
        return imageColors(first, composeText);
    return failed(SaveError::missingURL);
}

} // namespace Huecatch
