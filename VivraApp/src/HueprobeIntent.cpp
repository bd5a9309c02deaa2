#include "VivraApp/HueprobeIntent.h"

#include "Hueprobe/DominantColors.h"
#include "Hueprobe/HexColor.h"
#include "Hueprobe/ImageInput.h"

#include "shared/ColorMaths.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("HueprobeIntent", text);
}

} // namespace

HueprobeIntent::Error::Error(Code code)
    : std::runtime_error("The specified image is invalid.")
    , m_code(code)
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
    const Hueprobe::ImageInput::Result input = Hueprobe::ImageInput::read(inputImage);
    if (input.error != Hueprobe::ImageInput::Error::none || input.image.isNull())
        throw Error(Error::Code::invalidImage);

    std::vector<platform::PlatformColor> colors = Hueprobe::dominantColors(
        input.image, Hueprobe::DominantColorQuality::fair, Hueprobe::DominantColorAlgorithm::iterative);
    colors.resize(std::min(colors.size(), static_cast<std::size_t>(std::max(numberOfColors, 0))));
    if (shouldOrderByLuminance)
        colors = ColorMaths::lightnessOrdered(std::move(colors));

    QStringList texts;
    for (const platform::PlatformColor& color : colors)
        texts.append(Hueprobe::hex(color));
    return texts.join(QLatin1Char(','));
}
