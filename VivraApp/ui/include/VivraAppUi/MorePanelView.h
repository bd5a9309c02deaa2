#pragma once

#include <QPointer>
#include <QWidget>

class PanelViewModel;
class QLabel;
#include "VivraApp/ViewModel.h"

// The settings page: display mode, switches and the render values of the current appearance.
class MorePanelView : public QWidget {
    Q_OBJECT

public:
    // Inset of the dividers, 1 more from system 17 on.
    static constexpr double kDividerSpacing = 6;
    // Horizontal inset of every control.
    static constexpr double kElementSpacing = 16;
    // Space below the General group.
    static constexpr double kSectionSpacing = 3;
    // Space above each section header.
    static constexpr double kTopPadding = 18;
    // Space below the last control.
    static constexpr double kBottomPadding = 12;

    // vm and panelVM are borrowed; setViewModel re-binds the page when the appearance changes.
    MorePanelView(ViewModel* vm, PanelViewModel* panelVM, QWidget* parent = nullptr);

    ViewModel* viewModel() const { return m_vm; }
    void setViewModel(ViewModel* vm);

private:
    QPointer<ViewModel> m_vm;
    PanelViewModel* m_panelVM;
    QLabel* m_placeholder;
};
