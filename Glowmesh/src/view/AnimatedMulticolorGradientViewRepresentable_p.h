#pragma once

#include <Tincture/Tincture.h>
#include <platform/Binding.h>

#include <vector>

class AnimatedMulticolorGradientView;
class QWidget;

// The bridge that creates one AnimatedMulticolorGradientView and pushes every input into it on each
// update. A value: it holds its inputs, never the view. Main thread only.
class AnimatedMulticolorGradientViewRepresentable {
public:
    AnimatedMulticolorGradientViewRepresentable(platform::Binding<std::vector<Tincture>> color,
                                                platform::Binding<double> speed,
                                                platform::Binding<double> bias,
                                                platform::Binding<double> noise,
                                                platform::Binding<double> transitionSpeed,
                                                platform::Binding<int> frameLimit,
                                                platform::Binding<double> renderScale,
                                                platform::Binding<bool> pauseRender,
                                                bool repeats);

    // A new view with every input applied at once (no cross-fade), owned by parent.
    AnimatedMulticolorGradientView* makeUIView(QWidget* parent) const;
    // Applies every input again; changed colours cross-fade when transitionSpeed is above 0.
    void updateUIView(AnimatedMulticolorGradientView& view) const;
    // Reads each binding and assigns it to the view, in the order frameLimit, renderScale, colours,
    // speed, bias, noise, transitionSpeed, pause.
    void updatePropertyToView(AnimatedMulticolorGradientView& view, bool initialSetup) const;

    // The inputs: get() and set() reach the caller's sources.
    const platform::Binding<std::vector<Tincture>>& color() const { return m_color; }
    const platform::Binding<double>& speed() const { return m_speed; }
    const platform::Binding<double>& bias() const { return m_bias; }
    const platform::Binding<double>& noise() const { return m_noise; }
    const platform::Binding<double>& transitionSpeed() const { return m_transitionSpeed; }
    const platform::Binding<int>& frameLimit() const { return m_frameLimit; }
    const platform::Binding<double>& renderScale() const { return m_renderScale; }
    const platform::Binding<bool>& pauseRender() const { return m_pauseRender; }
    bool repeats() const { return m_repeats; }

private:
    platform::Binding<std::vector<Tincture>> m_color;
    platform::Binding<double> m_speed;
    platform::Binding<double> m_bias;
    platform::Binding<double> m_noise;
    platform::Binding<double> m_transitionSpeed;
    platform::Binding<int> m_frameLimit;
    platform::Binding<double> m_renderScale;
    platform::Binding<bool> m_pauseRender;
    bool m_repeats;
};
