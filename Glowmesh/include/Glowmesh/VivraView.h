#pragma once

#include "Glowmesh/AnimatedGradientInputs.h"
#include "Glowmesh/VivraPreset.h"

#include <platform/Binding.h>
#include <platform/PlatformColor.h>

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class AnimatedMulticolorGradientView;
class AnimatedMulticolorGradientViewRepresentable;
class VivraColors;

// The animated mesh gradient as one widget: embed it as a child that fills its parent, then call
// refresh() whenever the state behind its bindings changes; refresh() reads every input again and
// hands it to the gradient (changed colours cross-fade when transitionSpeed is above 0, an unchanged
// list restarts nothing). The first evaluation shows its colours at once.
//
// The inputs come from one binding to AnimatedGradientInputs. The forms that take a colour argument
// show those colours in place of the source's own; writes of the other inputs still reach the
// source.
//
// Main thread only; the gradient draws on its own frame-clock queue.
class VivraView : public QWidget {
    Q_OBJECT

public:
    using ColorList = std::vector<platform::PlatformColor>;
    template <class T>
    using Binding = platform::Binding<T>;

    // The colours of the caller's source; writes through color() reach it.
    explicit VivraView(Binding<AnimatedGradientInputs> inputs, QWidget* parent = nullptr);
    // A fixed list.
    VivraView(ColorList color, Binding<AnimatedGradientInputs> inputs, QWidget* parent = nullptr);
    // The colours of the bound preset, read afresh on every evaluation.
    VivraView(Binding<VivraPreset> color, Binding<AnimatedGradientInputs> inputs, QWidget* parent = nullptr);
    // The colours of one preset, read afresh on every evaluation.
    VivraView(VivraPreset color, Binding<AnimatedGradientInputs> inputs, QWidget* parent = nullptr);
    // The colours of any source, read afresh on every evaluation.
    VivraView(std::shared_ptr<const VivraColors> color, Binding<AnimatedGradientInputs> inputs,
              QWidget* parent = nullptr);
    ~VivraView() override;

    // Re-evaluates every input into the gradient.
    void refresh();

    // The values one evaluation hands to the gradient.
    AnimatedGradientInputs inputs() const;

    // Each input on its own: get() reads the source, set() writes to it (a no-op for read-only
    // ones and for the colours of the forms that take a colour argument).
    Binding<ColorList> color() const;
    Binding<double> speed() const { return input(&AnimatedGradientInputs::speed); }
    Binding<double> bias() const { return input(&AnimatedGradientInputs::bias); }
    Binding<double> noise() const { return input(&AnimatedGradientInputs::noise); }
    Binding<double> transitionSpeed() const { return input(&AnimatedGradientInputs::transitionSpeed); }
    Binding<int> frameLimit() const { return input(&AnimatedGradientInputs::frameLimit); }
    Binding<double> renderScale() const { return input(&AnimatedGradientInputs::renderScale); }
    Binding<bool> pauseRender() const { return input(&AnimatedGradientInputs::pauseRender); }
    bool repeats() const { return m_inputs.get().repeats; }

    // The gradient this view shows.
    AnimatedMulticolorGradientView* gradientView() const { return m_view; }

private:
    VivraView(std::optional<Binding<ColorList>> color, Binding<AnimatedGradientInputs> inputs, QWidget* parent);

    // One field of the source, written back with the source's other fields as they stand.
    template <class T>
    Binding<T> input(T AnimatedGradientInputs::*field) const
    {
        auto get = [inputs = m_inputs, field] { return inputs.get().*field; };
        if (m_inputs.isReadOnly())
            return Binding<T>::readOnly(std::move(get));
        return Binding<T>(std::move(get), [inputs = m_inputs, field](const T& value) {
            AnimatedGradientInputs changed = inputs.get();
            changed.*field = value;
            inputs.set(changed);
        });
    }

    AnimatedMulticolorGradientViewRepresentable body() const;

    Binding<AnimatedGradientInputs> m_inputs;
    std::optional<Binding<ColorList>> m_color; // the colour argument, in place of the source's colours
    AnimatedMulticolorGradientView* m_view = nullptr; // child
};
