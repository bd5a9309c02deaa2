#include "VivraAppUi/window/BackgroundWrapper.h"

#include "VivraApp/AboutToDo.h"

#include <QMouseEvent>

BackgroundWrapper::BackgroundWrapper(AboutToDo* aboutTo, ViewModel* vm, QWidget* parent)
    : QWidget(parent)
    , m_aboutTo(aboutTo)
    , m_vm(vm)
{
    setObjectName(QStringLiteral("backgroundWrapper"));
}

void BackgroundWrapper::setViewModel(ViewModel* vm)
{
    m_vm = vm;
}

void BackgroundWrapper::handlePressing(bool pressing)
{
    // Read before it is cleared below: a press that cancels a pending switch keeps the panel.
    if (!m_aboutTo->isAboutToDo() && m_vm)
        m_vm->setIsControlPanelVisible(!pressing);
    cancelPendingSwitch();
}

void BackgroundWrapper::cancelPendingSwitch()
{
    if (m_aboutTo->isAboutToDo())
        m_aboutTo->setIsAboutToDo(false);
    if (m_aboutTo->isReadyToDo())
        m_aboutTo->setIsReadyToDo(false);
}

void BackgroundWrapper::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton) {
        // Any button cancels a pending switch, as a tap does; only the left one holds the preview.
        cancelPendingSwitch();
        return;
    }
    if (m_pressing)
        return;
    m_pressing = true;
    handlePressing(true);
}

void BackgroundWrapper::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !m_pressing)
        return;
    m_pressing = false;
    handlePressing(false);
}

bool BackgroundWrapper::event(QEvent* event)
{
    // A press whose release never comes (the window lost the mouse) still ends.
    if ((event->type() == QEvent::UngrabMouse || event->type() == QEvent::WindowDeactivate) && m_pressing) {
        m_pressing = false;
        handlePressing(false);
    }
    return QWidget::event(event);
}
