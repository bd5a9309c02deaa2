/*
 * Stacks three children: the wallpaper at the back, a ClockLayer-derived content layer painting
 * status bar, padlock, date, time, buttons and home indicator, and a transparent ClickArea over
 * the painted camera button. cameraButton serves both painting and the click area, so they line
 * up. In CarPlay neither buttons nor click area exist. resizeEvent keeps the sizes and order.
 */
#include "LockScreenPage.h"

#include "ClockLayer.h"
#include "StatusBarPainter.h"
#include "WallpaperLayer.h"

#include <QDateTime>
#include <QIcon>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

// Where the camera button is on a phone's or a pad's lock screen of the given size.
QRectF cameraButton(QSizeF size)
{
    // Example: a 390x844 screen puts the button at x 294, y 744, 50 by 50.
    const double side = 50;
    return {size.width() - 46 - side, size.height() - 50 - side, side, side};
}

// Takes clicks for a button drawn by the layer below.
class ClickArea : public QWidget {
public:
    ClickArea(std::function<void()> clicked, QWidget* parent)
        : QWidget(parent)
        , m_clicked(std::move(clicked))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Accepting the press makes the release come here; a release outside the area does nothing, so
    // dragging off cancels the click.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_clicked();
    }

private:
    std::function<void()> m_clicked;
};

class LockScreenContent : public ClockLayer {
public:
    LockScreenContent(ScreenMode mode, QWidget* parent)
        : ClockLayer(parent)
        , m_mode(mode)
    {
    }

    // Read on the next paint; setLowPowerMode sets it and then calls refresh.
    bool lowPowerMode = false;

protected:
    void paintLayer(QPainter& painter, const QDateTime& now) override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        StatusBarPainter::paint(painter, rect(), false, lowPowerMode);

        const bool wide = m_mode == ScreenMode::carPlay;
        // Example: a phone 844 high gets its top line at 63.3; CarPlay always uses 40.
        const double top = wide ? 40 : height() * 0.075;

        // Padlock.
        const QPointF lockAt(width() / 2.0, top + 4);
        painter.setPen(QPen(QColor(255, 255, 255, 230), 2.2));
        painter.setBrush(Qt::NoBrush);
        // Qt arc angles are in sixteenths of a degree, so 0 to 180*16 draws the upper half, the
        // shackle.
        painter.drawArc(QRectF(lockAt.x() - 6, lockAt.y() - 2, 12, 14), 0, 180 * 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 230));
        painter.drawRoundedRect(QRectF(lockAt.x() - 8.5, lockAt.y() + 5, 17, 13), 3, 3);

        QFont dateFont = painter.font();
        dateFont.setPixelSize(wide ? 20 : 21);
        dateFont.setWeight(QFont::DemiBold);
        painter.setFont(dateFont);
        painter.setPen(QColor(255, 255, 255, 235));
        const QRectF dateRect(0, top + 32, width(), 30);
        // A fixed English locale keeps weekday and month names independent of the system locale.
        painter.drawText(dateRect, Qt::AlignCenter, QLocale(QLocale::English).toString(now.date(), QStringLiteral("dddd d MMMM")));

        QFont timeFont = painter.font();
        timeFont.setPixelSize(m_mode == ScreenMode::pad ? 150 : (wide ? 96 : 104));
        timeFont.setWeight(QFont::Bold);
        timeFont.setLetterSpacing(QFont::PercentageSpacing, 96);
        painter.setFont(timeFont);
        painter.setPen(QColor(255, 255, 255, 240));
        // The time box starts 8 pixels above the date box's bottom and is 1.15 times the font's
        // pixel size high.
        painter.drawText(QRectF(0, dateRect.bottom() - 8, width(), timeFont.pixelSize() * 1.15), Qt::AlignHCenter | Qt::AlignTop,
                         shownMinute());

        if (wide)
            return;
        // Flashlight and camera.
        const QRectF right = cameraButton(size());
        // Mirrors the camera button across the vertical centre; at width 390 the right button ends
        // at 344, so the left one starts at 46.
        const QRectF left(width() - right.right(), right.top(), right.width(), right.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 70));
        painter.drawEllipse(left);
        painter.drawEllipse(right);
        drawGlyph(painter, QStringLiteral("display-brightness-symbolic"), left);
        drawGlyph(painter, QStringLiteral("camera-photo-symbolic"), right);

        // Home indicator.
        painter.setBrush(QColor(255, 255, 255, 220));
        const double barWidth = m_mode == ScreenMode::pad ? 320 : 140;
        painter.drawRoundedRect(QRectF((width() - barWidth) / 2, height() - 14, barWidth, 5), 2.5, 2.5);
    }

private:
    static void drawGlyph(QPainter& painter, const QString& name, const QRectF& button)
    {
        QPixmap glyph = QIcon::fromTheme(name).pixmap(22, 22);
        // A missing theme icon leaves just the dark circle.
        if (glyph.isNull())
            return;
        QPainter tint(&glyph);
        // SourceIn paints white only where the glyph has alpha, keeping its shape.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(glyph.rect(), Qt::white);
        tint.end();
        // 11 is half the 22-pixel glyph, centring it in the button.
        painter.drawPixmap(QPointF(button.center().x() - 11, button.center().y() - 11), glyph);
    }

    ScreenMode m_mode;
};

} // namespace

LockScreenPage::LockScreenPage(ScreenMode mode, QWidget* parent)
    : QWidget(parent)
    , m_layer(new WallpaperLayer(this))
    , m_content(new LockScreenContent(mode, this))
    , m_camera(mode == ScreenMode::carPlay ? nullptr : new ClickArea([this] { emit cameraClicked(); }, this))
{
}

void LockScreenPage::setLowPowerMode(bool on)
{
    // The cast holds because m_content is always a LockScreenContent, set in the constructor.
    static_cast<LockScreenContent*>(m_content)->lowPowerMode = on;
    static_cast<LockScreenContent*>(m_content)->refresh();
}

void LockScreenPage::resizeEvent(QResizeEvent*)
{
    m_layer->setGeometry(rect());
    m_content->setGeometry(rect());
    m_content->raise();
    if (m_camera) {
        m_camera->setGeometry(cameraButton(size()).toRect());
        m_camera->raise();
    }
}
