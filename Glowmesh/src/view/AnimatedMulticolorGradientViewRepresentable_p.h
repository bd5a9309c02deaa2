#pragma once

#include "Glowmesh/AnimatedGradientInputs.h"

#include <platform/Binding.h>

class AnimatedMulticolorGradientView;
class QWidget;

// The bridge that creates one AnimatedMulticolorGradientView and pushes every input into it on each
// update. A value: it holds its inputs, never the view. Main thread only.
class AnimatedMulticolorGradientViewRepresentable {
public:
    explicit AnimatedMulticolorGradientViewRepresentable(platform::Binding<AnimatedGradientInputs> inputs);

    // A new view with every input applied at once (no cross-fade), owned by parent.
    AnimatedMulticolorGradientView* makeUIView(QWidget* parent) const;
    // Applies every input again; changed colours cross-fade when transitionSpeed is above 0.
    void updateUIView(AnimatedMulticolorGradientView& view) const;
    // Reads the inputs once and assigns them to the view, in the order frameLimit, renderScale,
    // colours, speed, bias, noise, transitionSpeed, pause.
    void updatePropertyToView(AnimatedMulticolorGradientView& view, bool initialSetup) const;

    // get() and set() reach the caller's source.
    const platform::Binding<AnimatedGradientInputs>& inputs() const { return m_inputs; }

private:
    platform::Binding<AnimatedGradientInputs> m_inputs;
};
