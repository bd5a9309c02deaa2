/*
 * Wraps an animated multicolour gradient in a widget whose inputs come from the caller's binding,
 * with the colours optionally taken from a separate source: a fixed list, a preset, a bound preset
 * or a colour object. Every constructor ends in the one that takes an optional colour binding,
 * which builds the gradient view from body() and lays it edge to edge in a vertical layout. body()
 * gives the representable a read-only binding that merges the inputs and the colour on each read,
 * and refresh() passes a new body to that same view so changed inputs reach it.
 */
#include "Glowmesh/VivraView.h"

#include "AnimatedMulticolorGradientViewRepresentable_p.h"
#include "Glowmesh/AnimatedMulticolorGradientView.h"
#include "Glowmesh/VivraColors.h"

#include <QVBoxLayout>

namespace {

// The source's values, with the colour argument in place of its colours where one was given.
AnimatedGradientInputs evaluate(const platform::Binding<AnimatedGradientInputs>& source,
                                const std::optional<platform::Binding<VivraView::ColorList>>& color)
{
    AnimatedGradientInputs values = source.get();
    if (color)
        values.colors = color->get();
    return values;
}

} // namespace

// Without a colour argument the gradient shows the inputs' own colours.
VivraView::VivraView(Binding<AnimatedGradientInputs> inputs, QWidget* parent)
    : VivraView(std::nullopt, std::move(inputs), parent)
{
}

VivraView::VivraView(ColorList color, Binding<AnimatedGradientInputs> inputs, QWidget* parent)
    : VivraView(Binding<ColorList>::constant(std::move(color)), std::move(inputs), parent)
{
}

// The preset binding is captured, not read, so each evaluation asks it for its current preset's
// colours.
VivraView::VivraView(Binding<VivraPreset> color, Binding<AnimatedGradientInputs> inputs, QWidget* parent)
    : VivraView(Binding<ColorList>::readOnly([preset = std::move(color)] { return preset.get().colors(); }),
                std::move(inputs), parent)
{
}

VivraView::VivraView(VivraPreset color, Binding<AnimatedGradientInputs> inputs, QWidget* parent)
    : VivraView(Binding<VivraPreset>::constant(color), std::move(inputs), parent)
{
}

// A null source reads as an empty colour list.
VivraView::VivraView(std::shared_ptr<const VivraColors> color, Binding<AnimatedGradientInputs> inputs, QWidget* parent)
    : VivraView(Binding<ColorList>::readOnly([source = std::move(color)] { return source ? source->colors() : ColorList{}; }),
                std::move(inputs), parent)
{
}

VivraView::VivraView(std::optional<Binding<ColorList>> color, Binding<AnimatedGradientInputs> inputs, QWidget* parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_color(std::move(color))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = body().makeUIView(this);
    layout->addWidget(m_view);
}

VivraView::~VivraView() = default;

AnimatedGradientInputs VivraView::inputs() const
{
    return evaluate(m_inputs, m_color);
}

VivraView::Binding<VivraView::ColorList> VivraView::color() const
{
    // With a colour argument this is that argument's binding, so writing through it never reaches
    // the inputs' source; without one it is the colours of the inputs binding.
    if (m_color)
        return *m_color;
    return input(&AnimatedGradientInputs::colors);
}

AnimatedMulticolorGradientViewRepresentable VivraView::body() const
{
    // Read afresh on every evaluation: a preset's colours may differ per read.
    return AnimatedMulticolorGradientViewRepresentable(
        Binding<AnimatedGradientInputs>::readOnly([source = m_inputs, color = m_color] { return evaluate(source, color); }));
}

void VivraView::refresh()
{
    // The view made in the constructor is updated in place, never replaced.
    body().updateUIView(*m_view);
}
