/*
 * Builds the root widget that the hook layer places as the wallpaper. It is a clear,
 * input-transparent widget that creates one AurivaneController as its child and keeps it laid out
 * over its own area, with the top raised by kPadTopOverhang on a pad.
 */
#include "Aurivane/AurivaneRootController.h"

#include "Aurivane/AurivaneController.h"

#include <platform/Device.h>

AurivaneRootController::AurivaneRootController(QWidget* parent)
    : QWidget(parent)
    , m_isPad(platform::Device::current().idiom == platform::Device::Idiom::pad)
    , m_controller(nullptr)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(false);
    m_controller = new AurivaneController(this);
    layoutHostedView();
    m_controller->show();
}

void AurivaneRootController::resizeEvent(QResizeEvent*)
{
    layoutHostedView();
}

void AurivaneRootController::layoutHostedView()
{
    // Leading, trailing and bottom follow the edges; the top rises above the edge on a pad.
    const int overhang = m_isPad ? kPadTopOverhang : 0;
    // Example on a pad of 768 by 1024: the hosted view gets (0, -24, 768, 1048), so it starts 24
    // above the top and its bottom still meets the root's bottom at 1024.
    m_controller->setGeometry(0, -overhang, width(), height() + overhang);
}
