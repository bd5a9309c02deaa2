#include "HomeScreenPage.h"

#include "AppIconPainter.h"
#include "ClockLayer.h"
#include "StatusBarPainter.h"
#include "WallpaperLayer.h"

#include <QPainter>
#include <QPainterPath>
#include <QTime>

#include <algorithm>
#include <vector>

namespace {

// Sixteen icons in display order. A grid shows at most columns × rows of them, so CarPlay's 4 × 2
// shows the first eight, and the pad's 6 × 4 shows all sixteen.
const std::vector<AppIcon>& gridIcons()
{
    static const std::vector<AppIcon> icons{
        {QStringLiteral("Calendar"), QStringLiteral("x-office-calendar-symbolic"), QColor(255, 94, 87), QColor(230, 57, 70)},
        {QStringLiteral("Photos"), QStringLiteral("image-x-generic-symbolic"), QColor(255, 184, 76), QColor(244, 114, 182)},
        {QStringLiteral("Camera"), QStringLiteral("camera-photo-symbolic"), QColor(120, 120, 128), QColor(72, 72, 80)},
        {QStringLiteral("Mail"), QStringLiteral("mail-unread-symbolic"), QColor(90, 170, 255), QColor(24, 110, 240)},
        {QStringLiteral("Clock"), QStringLiteral("alarm-symbolic"), QColor(60, 60, 66), QColor(20, 20, 24)},
        {QStringLiteral("Weather"), QStringLiteral("weather-few-clouds-symbolic"), QColor(100, 190, 255), QColor(40, 110, 220)},
        {QStringLiteral("Maps"), QStringLiteral("find-location-symbolic"), QColor(120, 220, 140), QColor(40, 170, 90)},
        {QStringLiteral("Notes"), QStringLiteral("accessories-text-editor-symbolic"), QColor(255, 220, 90), QColor(245, 180, 30)},
        {QStringLiteral("Videos"), QStringLiteral("video-x-generic-symbolic"), QColor(70, 70, 90), QColor(20, 20, 40)},
        {QStringLiteral("Contacts"), QStringLiteral("avatar-default-symbolic"), QColor(190, 190, 200), QColor(140, 140, 155)},
        {QStringLiteral("Calculator"), QStringLiteral("accessories-calculator-symbolic"), QColor(255, 160, 50), QColor(235, 110, 20)},
        {QStringLiteral("Store"), QStringLiteral("system-software-install-symbolic"), QColor(80, 200, 255), QColor(20, 120, 250)},
        {QStringLiteral("Recorder"), QStringLiteral("media-record-symbolic"), QColor(255, 110, 110), QColor(200, 40, 60)},
        {QStringLiteral("Favourites"), QStringLiteral("emblem-favorite-symbolic"), QColor(255, 130, 190), QColor(230, 60, 140)},
        {QStringLiteral("Video Call"), QStringLiteral("camera-video-symbolic"), QColor(110, 230, 120), QColor(30, 180, 70)},
        {QStringLiteral("Settings"), QStringLiteral("emblem-system-symbolic"), QColor(160, 160, 170), QColor(100, 100, 112)},
    };
    return icons;
}

// The dock's four icons; the CarPlay sidebar reuses the first three.
const std::vector<AppIcon>& dockIcons()
{
    static const std::vector<AppIcon> icons{
        {QStringLiteral("Phone"), QStringLiteral("call-start-symbolic"), QColor(110, 230, 120), QColor(30, 180, 70)},
        {QStringLiteral("Browser"), QStringLiteral("web-browser-symbolic"), QColor(90, 200, 255), QColor(20, 110, 240)},
        {QStringLiteral("Messages"), QStringLiteral("mail-send-symbolic"), QColor(120, 235, 120), QColor(40, 190, 60)},
        {QStringLiteral("Music"), QStringLiteral("audio-x-generic-symbolic"), QColor(255, 100, 130), QColor(240, 40, 80)},
    };
    return icons;
}

struct GridMetrics {
    int columns;
    int rows;
    double icon;
    double top;
    double side;
};

// Icon size, grid top and side margin in pixels for each mode. The phone's side margin is 7% of
// the width, so 27.3 on a window 390 pixels wide.
GridMetrics metricsOf(ScreenMode mode, const QSize& size)
{
    switch (mode) {
    case ScreenMode::pad: {
        // A window smaller than the pad draws its grid smaller with it.
        const double scale = std::min(1.0, size.width() / double(screenSizeOf(mode).width()));
        return {6, 4, 74 * scale, 90 * scale, 84 * scale};
    }
    case ScreenMode::carPlay: return {4, 2, 86, 70, 150};
    case ScreenMode::phone: break;
    }
    return {4, 4, 62, 70, size.width() * 0.07};
}

class HomeScreenContent : public ClockLayer {
public:
    HomeScreenContent(ScreenMode mode, QWidget* parent)
        : ClockLayer(parent)
        , m_mode(mode)
    {
    }

    bool lowPowerMode = false;
    bool dark = false;

protected:
    void paintLayer(QPainter& painter, const QDateTime&) override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        if (m_mode == ScreenMode::carPlay)
            paintCarPlaySidebar(painter);
        else
            StatusBarPainter::paint(painter, rect(), true, lowPowerMode);

        const GridMetrics m = metricsOf(m_mode, size());
        const double left = m.side;
        // In CarPlay the left margin of 150 clears the 96-pixel sidebar, and the right margin is a
        // fixed 40.
        const double usable = width() - left - (m_mode == ScreenMode::carPlay ? 40 : m.side);
        // Spreads the columns so the first icon starts at the left margin and the last one ends at
        // the right margin. On a 390-wide phone the usable width is 335.4, so the step is (335.4 −
        // 62) / 3 ≈ 91.1.
        const double columnStep = (usable - m.icon) / (m.columns - 1);
        const double rowStep = m.icon + (m_mode == ScreenMode::carPlay ? 64 : 38);
        QFont labelFont = painter.font();
        labelFont.setPixelSize(m_mode == ScreenMode::carPlay ? 15 : 12);
        labelFont.setWeight(QFont::Medium);
        const auto& icons = gridIcons();
        // Stops at whichever is smaller: the grid's capacity or the number of icons.
        for (int i = 0; i < m.columns * m.rows && i < int(icons.size()); ++i) {
            const QRectF square(left + (i % m.columns) * columnStep, m.top + (i / m.columns) * rowStep, m.icon, m.icon);
            AppIconPainter::paint(painter, square, icons[i]);
            painter.setFont(labelFont);
            const QRectF label(square.center().x() - 45, square.bottom() + 5, 90, 18);
            // The label is drawn first one pixel lower in translucent black, which shows as a
            // shadow under the white text.
            painter.setPen(QColor(0, 0, 0, 90));
            painter.drawText(label.translated(0, 1), Qt::AlignCenter, icons[i].label);
            painter.setPen(Qt::white);
            painter.drawText(label, Qt::AlignCenter, icons[i].label);
        }
        if (m_mode == ScreenMode::carPlay)
            return;

        // Page dots.
        const double dockHeight = 94;
        // The dock ends 12 pixels above the bottom edge; the dots sit 18 pixels above the dock.
        const double dockTop = height() - dockHeight - 12;
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 2; ++i) {
            painter.setBrush(QColor(255, 255, 255, i == 0 ? 230 : 110));
            // Two dots 12 pixels apart, centred on the width; the first, brighter one marks the
            // current page.
            painter.drawEllipse(QPointF(width() / 2.0 - 6 + i * 12, dockTop - 18), 3.2, 3.2);
        }

        // Dock: a frosted band with four icons.
        const QRectF dock(12, dockTop, width() - 24, dockHeight);
        painter.setBrush(dark ? QColor(30, 30, 34, 120) : QColor(255, 255, 255, 90));
        painter.drawRoundedRect(dock, 32, 32);
        const auto& docked = dockIcons();
        // Icons are inset side − 12 from the dock's edges, and the dock starts at 12, so the first
        // and last dock icons line up with the grid's outer columns.
        const double step = (dock.width() - 2 * (m.side - 12) - m.icon) / (docked.size() - 1);
        for (size_t i = 0; i < docked.size(); ++i) {
            const QRectF square(dock.left() + (m.side - 12) + i * step, dock.center().y() - m.icon / 2, m.icon, m.icon);
            AppIconPainter::paint(painter, square, docked[i]);
        }
    }

private:
    void paintCarPlaySidebar(QPainter& painter)
    {
        const QRectF bar(0, 0, 96, height());
        painter.fillRect(bar, QColor(0, 0, 0, 120));
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPixelSize(18);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        // The sidebar reads the clock itself, and ClockLayer repaints the cached layer once the
        // minute shown changes.
        painter.drawText(QRectF(0, 16, bar.width(), 24), Qt::AlignCenter, QTime::currentTime().toString(QStringLiteral("H:mm")));
        const auto& docked = dockIcons();
        for (size_t i = 0; i < 3; ++i)
            AppIconPainter::paint(painter, QRectF(20, 70 + i * 80, 56, 56), docked[i]);
    }

    ScreenMode m_mode;
};

} // namespace

HomeScreenPage::HomeScreenPage(ScreenMode mode, QWidget* parent)
    : QWidget(parent)
    , m_layer(new WallpaperLayer(this))
    , m_content(new HomeScreenContent(mode, this))
{
}

void HomeScreenPage::setLowPowerMode(bool on)
{
    // m_content is the HomeScreenContent created in the constructor, which makes the static_cast
    // valid.
    static_cast<HomeScreenContent*>(m_content)->lowPowerMode = on;
    static_cast<HomeScreenContent*>(m_content)->refresh();
}

void HomeScreenPage::setDark(bool dark)
{
    static_cast<HomeScreenContent*>(m_content)->dark = dark;
    static_cast<HomeScreenContent*>(m_content)->refresh();
}

void HomeScreenPage::resizeEvent(QResizeEvent*)
{
    m_layer->setGeometry(rect());
    m_content->setGeometry(rect());
    // Keeps the content above its wallpaper sibling, whatever order they were raised in.
    m_content->raise();
}
