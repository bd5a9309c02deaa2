#include "ClockLayer.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

namespace {

QString minuteOf(const QTime& time)
{
    return time.toString(QStringLiteral("H:mm"));
}

} // namespace

ClockLayer::ClockLayer(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The layer shows minutes; a check every few seconds keeps it right without a busy timer.
    auto* clock = new QTimer(this);
    clock->start(5000);
    connect(clock, &QTimer::timeout, this, [this] {
        if (minuteOf(QTime::currentTime()) != m_shownMinute)
            refresh();
    });
}

void ClockLayer::refresh()
{
    m_cache.invalidate();
    update();
}

void ClockLayer::paintEvent(QPaintEvent*)
{
    // Under every wallpaper frame only the cached layer is drawn.
    QPainter painter(this);
    m_cache.draw(painter, *this, [this](QPainter& layer) {
        const QDateTime now = QDateTime::currentDateTime();
        m_shownMinute = minuteOf(now.time());
        paintLayer(layer, now);
    });
}

void ClockLayer::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        refresh();
}
