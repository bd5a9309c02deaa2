/*
 * Paints a placeholder app icon into a given square: a rounded square filled with a top-to-bottom
 * gradient, then the theme glyph tinted white and centred. The painter's state is saved and
 * restored around it.
 */
#include "AppIconPainter.h"

#include <QIcon>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap whiteGlyph(const QString& name, int side)
{
    QPixmap glyph = QIcon::fromTheme(name).pixmap(side, side);
    if (glyph.isNull())
        return glyph;
    QPainter tint(&glyph);
    // SourceIn keeps the glyph's alpha and replaces its colour, so any symbolic icon turns solid
    // white.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(glyph.rect(), Qt::white);
    return glyph;
}

} // namespace

void AppIconPainter::paint(QPainter& painter, const QRectF& square, const AppIcon& icon)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const double radius = square.width() * 0.225;
    shape.addRoundedRect(square, radius, radius);
    QLinearGradient fill(square.topLeft(), square.bottomLeft());
    fill.setColorAt(0, icon.top);
    fill.setColorAt(1, icon.bottom);
    painter.fillPath(shape, fill);
    // For a 60-pixel square the corner radius is 13.5 and the glyph 30 pixels, drawn 15 pixels in
    // from each side.
    const int side = qRound(square.width() * 0.5);
    const QPixmap glyph = whiteGlyph(icon.glyph, side);
    if (!glyph.isNull())
        painter.drawPixmap(QRectF(square.center().x() - side / 2.0, square.center().y() - side / 2.0, side, side), glyph,
                           QRectF(glyph.rect()));
    painter.restore();
}
