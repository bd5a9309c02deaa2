#pragma once

#include "VivraApp/ViewModel.h"

#include "platform/Application.h"

#include <QPointer>
#include <QWidget>

class AboutToDo;
class PanelViewModel;
class SpringColor;
class SpringValue;

// The hint at the bottom of the window while switching the wallpaper on or off waits for
// confirmation. Leaving the application (minimising or closing its window, or a press on the hint,
// which minimises it) confirms: the new enabled state is stored and the home screen restarts.
class AboutToDoView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSpacing = 10;
    static constexpr int kHorizontalInset = 16;
    // Room at the bottom of a window without a Home button, where a phone keeps its home
    // indicator; a Home button or a pad gets the extra 10 points on top.
    static constexpr int kBottomSafeArea = 24;
    static constexpr int kHomeButtonBottomInset = 10;

    // negate: the enabled state to store on confirmation. All objects borrowed.
    AboutToDoView(bool negate, bool isPad, AboutToDo* aboutTo, PanelViewModel* panelVM, ViewModel* vm, QWidget* parent = nullptr);

    bool negate() const { return m_negate; }
    void setViewModel(ViewModel* vm);

    // The hint for a device with or without a Home button.
    static QString makeHintText(bool homeButton, bool negate);
    QString hintText() const;
    bool isArrowShown() const;
    bool isAccentShown() const;
    // The accent the hint is drawn in now, after its spring.
    QColor accentColor() const;
    // Whether the device has a Home button (its Touch ID answer).
    static bool hasHomeButton();

    // Runs on every change of the scene phase: in the background, with a confirmation pending,
    // stores the new state and restarts the home screen. Returns whether it did.
    bool confirmOnBackground(platform::Application::State phase);
    bool isConfirmed() const { return m_confirmed; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ViewModel::ColorList overlayColors() const;
    void followColors();
    QPixmap hintMask(int width) const;

    const bool m_negate;
    const bool m_isPad;
    AboutToDo* m_aboutTo;
    PanelViewModel* m_panelVM;
    QPointer<ViewModel> m_vm;
    SpringValue* m_accentMix;
    SpringColor* m_accent;
    QList<QMetaObject::Connection> m_vmConnections;
    bool m_confirmed = false;
};
