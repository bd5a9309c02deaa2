/*
 * Mirrors the source widget by copying its pixels. Event filters on the source, and on each child
 * it has at construction, request an update whenever one of them paints. paintEvent then renders
 * the source into this widget.
 */
#include "WallpaperMirror.h"

#include <QEvent>
#include <QPainter>

WallpaperMirror::WallpaperMirror(QWidget* source, QWidget* parent)
    : QWidget(parent)
    , m_source(source)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (!source)
        return;
    source->installEventFilter(this);
    const auto widgets = source->findChildren<QWidget*>();
    for (QWidget* widget : widgets)
        widget->installEventFilter(this);
}

bool WallpaperMirror::eventFilter(QObject* watched, QEvent* event)
{
    // Paints caused by this widget's own render of the source are skipped; otherwise each copy
    // would schedule the next.
    if (event->type() == QEvent::Paint && !m_copying)
        update();
    return QWidget::eventFilter(watched, event);
}

void WallpaperMirror::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_source) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    m_copying = true;
    m_source->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    m_copying = false;
}
