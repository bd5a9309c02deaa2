#include "Aurivane/AurivaneController.h"

#include "Aurivane/AurivaneView.h"

AurivaneController::AurivaneController(QWidget* parent)
    : QWidget(parent)
    , m_rootView(new AurivaneView(this))
{
    // The view's own work once it exists: a clear background that takes no input.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(false);
}

void AurivaneController::resizeEvent(QResizeEvent*)
{
    m_rootView->setGeometry(rect());
}
