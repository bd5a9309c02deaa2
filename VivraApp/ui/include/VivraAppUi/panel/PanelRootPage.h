#pragma once

#include <QPointer>
#include <QWidget>

#include "VivraApp/ViewModel.h"

class PanelViewModel;
class PresetPicker;

// The control panel's root page: the lock-screen row, a divider and the home-screen row.
class PanelRootPage : public QWidget {
    Q_OBJECT

public:
    struct Spacing {
        double divider = 6;
        double element = 16;
        double top = 18;
        double bottom = 12;
    };

    // From system 17 on the divider gets one point more above and below.
    static double dividerPadding(double dividerSpacing, int majorSystemVersion);

    PanelRootPage(PanelViewModel* panelVM, ViewModel* vm, Spacing spacing, QWidget* parent = nullptr);

    void setViewModel(ViewModel* vm);
    PresetPicker* lockPicker() const { return m_lock; }
    PresetPicker* homePicker() const { return m_home; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PresetPicker* m_lock;
    PresetPicker* m_home;
    QPointer<ViewModel> m_vm;
    int m_dividerY = 0;
    QWidget* m_divider;
};
