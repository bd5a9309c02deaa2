#pragma once

#include "Glowmesh/MulticolorGradientView.h"

#include <platform/Binding.h>

// The bridge that creates one MulticolorGradientView and assigns it the bound parameters on each
// update; the view itself decides whether that asks for a frame. Main thread only.
class MulticolorGradientViewRepresentable {
public:
    explicit MulticolorGradientViewRepresentable(platform::Binding<MulticolorGradientView::Parameters> parameters);

    // A new view showing the bound parameters, owned by parent.
    MulticolorGradientView* makeUIView(QWidget* parent) const;
    void updateUIView(MulticolorGradientView& view) const;
    void updatePropertyToView(MulticolorGradientView& view) const;

    const platform::Binding<MulticolorGradientView::Parameters>& parameters() const { return m_parameters; }

private:
    platform::Binding<MulticolorGradientView::Parameters> m_parameters;
};
