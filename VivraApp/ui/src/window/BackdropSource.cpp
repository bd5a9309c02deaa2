/*
 * Keeps a small blurred copy of the gradient preview for views that draw a backdrop. A single
 * process-wide instance watches the current preview widget through an event filter. A paint of the
 * preview queues a refresh once the last one is at least kRefreshIntervalMs old; the refresh
 * captures a reduced image, blurs it and emits blurredImageChanged. Changing the source, or a
 * process cache reset, drops the copy.
 */
#include "VivraAppUi/window/BackdropSource.h"

#include "Glowmesh/MulticolorGradientView.h"

#include "platform/MediaTime.h"
#include "platform/ProcessCached.h"

#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <vector>

BackdropSource& BackdropSource::shared()
{
    // Created on first use by the static initialiser and never deleted.
    static BackdropSource* const source = [] {
        auto* created = new BackdropSource; // lives for the process, like the preview
        // Between test cases: no preview, no copy.
        platform::registerProcessCacheReset([created] {
            created->setSource(nullptr);
            created->m_copy = Copy{};
        });
        return created;
    }();
    return *source;
}

void BackdropSource::setSource(MulticolorGradientView* view)
{
    if (m_source == view)
        return;
    // The filter moves from the old view to the new one.
    if (m_source)
        m_source->removeEventFilter(this);
    m_source = view;
    // The copy is dropped, so the old preview's blur is not kept for the new one and the next
    // paint is due at once.
    m_copy = Copy{};
    if (view)
        view->installEventFilter(this);
}

bool BackdropSource::eventFilter(QObject* watched, QEvent* event)
{
    // A paint of the preview means a frame was presented; copy one now and then.
    if (watched == m_source && event->type() == QEvent::Paint && !m_refreshQueued && isRefreshDue()) {
        // The flag keeps several paints before the queued call from queuing more than one refresh.
        m_refreshQueued = true;
        // A zero timer runs the capture after the paint event has been handled, rather than inside
        // it.
        QTimer::singleShot(0, this, [this] {
            m_refreshQueued = false;
            refresh();
        });
    }
    // The event is never consumed, so the preview still paints.
    return QObject::eventFilter(watched, event);
}

bool BackdropSource::isRefreshDue() const
{
    if (!m_copy.lastRefresh)
        return true;
    // A clock set back (a test's) makes the copy due rather than stale for as long.
    const double since = platform::mediaTime() - *m_copy.lastRefresh;
    // Time is in seconds here: with a 100 ms interval, a copy from 0.05 s ago is not due and one
    // from 0.1 s ago is.
    return since < 0 || since >= kRefreshIntervalMs / 1000.0;
}

void BackdropSource::refresh()
{
    // Stamped before the checks, so a missing source or a failed capture still waits a full
    // interval before the next try.
    m_copy.lastRefresh = platform::mediaTime();
    if (!m_source)
        return;
    // Reduced while it is read: no full-size copy of the frame is made.
    const QImage small = m_source->captureReducedImage(kDownscale);
    if (small.isNull())
        return;
    m_copy.blurred = blurred(small, 2);
    emit blurredImageChanged();
}

QImage BackdropSource::blurred(const QImage& input, int radius)
{
    // RGB32 drops alpha. Unlike the alpha blur, the edges here repeat the nearest pixel, so the
    // borders do not darken.
    QImage image = input.convertToFormat(QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    if (radius <= 0 || w == 0 || h == 0)
        return image;
    std::vector<QRgb> line(std::max(w, h));
    auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w;
        const int inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            auto at = [&](int i) -> QRgb& {
                // Out-of-range indices clamp, so index -2 reads pixel 0.
                const int c = std::clamp(i, 0, inner - 1);
                return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(o))[c]
                                  : reinterpret_cast<QRgb*>(image.scanLine(c))[o];
            };
            for (int i = 0; i < inner; ++i)
                line[i] = at(i);
            int r = 0, g = 0, b = 0;
            const int span = 2 * radius + 1;
            for (int k = -radius; k <= radius; ++k) {
                const QRgb p = line[std::clamp(k, 0, inner - 1)];
                r += qRed(p);
                g += qGreen(p);
                b += qBlue(p);
            }
            for (int i = 0; i < inner; ++i) {
                at(i) = qRgb(r / span, g / span, b / span);
                const QRgb out = line[std::clamp(i - radius, 0, inner - 1)];
                const QRgb in = line[std::clamp(i + radius + 1, 0, inner - 1)];
                r += qRed(in) - qRed(out);
                g += qGreen(in) - qGreen(out);
                b += qBlue(in) - qBlue(out);
            }
        }
    };
    // Three row-then-column box passes, the same scheme as the shadow blur but over colour.
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
    return image;
}
