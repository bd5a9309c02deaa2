#pragma once

#include "VivraApp/SnapshotWindow.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class UserInteractionBlocker;

// The snapshot's window made of widgets: the window that holds the preview, pictured whole, and
// its input swallowed while it is still. Main thread only.
class WidgetSnapshotWindow final : public SnapshotWindow {
public:
    // preview is borrowed; once it is gone the window counts as not shown.
    explicit WidgetSnapshotWindow(QWidget* preview);
    ~WidgetSnapshotWindow() override;

    bool isShown() const override;
    void setUserInteractionEnabled(bool enabled) override;
    QImage grab() const override;

private:
    QPointer<QWidget> m_preview;
    std::unique_ptr<UserInteractionBlocker> m_blocker;
};
