/*
 * Paints symbol and text masks either in an accent colour or in a frosted look, which is a blurred
 * drop shadow plus the material's light foreground, and cross-fades between the two by
 * accentOpacity. Shadows, recoloured masks and text masks are kept in function-local QCaches.
 * Lookups go by the pixmap's cacheKey, so reusing the same mask object across paints skips the
 * blur and the recolouring. Masks are drawn white on transparent by their makers here.
 */
#include "VivraAppUi/window/AccentOrFrosted.h"

#include "VivraAppUi/window/Material.h"
#include "VivraAppUi/controls/SystemImage.h"

#include <QCache>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <utility>
#include <cmath>
#include <vector>

namespace {

// The shadow reaches this far past the mask on every side.
constexpr int kShadowMargin = 4;

// A Gaussian-like blur of an alpha mask (three box passes).
QImage blurAlpha(const QImage& input, int radius)
{
    // Only alpha is read and written; the colour channels are set to zero, and colour comes from a
    // later recolouring.
    QImage image = input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    if (radius <= 0 || w == 0 || h == 0)
        return image;
    // Sized for the longer side, so one buffer serves both rows and columns.
    std::vector<int> line(std::max(w, h));
    for (int passIndex = 0; passIndex < 3; ++passIndex) {
        // Each of the three passes blurs the rows first, then the columns.
        for (int horizontal = 1; horizontal >= 0; --horizontal) {
            const int outer = horizontal ? h : w;
            const int inner = horizontal ? w : h;
            for (int o = 0; o < outer; ++o) {
                auto pixel = [&](int i) -> QRgb& {
                    return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(o))[i]
                                      : reinterpret_cast<QRgb*>(image.scanLine(i))[o];
                };
                for (int i = 0; i < inner; ++i)
                    line[i] = qAlpha(pixel(i));
                // Running box sum over 2·radius+1 samples, with pixels past the edges counted as
                // zero so the edges fade. For radius 1, a 3-wide line with alpha 255 only at index
                // 0 becomes 85, 85, 0.
                const int span = 2 * radius + 1;
                int sum = 0;
                for (int k = -radius; k <= radius; ++k)
                    sum += (k >= 0 && k < inner) ? line[k] : 0;
                for (int i = 0; i < inner; ++i) {
                    const int a = sum / span;
                    // Premultiplied black at the averaged alpha.
                    pixel(i) = qRgba(0, 0, 0, a);
                    const int out = i - radius;
                    const int in = i + radius + 1;
                    // Slides the window along: adds the sample entering at i+radius+1 and drops
                    // the one leaving at i-radius.
                    sum += (in < inner ? line[in] : 0) - (out >= 0 ? line[out] : 0);
                }
            }
        }
    }
    return image;
}

// The mask in one colour. The views over the preview paint on every preview frame, with the same
// few masks and colours.
QPixmap recoloredOnce(const QPixmap& mask, const QColor& color)
{
    // Holds up to 128 entries at the default cost of one each. The key pairs the mask's identity
    // with the full RGBA, so the same colour at another alpha is a separate entry.
    static QCache<std::pair<qint64, QRgb>, QPixmap> cache(128);
    const std::pair<qint64, QRgb> key(mask.cacheKey(), color.rgba());
    if (QPixmap* cached = cache.object(key))
        return *cached;
    const QPixmap result = SystemImage::recolored(mask, color);
    // QCache owns the heap copy and may delete it when full, so the caller gets its own value.
    cache.insert(key, new QPixmap(result));
    return result;
}

} // namespace

QPixmap AccentOrFrosted::shadowOf(const QPixmap& mask)
{
    // Keyed by the mask alone, so one shadow serves that mask wherever and in whatever colour it
    // is drawn.
    static QCache<qint64, QPixmap> cache(64);
    if (QPixmap* cached = cache.object(mask.cacheKey()))
        return *cached;
    const qreal dpr = mask.devicePixelRatio();
    // Margin in device pixels: at a ratio of 2, the 4-point margin becomes 8.
    const int margin = int(std::ceil(kShadowMargin * dpr));
    QImage padded(mask.width() + 2 * margin, mask.height() + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    padded.fill(Qt::transparent);
    {
        QPainter p(&padded);
        QPixmap plain = mask;
        // Ratio set to 1, so the mask is copied pixel for pixel into the padded device-pixel
        // image.
        plain.setDevicePixelRatio(1);
        p.drawPixmap(margin, margin, plain);
    }
    // Three box passes of this radius spread about as far as the shadow's radius.
    const int boxRadius = std::max(1, int(std::lround(Material::kShadowRadius * dpr * 0.6)));
    QImage blurred = blurAlpha(padded, boxRadius);
    QPixmap shadow = QPixmap::fromImage(blurred);
    shadow = SystemImage::recolored(shadow, QColor::fromRgbF(0, 0, 0, Material::kShadowOpacity));
    // Back to the mask's ratio, so the shadow's logical size is the mask's plus kShadowMargin on
    // each side; paint offsets it by that margin.
    shadow.setDevicePixelRatio(dpr);
    cache.insert(mask.cacheKey(), new QPixmap(shadow));
    return shadow;
}

void AccentOrFrosted::paint(QPainter& painter, const QPixmap& mask, const QPointF& topLeft, const QColor& accent,
                            double accentOpacity, double opacity)
{
    if (mask.isNull() || opacity <= 0)
        return;
    // 0 is fully frosted and 1 fully accent; values in between draw both layers. With
    // accentOpacity 0.25 and opacity 0.8, the frosted layer is drawn at 0.6 and the accent at 0.2,
    // each multiplied by the painter's own opacity.
    accentOpacity = std::clamp(accentOpacity, 0.0, 1.0);
    const double saved = painter.opacity();
    const double frosted = (1.0 - accentOpacity) * opacity;
    // A layer weaker than 0.001 is skipped rather than drawn invisibly.
    if (frosted > 0.001) {
        painter.setOpacity(saved * frosted);
        painter.drawPixmap(topLeft + QPointF(-kShadowMargin, -kShadowMargin + Material::kShadowOffsetY), shadowOf(mask));
        // The material's foreground is drawn in the light scheme, whatever the appearance.
        painter.drawPixmap(topLeft, recoloredOnce(mask, Material::regularForeground(ViewModel::ColorScheme::light)));
    }
    if (accentOpacity * opacity > 0.001) {
        painter.setOpacity(saved * accentOpacity * opacity);
        painter.drawPixmap(topLeft, recoloredOnce(mask, accent));
    }
    // The caller's opacity is restored for whatever it paints next.
    painter.setOpacity(saved);
}

QPixmap AccentOrFrosted::textMask(const QString& text, const QFont& font, int width, int flags, qreal devicePixelRatio)
{
    // The same mask object for the same text, so that its shadow and colours come from their caches
    // instead of being laid out and blurred again on every paint.
    static QCache<QString, QPixmap> cache(64);
    // Font, width, flags and ratio all change the layout, so all of them are in the key, with the
    // text appended after them.
    const QString key = QStringLiteral("%1|%2|%3|%4|").arg(font.key()).arg(width).arg(flags).arg(devicePixelRatio) + text;
    if (QPixmap* cached = cache.object(key))
        return *cached;
    const QFontMetrics metrics(font);
    // With a width, the text wraps inside it and only its height is measured; without one, a large
    // box lets it keep its natural lines.
    const QRect bounds = width > 0 ? metrics.boundingRect(QRect(0, 0, width, 10000), flags | Qt::TextWordWrap, text)
                                   : metrics.boundingRect(QRect(0, 0, 10000, 10000), flags, text);
    // Two spare pixels in each dimension keep antialiased edges inside the pixmap.
    const int w = width > 0 ? width : bounds.width() + 2;
    const int h = bounds.height() + 2;
    // The pixel size scales by the ratio and rounds up: 100×20 at 1.5 gives 150×30.
    QPixmap mask(QSize(int(std::ceil(w * devicePixelRatio)), int(std::ceil(h * devicePixelRatio))));
    mask.setDevicePixelRatio(devicePixelRatio);
    mask.fill(Qt::transparent);
    QPainter p(&mask);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(Qt::white);
    // The wrap flag is added only when a width is given, matching the measurement above.
    p.drawText(QRect(0, 0, w, h), flags | (width > 0 ? Qt::TextWordWrap : 0), text);
    p.end();
    cache.insert(key, new QPixmap(mask));
    return mask;
}
