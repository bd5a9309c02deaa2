#pragma once

#include "VivraApp/ViewModel.h"

#include <QPointer>
#include <QWidget>

class AboutToDo;
class PanelViewModel;
class SpringColor;
class SpringValue;
class SwitcherButton;

// The bar above the panel card: "Save to Album", the light/dark switch and the wallpaper's power
// switch, in the accent colour of the colours on show when that accent is light, frosted with a
// shadow otherwise. The accent moves to a new one with the bar's spring.
class SwitcherView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRowWidth = 380;
    static constexpr double kDimmedOpacity = 0.33;

    // All borrowed.
    SwitcherView(AboutToDo* aboutTo, PanelViewModel* panelVM, ViewModel* vm, QWidget* parent = nullptr);

    void setViewModel(ViewModel* vm);

    ViewModel::ColorList switcherColors() const;
    // The light flag: the accent copy shows.
    bool isAccentShown() const;

    SwitcherButton* saveButton() const { return m_save; }
    SwitcherButton* appearanceButton() const { return m_appearance; }
    SwitcherButton* powerButton() const { return m_power; }

    void toggleAppearance();
    void requestPowerToggle();

public slots:
    void refresh();

private:
    void applyLook();

    AboutToDo* m_aboutTo;
    PanelViewModel* m_panelVM;
    QPointer<ViewModel> m_vm;
    SwitcherButton* m_save;
    SwitcherButton* m_appearance;
    SwitcherButton* m_power;
    SpringValue* m_accentMix;
    SpringValue* m_moonOpacity;
    SpringValue* m_sunOpacity;
    SpringValue* m_powerOpacity;
    SpringColor* m_accent;
    QList<QMetaObject::Connection> m_vmConnections;
    bool m_firstRefresh = true;
};
