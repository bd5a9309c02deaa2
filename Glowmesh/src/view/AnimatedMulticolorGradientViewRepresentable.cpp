/*
 * Turns a binding of animation inputs into an AnimatedMulticolorGradientView. makeUIView creates
 * the view and applies the inputs with no transition, and updateUIView applies them again with
 * transitions allowed. Both go through updatePropertyToView, which reads the binding once per
 * call.
 */
#include "AnimatedMulticolorGradientViewRepresentable_p.h"

#include "Glowmesh/AnimatedMulticolorGradientView.h"

AnimatedMulticolorGradientViewRepresentable::AnimatedMulticolorGradientViewRepresentable(
    platform::Binding<AnimatedGradientInputs> inputs)
    : m_inputs(std::move(inputs))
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
    const AnimatedGradientInputs inputs = m_inputs.get();
    view.setFrameLimit(inputs.frameLimit);
    view.setRenderScale(inputs.renderScale);
    // A view being created shows its colours at once, and so does any later update with a
    // transitionSpeed of 0. A speed of, say, 0.5 on a later update lets changed colours
    // cross-fade.
    const bool animated = inputs.transitionSpeed > 0 && !initialSetup;
    view.setColors(inputs.colors, animated, inputs.repeats);
    view.setSpeed(inputs.speed);
    view.setBias(inputs.bias);
    view.setNoise(inputs.noise);
    view.setTransitionSpeed(inputs.transitionSpeed);
    view.setRenderExecutionStatus(inputs.pauseRender ? MulticolorGradientView::RenderExecutionStatus::temporaryStopped
                                                     : MulticolorGradientView::RenderExecutionStatus::normal);
}
