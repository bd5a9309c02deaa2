#include "VivraApp/HueprobeIntent.h"

#include "Hueprobe/DominantColors.h"
#include "Hueprobe/HexColor.h"
#include "Hueprobe/ImageInput.h"

#include "shared/ColorMaths.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("HueprobeIntent", text);
}

} // namespace

HueprobeIntent::Error::Error(Code code, QString reason)
    : std::runtime_error("The specified image is invalid.")
    , m_code(code)
    , m_reason(std::move(reason))
{
}

QString HueprobeIntent::Error::localizedDescription() const
{
    return tr("The specified image is invalid.");
}

QString HueprobeIntent::title() { return tr("Fetch Dominant Colors"); }
QString HueprobeIntent::description() { return tr("Fetch the dominant colors from the specified image or photo."); }
QString HueprobeIntent::inputImageTitle() { return tr("Image"); }
QString HueprobeIntent::shouldOrderByLuminanceTitle() { return tr("Luminance Ordered"); }
QString HueprobeIntent::numberOfColorsTitle() { return tr("Number of Colors"); }

QString HueprobeIntent::perform() const
{
    // The whole image, not the share sheet's thumbnail: read straight into the size the
    // extraction counts at (its own reduction, rows averaged as they are decoded), so that the
    // full image is never held and the colours are those of reducing it whole.
    constexpr Hueprobe::DominantColorQuality kQuality = Hueprobe::DominantColorQuality::fair;
    const Hueprobe::ImageInput::Result input = Hueprobe::ImageInput::read(
        inputImage, [](QSize stored) { return Hueprobe::reducedSize(stored, kQuality); });
    if (input.error != Hueprobe::ImageInput::Error::none || input.image.isNull())
        throw Error(Error::Code::invalidImage, input.errorText);

    std::vector<platform::PlatformColor> colors
        = Hueprobe::dominantColors(input.image, kQuality, Hueprobe::DominantColorAlgorithm::iterative);
    colors.resize(std::min(colors.size(), static_cast<std::size_t>(std::max(numberOfColors, 0))));
    if (shouldOrderByLuminance)
        colors = ColorMaths::lightnessOrdered(std::move(colors));

    QStringList texts;
    for (const platform::PlatformColor& color : colors)
        texts.append(Hueprobe::hex(color));
    return texts.join(QLatin1Char(','));
}
