/*
 * Supplies the frosted material's colours for each colour scheme and paints its regular variant.
 * paintRegular clips to a shape and fills an opaque base. When the shared backdrop is in the same
 * window, it then draws the part of the backdrop's blurred image that lies under the widget. Last,
 * it covers everything with the scheme's translucent tint. secondaryAccent returns the accent
 * unchanged, or moved in L*a*b* lightness, so that it contrasts enough with that tint over the
 * worst backdrop.
 */
#include "VivraAppUi/window/Material.h"

#include "VivraAppUi/window/BackdropSource.h"

#include "Glowmesh/MulticolorGradientView.h"

#include "shared/ColorMaths.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <cmath>

QColor Material::regularTint(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QColor(37, 37, 40, 184) : QColor(250, 250, 252, 178);
}

QColor Material::regularForeground(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QColor(20, 20, 22, 205) : QColor(255, 255, 255, 222);
}

QColor Material::secondaryLabel(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QColor(235, 235, 245) : QColor(60, 60, 67);
}

namespace {

// Relative luminance from 0 to 1: each sRGB channel is linearised, low values by a straight
// division and the rest by the 2.4 power curve, then weighted with green most; white gives 1 and
// black 0.
double relativeLuminance(const QColor& color)
{
    auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

} // namespace

QColor Material::secondaryAccent(const QColor& accent, ColorScheme scheme)
{
    // Against the material where it is hardest to read on: the light one over a black preview,
    // the dark one over a white preview. Darker in the light appearance, lighter in the dark one;
    // L*a*b* keeps the hue while the lightness moves.
    const bool dark = scheme == ColorScheme::dark;
    // The tint composited over white in the dark scheme and over black in the light one, truncated
    // to integers: dark (37, 37, 40) at alpha 184 gives about (97, 97, 99), light (250, 250, 252)
    // at alpha 178 gives about (174, 174, 175).
    const QColor tint = regularTint(scheme);
    const double cover = tint.alphaF();
    const double under = dark ? 255 : 0;
    const QColor hardest(int(tint.red() * cover + under * (1 - cover)), int(tint.green() * cover + under * (1 - cover)),
                         int(tint.blue() * cover + under * (1 - cover)));
    const double background = relativeLuminance(hardest);
    auto readable = [&](const QColor& color) {
        const double luminance = relativeLuminance(color);
        const double ratio = (std::max(luminance, background) + 0.05) / (std::min(luminance, background) + 0.05);
        // Contrast alone is not enough: in the dark scheme the colour must also be lighter than
        // that background, in the light one darker, so a colour on the wrong side fails whatever
        // its ratio.
        return (dark ? luminance > background : luminance < background)
            && ratio >= (dark ? kSecondaryAccentContrastDark : kSecondaryAccentContrastLight);
    };
    if (readable(accent))
        return accent;
    const platform::PlatformColor source = platform::PlatformColor::fromQColor(accent);
    auto at = [&](double lightness) {
        return ColorMaths::setLChComponent(ColorMaths::LChComponent::lightness, source, lightness).toQColor();
    };
    // Bisection on lightness: near always stays on the failing side and far on the passing side.
    // After 24 halvings far is the readable lightness found closest to the accent's own. If no
    // midpoint ever passes, far never moves and the extreme is returned.
    double near = ColorMaths::lightness(source); // not readable
    double far = dark ? 1.0 : 0.0;               // as readable as it gets
    for (int i = 0; i < 24; ++i) {
        const double middle = (near + far) / 2;
        (readable(at(middle)) ? far : near) = middle;
    }
    QColor result = at(far);
    result.setAlpha(accent.alpha());
    return result;
}

QColor Material::separator(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QColor(255, 255, 255, 46) : QColor(60, 60, 67, 56);
}

// Save and restore keep the clip, hints and opacity set here from reaching the caller's painter.
void Material::paintRegular(QPainter& painter, const QWidget* widget, const QPainterPath& shape, ColorScheme scheme)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(shape, Qt::IntersectClip);
    const QRectF bounds = shape.boundingRect();
    painter.fillRect(bounds, scheme == ColorScheme::dark ? QColor(28, 28, 30) : QColor(242, 242, 247));

    BackdropSource& backdrop = BackdropSource::shared();
    const MulticolorGradientView* source = backdrop.source();
    const QImage& image = backdrop.blurredImage();
    // A zero-sized source is skipped because its width and height divide below; a source in
    // another window shares no coordinates with the widget.
    if (source && !image.isNull() && source->window() == widget->window() && source->width() > 0 && source->height() > 0) {
        // The part of the preview that lies under the pane, in the blurred copy's pixels.
        const QPoint offset = widget->mapTo(widget->window(), QPoint(0, 0)) - source->mapTo(source->window(), QPoint(0, 0));
        // Maps source pixels to blurred-image pixels: with a source 400 wide and an image 100
        // wide, sx is 0.25, so a pane 40 points into the source reads from image column 10.
        const qreal sx = qreal(image.width()) / source->width();
        const qreal sy = qreal(image.height()) / source->height();
        const QRectF under = bounds.translated(offset);
        const QRectF sourceRect(under.x() * sx, under.y() * sy, under.width() * sx, under.height() * sy);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The preview's own opacity over black shows through the frosted pane as well.
        painter.setOpacity(qBound(0.0, source->alpha(), 1.0));
        painter.fillRect(bounds, Qt::black);
        painter.drawImage(bounds, image, sourceRect);
        painter.setOpacity(1.0);
    }
    // The tint goes on last, at full opacity, whether or not a backdrop was drawn under it.
    painter.fillRect(bounds, regularTint(scheme));
    painter.restore();
}
