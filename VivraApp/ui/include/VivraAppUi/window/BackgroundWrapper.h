#pragma once

#include "VivraApp/ViewModel.h"

#include <QPointer>
#include <QWidget>

class AboutToDo;

// The press layer over the preview. Holding it hides the control panel and shows the other
// screen's preset; a press of any button while a switch waits for confirmation cancels that
// instead. The panel lies inside it, so presses on the panel's empty parts reach it too.
class BackgroundWrapper : public QWidget {
    Q_OBJECT

public:
    // aboutTo and vm are borrowed.
    BackgroundWrapper(AboutToDo* aboutTo, ViewModel* vm, QWidget* parent = nullptr);

    void setViewModel(ViewModel* vm);

    // Runs when a press begins (true) and ends (false).
    void handlePressing(bool pressing);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void cancelPendingSwitch();

    AboutToDo* m_aboutTo;
    QPointer<ViewModel> m_vm;
    bool m_pressing = false;
};
