#pragma once

#include "Glowmesh/MulticolorGradientView.h"

#include <platform/Binding.h>

#include <QWidget>

// The static mesh gradient of explicit parameters, filling this widget. Call refresh() when the
// bound parameters may have changed. Main thread only.
class MulticolorGradient : public QWidget {
    Q_OBJECT

public:
    MulticolorGradient(platform::Binding<MulticolorGradientView::Parameters> parameters, QWidget* parent = nullptr);
    // Shows the given value; writes through parameters() change nothing.
    MulticolorGradient(const MulticolorGradientView::Parameters& parameters, QWidget* parent = nullptr);

    const platform::Binding<MulticolorGradientView::Parameters>& parameters() const { return m_parameters; }

    // Re-evaluates the bound parameters into the gradient view.
    void refresh();

    MulticolorGradientView* gradientView() const { return m_view; }

private:
    platform::Binding<MulticolorGradientView::Parameters> m_parameters;
    MulticolorGradientView* m_view = nullptr; // child
};
