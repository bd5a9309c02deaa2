#include "Glowmesh/VivraView.h"

#include "Glowmesh/AnimatedMulticolorGradientView.h"
#include "Glowmesh/AnimatedMulticolorGradientViewRepresentable.h"
#include "Glowmesh/TinctureBridge.h"
#include "Glowmesh/VivraColors.h"

#include <QVBoxLayout>

VivraView::VivraView(Binding<ColorList> color, Binding<double> speed, Binding<double> bias, Binding<double> noise,
                     Binding<double> transitionSpeed, Binding<int> frameLimit, Binding<double> renderScale,
                     Binding<bool> pauseRender, bool repeats, QWidget* parent)
    : QWidget(parent)
    , m_color(std::move(color))
    , m_speed(std::move(speed))
    , m_bias(std::move(bias))
    , m_noise(std::move(noise))
    , m_transitionSpeed(std::move(transitionSpeed))
    , m_frameLimit(std::move(frameLimit))
    , m_renderScale(std::move(renderScale))
    , m_pauseRender(std::move(pauseRender))
    , m_repeats(repeats)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = body().makeUIView(this);
    layout->addWidget(m_view);
}

VivraView::VivraView(ColorList color, Binding<double> speed, Binding<double> bias, Binding<double> noise,
                     Binding<double> transitionSpeed, Binding<int> frameLimit, Binding<double> renderScale,
                     Binding<bool> pauseRender, bool repeats, QWidget* parent)
    : VivraView(Binding<ColorList>::constant(std::move(color)), std::move(speed), std::move(bias), std::move(noise),
                std::move(transitionSpeed), std::move(frameLimit), std::move(renderScale), std::move(pauseRender),
                repeats, parent)
{
}

VivraView::VivraView(Binding<VivraPreset> color, Binding<double> speed, Binding<double> bias, Binding<double> noise,
                     Binding<double> transitionSpeed, Binding<int> frameLimit, Binding<double> renderScale,
                     Binding<bool> pauseRender, bool repeats, QWidget* parent)
    : VivraView(Binding<ColorList>::readOnly([preset = std::move(color)] { return preset.get().colors(); }),
                std::move(speed), std::move(bias), std::move(noise), std::move(transitionSpeed), std::move(frameLimit),
                std::move(renderScale), std::move(pauseRender), repeats, parent)
{
}

VivraView::VivraView(VivraPreset color, Binding<double> speed, Binding<double> bias, Binding<double> noise,
                     Binding<double> transitionSpeed, Binding<int> frameLimit, Binding<double> renderScale,
                     Binding<bool> pauseRender, bool repeats, QWidget* parent)
    : VivraView(Binding<VivraPreset>::constant(color), std::move(speed), std::move(bias), std::move(noise),
                std::move(transitionSpeed), std::move(frameLimit), std::move(renderScale), std::move(pauseRender),
                repeats, parent)
{
}

VivraView::VivraView(std::shared_ptr<const VivraColors> color, Binding<double> speed, Binding<double> bias,
                     Binding<double> noise, Binding<double> transitionSpeed, Binding<int> frameLimit,
                     Binding<double> renderScale, Binding<bool> pauseRender, bool repeats, QWidget* parent)
    : VivraView(Binding<ColorList>::readOnly([source = std::move(color)] { return source ? source->colors() : ColorList{}; }),
                std::move(speed), std::move(bias), std::move(noise), std::move(transitionSpeed), std::move(frameLimit),
                std::move(renderScale), std::move(pauseRender), repeats, parent)
{
}

VivraView::~VivraView() = default;

AnimatedMulticolorGradientViewRepresentable VivraView::body() const
{
    // The colours are bridged afresh on every read: a preset's colours may differ per read.
    auto tinctures = Binding<std::vector<Tincture>>::readOnly(
        [color = m_color] { return tincturesFromPlatformColors(color.get(), Tincture::Space::rgb); });
    return AnimatedMulticolorGradientViewRepresentable(std::move(tinctures), m_speed, m_bias, m_noise, m_transitionSpeed,
                                                       m_frameLimit, m_renderScale, m_pauseRender, m_repeats);
}

void VivraView::refresh()
{
    body().updateUIView(*m_view);
}
