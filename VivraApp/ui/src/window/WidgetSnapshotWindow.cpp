/*
 * Wraps a preview widget so callers can ask whether it is shown, block input to its window by
 * owning a UserInteractionBlocker, and grab that whole window as an image.
 */
#include "VivraAppUi/window/WidgetSnapshotWindow.h"

#include "window/UserInteractionBlocker_p.h"

WidgetSnapshotWindow::WidgetSnapshotWindow(QWidget* preview)
    : m_preview(preview)
{
}

WidgetSnapshotWindow::~WidgetSnapshotWindow() = default;

bool WidgetSnapshotWindow::isShown() const
{
    return m_preview && m_preview->isVisible();
}

void WidgetSnapshotWindow::setUserInteractionEnabled(bool enabled)
{
    if (enabled) {
        m_blocker.reset();
        return;
    }
    if (m_preview)
        m_blocker = std::make_unique<UserInteractionBlocker>(m_preview->window());
}

QImage WidgetSnapshotWindow::grab() const
{
    // Without a preview the result is a null image.
    return m_preview ? m_preview->window()->grab().toImage() : QImage();
}
