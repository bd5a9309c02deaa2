/*
 * Builds the preview window: one margin-free VivraView whose read-only binding reads the model's
 * current home-screen colours and animation values, registered with the model as its background
 * view and refreshed on seven change signals.
 */
#include "PreviewWindow.h"

#include "VivraApp/ViewModel.h"

#include "Glowmesh/VivraView.h"

#include <QVBoxLayout>

PreviewWindow::PreviewWindow(ViewModel& model, QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(tr("Vivra"));
    resize(390, 844);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // The lambda keeps the model's address, so the model must outlive the view.
    ViewModel* source = &model;
    auto* view = new VivraView(VivraView::Binding<AnimatedGradientInputs>::readOnly([source] {
        AnimatedGradientInputs inputs;
        inputs.colors = source->homeDisplayColors();
        inputs.speed = source->speed();
        inputs.bias = source->bias();
        inputs.noise = source->noise();
        inputs.transitionSpeed = source->duration();
        inputs.frameLimit = source->frameLimit();
        inputs.renderScale = source->renderScale();
        inputs.repeats = true;
        return inputs;
    }), this);
    layout->addWidget(view);
    model.setBackgroundView(view);

    // An input added to the binding needs its change signal added here, or the view will not
    // refresh for it.
    for (auto changed : {&ViewModel::homeDisplayColorsChanged, &ViewModel::speedChanged, &ViewModel::biasChanged,
                         &ViewModel::noiseChanged, &ViewModel::durationChanged, &ViewModel::frameLimitChanged,
                         &ViewModel::renderScaleChanged})
        connect(&model, changed, view, &VivraView::refresh);
}
