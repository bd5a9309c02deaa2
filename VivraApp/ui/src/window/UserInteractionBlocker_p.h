#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// Swallows the user's input to one window for its lifetime. Disabling the window instead would grey
// its controls in the picture. Main thread only.
class UserInteractionBlocker final : public QObject {
public:
    explicit UserInteractionBlocker(QWidget* window);
    ~UserInteractionBlocker() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
};
