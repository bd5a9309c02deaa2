#pragma once

#include "VivraApp/PanelTarget.h"

#include <QPointer>
#include <QWidget>

class QLabel;
#include "VivraApp/ViewModel.h"

// The page on which the preset of one screen is chosen for the current appearance.
class PresetPanelView : public QWidget {
    Q_OBJECT

public:
    // vm is borrowed; setViewModel re-binds the page when the appearance changes.
    PresetPanelView(PanelTarget target, ViewModel* vm, QWidget* parent = nullptr);

    PanelTarget target() const { return m_target; }
    ViewModel* viewModel() const { return m_vm; }
    void setViewModel(ViewModel* vm);

private:
    const PanelTarget m_target;
    QPointer<ViewModel> m_vm;
    QLabel* m_placeholder;
};
