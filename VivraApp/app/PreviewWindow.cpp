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

    ViewModel* source = &model;
    using ColorList = VivraView::ColorList;
    auto* view = new VivraView(
        VivraView::Binding<ColorList>::readOnly([source] { return source->homeDisplayColors(); }),
        VivraView::Binding<double>::readOnly([source] { return source->speed(); }),
        VivraView::Binding<double>::readOnly([source] { return source->bias(); }),
        VivraView::Binding<double>::readOnly([source] { return source->noise(); }),
        VivraView::Binding<double>::readOnly([source] { return source->duration(); }),
        VivraView::Binding<int>::readOnly([source] { return source->frameLimit(); }),
        VivraView::Binding<double>::readOnly([source] { return source->renderScale(); }),
        VivraView::Binding<bool>::constant(false), true, this);
    layout->addWidget(view);
    model.setBackgroundView(view);

    for (auto changed : {&ViewModel::homeDisplayColorsChanged, &ViewModel::speedChanged, &ViewModel::biasChanged,
                         &ViewModel::noiseChanged, &ViewModel::durationChanged, &ViewModel::frameLimitChanged,
                         &ViewModel::renderScaleChanged})
        connect(&model, changed, view, &VivraView::refresh);
}
