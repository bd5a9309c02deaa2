/*
 * Hosts one MulticolorGradientView as the only item of a margin-free layout, so it fills this
 * widget. The value constructor wraps its argument in a constant binding, and refresh builds a
 * temporary representable to assign the parameters again.
 */
#include "MulticolorGradient_p.h"

#include "MulticolorGradientViewRepresentable_p.h"

#include <QVBoxLayout>

MulticolorGradient::MulticolorGradient(platform::Binding<MulticolorGradientView::Parameters> parameters, QWidget* parent)
    : QWidget(parent)
    , m_parameters(std::move(parameters))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = MulticolorGradientViewRepresentable(m_parameters).makeUIView(this);
    layout->addWidget(m_view);
}

MulticolorGradient::MulticolorGradient(const MulticolorGradientView::Parameters& parameters, QWidget* parent)
    : MulticolorGradient(platform::Binding<MulticolorGradientView::Parameters>::constant(parameters), parent)
{
}

void MulticolorGradient::refresh()
{
    MulticolorGradientViewRepresentable(m_parameters).updateUIView(*m_view);
}
