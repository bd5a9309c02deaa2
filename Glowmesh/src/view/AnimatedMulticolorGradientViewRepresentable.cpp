#include "AnimatedMulticolorGradientViewRepresentable_p.h"

#include "Glowmesh/AnimatedMulticolorGradientView.h"

AnimatedMulticolorGradientViewRepresentable::AnimatedMulticolorGradientViewRepresentable(
    platform::Binding<std::vector<Tincture>> color, platform::Binding<double> speed, platform::Binding<double> bias,
    platform::Binding<double> noise, platform::Binding<double> transitionSpeed, platform::Binding<int> frameLimit,
    platform::Binding<double> renderScale, platform::Binding<bool> pauseRender, bool repeats)
    : m_color(std::move(color))
    , m_speed(std::move(speed))
    , m_bias(std::move(bias))
    , m_noise(std::move(noise))
    , m_transitionSpeed(std::move(transitionSpeed))
    , m_frameLimit(std::move(frameLimit))
    , m_renderScale(std::move(renderScale))
    , m_pauseRender(std::move(pauseRender))
    , m_repeats(repeats)
{
}

AnimatedMulticolorGradientView* AnimatedMulticolorGradientViewRepresentable::makeUIView(QWidget* parent) const
{
    auto* view = new AnimatedMulticolorGradientView(parent);
    updatePropertyToView(*view, true);
    return view;
}

void AnimatedMulticolorGradientViewRepresentable::updateUIView(AnimatedMulticolorGradientView& view) const
{
    updatePropertyToView(view, false);
}

void AnimatedMulticolorGradientViewRepresentable::updatePropertyToView(AnimatedMulticolorGradientView& view,
                                                                        bool initialSetup) const
{
    // Every value is assigned on every update; setColors leaves speckles whose colour is unchanged
    // alone, so an unchanged list starts no cross-fade.
    view.setFrameLimit(m_frameLimit.get());
    view.setRenderScale(m_renderScale.get());
    const std::vector<Tincture> colors = m_color.get();
    const bool animated = m_transitionSpeed.get() > 0 && !initialSetup;
    view.setColors(colors, animated, m_repeats);
    view.setSpeed(m_speed.get());
    view.setBias(m_bias.get());
    view.setNoise(m_noise.get());
    view.setTransitionSpeed(m_transitionSpeed.get());
    view.setRenderExecutionStatus(m_pauseRender.get() ? MulticolorGradientView::RenderExecutionStatus::temporaryStopped
                                                      : MulticolorGradientView::RenderExecutionStatus::normal);
}
