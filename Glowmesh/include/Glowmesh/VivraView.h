#pragma once

#include "Glowmesh/VivraPreset.h"

#include <platform/Binding.h>
#include <platform/PlatformColor.h>

#include <QWidget>

#include <memory>
#include <vector>

class AnimatedMulticolorGradientView;
class AnimatedMulticolorGradientViewRepresentable;
class VivraColors;

// The animated mesh gradient as one widget: embed it as a child that fills its parent, then call
// refresh() whenever the state behind its bindings changes; refresh() reads every input again and
// hands it to the gradient (changed colours cross-fade when transitionSpeed is above 0, an unchanged
// list restarts nothing). The first evaluation shows its colours at once.
//
// Inputs: speed (drift, 0 pauses the motion), bias and noise (shape of the blend), transitionSpeed
// (cross-fade, 0 or below switches colours at once), frameLimit (frames per second, 0 for no
// limit), renderScale (drawable pixels per point), pauseRender (keeps the last frame on screen and
// draws nothing) and repeats (cycle the colours over all eight points of the gradient).
//
// Main thread only; the gradient draws on its own frame-clock queue.
class VivraView : public QWidget {
    Q_OBJECT

public:
    using ColorList = std::vector<platform::PlatformColor>;
    template <class T>
    using Binding = platform::Binding<T>;

    // The colours of the caller's source; writes through color() reach it.
    VivraView(Binding<ColorList> color, Binding<double> speed, Binding<double> bias, Binding<double> noise,
              Binding<double> transitionSpeed, Binding<int> frameLimit, Binding<double> renderScale,
              Binding<bool> pauseRender, bool repeats, QWidget* parent = nullptr);
    // A fixed list.
    VivraView(ColorList color, Binding<double> speed, Binding<double> bias, Binding<double> noise,
              Binding<double> transitionSpeed, Binding<int> frameLimit, Binding<double> renderScale,
              Binding<bool> pauseRender, bool repeats, QWidget* parent = nullptr);
    // The colours of the bound preset, read afresh on every evaluation.
    VivraView(Binding<VivraPreset> color, Binding<double> speed, Binding<double> bias, Binding<double> noise,
              Binding<double> transitionSpeed, Binding<int> frameLimit, Binding<double> renderScale,
              Binding<bool> pauseRender, bool repeats, QWidget* parent = nullptr);
    // The colours of one preset, read afresh on every evaluation.
    VivraView(VivraPreset color, Binding<double> speed, Binding<double> bias, Binding<double> noise,
              Binding<double> transitionSpeed, Binding<int> frameLimit, Binding<double> renderScale,
              Binding<bool> pauseRender, bool repeats, QWidget* parent = nullptr);
    // The colours of any source, read afresh on every evaluation.
    VivraView(std::shared_ptr<const VivraColors> color, Binding<double> speed, Binding<double> bias,
              Binding<double> noise, Binding<double> transitionSpeed, Binding<int> frameLimit,
              Binding<double> renderScale, Binding<bool> pauseRender, bool repeats, QWidget* parent = nullptr);
    ~VivraView() override;

    // Re-evaluates every input into the gradient.
    void refresh();

    // The inputs: get() reads the source, set() writes to it (a no-op for read-only ones).
    const Binding<ColorList>& color() const { return m_color; }
    const Binding<double>& speed() const { return m_speed; }
    const Binding<double>& bias() const { return m_bias; }
    const Binding<double>& noise() const { return m_noise; }
    const Binding<double>& transitionSpeed() const { return m_transitionSpeed; }
    const Binding<int>& frameLimit() const { return m_frameLimit; }
    const Binding<double>& renderScale() const { return m_renderScale; }
    const Binding<bool>& pauseRender() const { return m_pauseRender; }
    bool repeats() const { return m_repeats; }

    // The gradient this view shows.
    AnimatedMulticolorGradientView* gradientView() const { return m_view; }

private:
    AnimatedMulticolorGradientViewRepresentable body() const;

    Binding<ColorList> m_color;
    Binding<double> m_speed;
    Binding<double> m_bias;
    Binding<double> m_noise;
    Binding<double> m_transitionSpeed;
    Binding<int> m_frameLimit;
    Binding<double> m_renderScale;
    Binding<bool> m_pauseRender;
    bool m_repeats;
    AnimatedMulticolorGradientView* m_view = nullptr; // child
};
