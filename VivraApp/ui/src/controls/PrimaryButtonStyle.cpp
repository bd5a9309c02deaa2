/*
 * A base button that paints its subclass's label at labelOpacity(). When FocusRing reports the
 * keyboard driving its window, it also paints a focus ring over its whole rect. Construction
 * starts the application-wide focus tracker and repaints on press and release.
 */
#include "VivraAppUi/controls/PrimaryButtonStyle.h"

#include "VivraAppUi/controls/FocusRing.h"

#include <QPainter>

PrimaryButtonStyle::PrimaryButtonStyle(QWidget* parent)
    : QAbstractButton(parent)
{
    FocusRing::track();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
}

bool PrimaryButtonStyle::showsFocusRing() const
{
    return FocusRing::isShown(this);
}

void PrimaryButtonStyle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.save();
    painter.setOpacity(labelOpacity());
    paintLabel(painter, rect());
    painter.restore();
    // The ring is drawn after restore, so it stays at full opacity whatever the label's.
    if (showsFocusRing())
        FocusRing::paint(painter, QRectF(rect()));
}
