#include "VivraAppUi/window/WidgetSnapshotWindow.h"

#include "window/UserInteractionBlocker_p.h"

WindowSnapshot::WindowSnapshot(QWidget* preview)
    : m_preview(preview)
{
}

WindowSnapshot::~WindowSnapshot() = default;

bool WindowSnapshot::isShown() const
{
    return m_preview && m_preview->isVisible();
}

void WindowSnapshot::setUserInteractionEnabled(bool enabled)
{
    if (enabled) {
        m_blocker.reset();
        return;
    }
    if (m_preview)
        m_blocker = std::make_unique<UserInteractionBlocker>(m_preview->window());
}

QImage WindowSnapshot::grab() const
{
    return m_preview ? m_preview->window()->grab().toImage() : QImage();
}
