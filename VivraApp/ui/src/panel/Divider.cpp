/*
 * Fills its one-pixel-high, full-width area with the material's separator colour for the current
 * scheme, repainting only when the scheme really changes, and lets mouse events pass through to
 * what lies beneath.
 */
#include "panel/Divider_p.h"

#include "VivraAppUi/window/Material.h"

#include <QPainter>

Divider::Divider(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Divider::setColorScheme(ViewModel::ColorScheme scheme)
{
    if (scheme == m_scheme)
        return;
    m_scheme = scheme;
    update();
}

void Divider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Material::separator(m_scheme));
}
