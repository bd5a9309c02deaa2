/*
 * Paints one of four full-screen system views, chosen once at construction by its kind. The widget
 * starts hidden and has no state but its kind. Each paint event dispatches to one routine, and
 * every routine fills the whole rectangle before drawing on top of it. All sizes derive from the
 * widget's current width and height, so a resize simply repaints at the new scale.
 */
#include "SystemOverlay.h"

#include "AppIconPainter.h"

#include <QLinearGradient>
#include <QPainter>

SystemOverlay::SystemOverlay(Kind kind, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
{
    // Every paint routine covers the full rectangle first, so Qt need not clear the background
    // beforehand.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Stays invisible until its owner shows it.
    hide();
}

void SystemOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    switch (m_kind) {
    case Kind::camera: paintCamera(painter); break;
    case Kind::emergencyCall: paintEmergencyCall(painter); break;
    case Kind::posterBoard: paintPosterBoard(painter); break;
    case Kind::callScreen: paintCallScreen(painter); break;
    }
}

void SystemOverlay::paintCamera(QPainter& painter)
{
    painter.fillRect(rect(), Qt::black);
    // This is a portrait 4:3 viewfinder starting 12% down; on 390×844 it begins at y 101.28 and is
    // 520 high.
    const QRectF viewfinder(0, height() * 0.12, width(), width() * 4.0 / 3.0);
    QLinearGradient scene(viewfinder.topLeft(), viewfinder.bottomRight());
    scene.setColorAt(0, QColor(70, 80, 90));
    scene.setColorAt(1, QColor(30, 34, 40));
    painter.fillRect(viewfinder, scene);
    painter.setPen(QPen(QColor(255, 255, 255, 60), 1));
    // Only i = 1 and 2, so two vertical and two horizontal lines split the viewfinder into thirds.
    for (int i = 1; i < 3; ++i) {
        painter.drawLine(QPointF(viewfinder.left() + viewfinder.width() * i / 3, viewfinder.top()),
                         QPointF(viewfinder.left() + viewfinder.width() * i / 3, viewfinder.bottom()));
        painter.drawLine(QPointF(viewfinder.left(), viewfinder.top() + viewfinder.height() * i / 3),
                         QPointF(viewfinder.right(), viewfinder.top() + viewfinder.height() * i / 3));
    }
    QFont font = painter.font();
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(QColor(255, 214, 10));
    painter.drawText(QRectF(0, viewfinder.bottom() + 10, width(), 24), Qt::AlignCenter, QStringLiteral("PHOTO"));
    // The shutter is centred 90 above the bottom: a white ring of radius 36 with a 4-point pen
    // around a solid disc of radius 29.
    const QPointF shutter(width() / 2.0, height() - 90);
    painter.setPen(QPen(Qt::white, 4));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(shutter, 36, 36);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(shutter, 29, 29);
}

void SystemOverlay::paintEmergencyCall(QPainter& painter)
{
    painter.fillRect(rect(), QColor(12, 12, 14));
    QFont font = painter.font();
    font.setPixelSize(20);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(QColor(255, 69, 58));
    painter.drawText(QRectF(0, height() * 0.12, width(), 30), Qt::AlignCenter, QStringLiteral("Emergency call"));
    const double key = 76;
    const double gap = 20;
    // This centres three 76-point keys with two 20-point gaps; on a width of 390 the first column
    // starts at (390 − 228 − 40) / 2 = 61.
    const double left = (width() - 3 * key - 2 * gap) / 2;
    const double top = height() * 0.3;
    const char* labels[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"};
    font.setPixelSize(34);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    for (int i = 0; i < 12; ++i) {
        // The column is i % 3 and the row is i / 3, with rows stepping 76 + 14. For example, "0"
        // (i = 10) lands in column 1, row 3, at left + 96, top + 270.
        const QRectF cell(left + (i % 3) * (key + gap), top + (i / 3) * (key + gap * 0.7), key, key);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(60, 60, 66));
        painter.drawEllipse(cell);
        painter.setPen(Qt::white);
        painter.drawText(cell, Qt::AlignCenter, QString::fromLatin1(labels[i]));
    }
    // The call key is centred under the fourth row, at top + 4 × 90 + 6 = top + 366.
    const QRectF call(width() / 2.0 - key / 2, top + 4 * (key + gap * 0.7) + 6, key, key);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(48, 209, 88));
    painter.drawEllipse(call);
    // The symbolic icon is drawn 14 points inside the green disc.
    AppIconPainter::paint(painter, call.adjusted(14, 14, -14, -14), {{}, QStringLiteral("call-start-symbolic"), Qt::transparent, Qt::transparent});
}

void SystemOverlay::paintPosterBoard(QPainter& painter)
{
    painter.fillRect(rect(), QColor(20, 20, 24));
    // The card takes 62% of the width and is 2.1 times as tall as it is wide; on 390 wide that is
    // 241.8 × 507.78, centred.
    const double cardWidth = width() * 0.62;
    const double cardHeight = cardWidth * 2.1;
    const QRectF card((width() - cardWidth) / 2, (height() - cardHeight) / 2, cardWidth, cardHeight);
    const QColor tones[][2] = {{QColor(255, 149, 0), QColor(175, 82, 222)}, {QColor(90, 200, 250), QColor(0, 122, 255)},
                               {QColor(52, 199, 89), QColor(0, 110, 90)}};
    // Three cards at offsets −1, 0 and 1, each a card width plus 24 apart, so the side ones are
    // partly off screen. The value tones[i + 1] maps the offset to rows 0 to 2.
    for (int i = -1; i <= 1; ++i) {
        const QRectF placed = card.translated(i * (cardWidth + 24), 0);
        QLinearGradient fill(placed.topLeft(), placed.bottomRight());
        fill.setColorAt(0, tones[i + 1][0]);
        fill.setColorAt(1, tones[i + 1][1]);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(placed, 26, 26);
    }
    QFont font = painter.font();
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, card.bottom() + 18, width(), 22), Qt::AlignCenter, QStringLiteral("Customise"));
    painter.setBrush(QColor(0, 122, 255));
    painter.setPen(Qt::NoPen);
    // The add button is a disc of radius 22, 70 below the card, with a plus whose arms reach 9
    // points from its centre.
    painter.drawEllipse(QPointF(width() / 2.0, card.bottom() + 70), 22, 22);
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(width() / 2.0 - 9, card.bottom() + 70), QPointF(width() / 2.0 + 9, card.bottom() + 70));
    painter.drawLine(QPointF(width() / 2.0, card.bottom() + 61), QPointF(width() / 2.0, card.bottom() + 79));
}

void SystemOverlay::paintCallScreen(QPainter& painter)
{
    // A vertical gradient from top to bottom of the widget, whatever its width.
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, QColor(58, 66, 84));
    fill.setColorAt(1, QColor(22, 24, 32));
    painter.fillRect(rect(), fill);
    QFont font = painter.font();
    font.setPixelSize(34);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, height() * 0.14, width(), 44), Qt::AlignCenter, QStringLiteral("Alex Morgan"));
    font.setPixelSize(17);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 170));
    painter.drawText(QRectF(0, height() * 0.14 + 46, width(), 24), Qt::AlignCenter, QStringLiteral("mobile"));
    // The 76-point end-call disc is centred horizontally with its top 170 above the bottom.
    const QRectF end(width() / 2.0 - 38, height() - 170, 76, 76);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 59, 48));
    painter.drawEllipse(end);
    AppIconPainter::paint(painter, end.adjusted(14, 14, -14, -14), {{}, QStringLiteral("call-stop-symbolic"), Qt::transparent, Qt::transparent});
}
