#include "VivraAppUi/panel/PanelCard.h"

#include "VivraAppUi/window/Material.h"
#include "VivraAppUi/panel/PanelMetrics.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

PanelCard::PanelCard(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PanelCard::setColorScheme(ViewModel::ColorScheme scheme)
{
    if (scheme == m_scheme)
        return;
    m_scheme = scheme;
    update();
}

void PanelCard::setDividerY(int y)
{
    if (y == m_dividerY)
        return;
    m_dividerY = y;
    update();
}

void PanelCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kPanelCardCornerRadius, kPanelCardCornerRadius);
    Material::paintRegular(painter, this, shape, m_scheme);
    if (m_dividerY >= 0)
        painter.fillRect(QRect(0, m_dividerY, width(), 1), Material::separator(m_scheme));
}

void PanelCard::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}
