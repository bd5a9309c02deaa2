/*
 * Assigns the bound parameters to a MulticolorGradientView, reading the binding on each call: once
 * when makeUIView creates the view and again on each update. Assigning an equal value asks the
 * core for no new frame. updateUIView and updatePropertyToView do the same thing.
 */
#include "MulticolorGradientViewRepresentable_p.h"

MulticolorGradientViewRepresentable::MulticolorGradientViewRepresentable(
    platform::Binding<MulticolorGradientView::Parameters> parameters)
    : m_parameters(std::move(parameters))
{
}

MulticolorGradientView* MulticolorGradientViewRepresentable::makeUIView(QWidget* parent) const
{
    auto* view = new MulticolorGradientView(parent);
    view->setParameters(m_parameters.get());
    return view;
}

void MulticolorGradientViewRepresentable::updateUIView(MulticolorGradientView& view) const
{
    updatePropertyToView(view);
}

void MulticolorGradientViewRepresentable::updatePropertyToView(MulticolorGradientView& view) const
{
    view.setParameters(m_parameters.get());
}
