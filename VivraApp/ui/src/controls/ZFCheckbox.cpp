/*
 * Draws an animated round checkbox as a faint background ring plus two strokes. Both strokes start
 * at one vertex inside the circle and follow the ring in opposite directions between the two arc
 * angles. A SpringValue drives a progress from 0 to 1. strokes() blends each stroke's trimmed
 * start and end fractions between kUnselectedStrokes and kSelectedStrokes, and strokeColor()
 * blends from the background colour to the line colour. Each resize rebuilds the polylines, which
 * trimmed() cuts to those fractions at paint time.
 */
#include "VivraAppUi/controls/ZFCheckbox.h"

#include "VivraAppUi/animation/SpringValue.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// 195 and 324 degrees: where the check mark's arms meet the ring.
constexpr double kArcLow = 3.4033920413889427;
constexpr double kArcHigh = 5.654866776461628;
// Arcs are drawn as polylines of this angular step, fine enough at any size the control takes.
constexpr double kArcStep = std::numbers::pi / 180;

// Points of the arc from `from` to `to` (radians, y down), always with decreasing angle.
void appendArc(QPolygonF& polyline, const QPointF& center, double radius, double from, double to)
{
    // Moves the end below the start: from 195 degrees, the end 324 degrees becomes about -36, a
    // sweep of about 231 degrees.
    while (to > from)
        to -= 2 * std::numbers::pi;
    // One segment per degree, at least one: line1 sweeps about 231 degrees, line2 the remaining
    // 129.
    const int segments = std::max(1, int(std::ceil((from - to) / kArcStep)));
    // Both ends are included, so a sweep of n segments adds n + 1 points.
    for (int i = 0; i <= segments; ++i) {
        const double angle = from + (to - from) * i / segments;
        polyline << center + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
}

double mix(double a, double b, double t)
{
    return a + (b - a) * t;
}

} // namespace

ZFCheckbox::Geometry ZFCheckbox::makeGeometry(const QRectF& bounds, double lineWidth)
{
    Geometry geometry;
    geometry.center = bounds.center();
    // Insetting by the line width keeps the round-capped strokes inside the bounds.
    const QRectF inset = bounds.adjusted(lineWidth, lineWidth, -lineWidth, -lineWidth);
    // A 28 by 28 box with a line width of 2 insets to 24 by 24, giving radius 12; tiny bounds
    // clamp to 0.
    geometry.radius = std::max(0.0, std::min(inset.width(), inset.height()) / 2);
    const double r = geometry.radius;
    // The vertex lies left of and below the centre: with radius 12, 3 pixels left and 5.4 down.
    geometry.vertex = QPointF(geometry.center.x() - 0.25 * r, geometry.center.y() + 0.45 * r);
    geometry.line1 << geometry.vertex;
    appendArc(geometry.line1, geometry.center, r, kArcLow, kArcHigh);
    geometry.line2 << geometry.vertex;
    appendArc(geometry.line2, geometry.center, r, kArcHigh, kArcLow);
    return geometry;
}

// Keeps the part of a polyline between two fractions of its total length; a length of 100 with
// start 0.2 and end 0.5 keeps distance 20 to 50.
QPolygonF ZFCheckbox::trimmed(const QPolygonF& polyline, double start, double end)
{
    QPolygonF result;
    // One point has no length to measure.
    if (polyline.size() < 2)
        return result;
    start = std::clamp(start, 0.0, 1.0);
    end = std::clamp(end, 0.0, 1.0);
    // Fractions are clamped first, so an equal or reversed pair yields an empty stroke.
    if (end <= start)
        return result;
    double total = 0;
    for (int i = 1; i < polyline.size(); ++i)
        total += QLineF(polyline[i - 1], polyline[i]).length();
    const double from = start * total;
    const double to = end * total;
    double walked = 0;
    for (int i = 1; i < polyline.size(); ++i) {
        const QLineF segment(polyline[i - 1], polyline[i]);
        const double length = segment.length();
        const double segmentEnd = walked + length;
        // Only segments overlapping the kept span count; zero-length ones are skipped, avoiding a
        // division by zero.
        if (segmentEnd >= from && walked <= to && length > 0) {
            if (result.isEmpty())
                result << segment.pointAt(std::max(0.0, (from - walked) / length));
            result << segment.pointAt(std::min(1.0, (to - walked) / length));
        }
        walked = segmentEnd;
        // Once past the end, later segments cannot overlap.
        if (walked > to)
            break;
    }
    return result;
}

ZFCheckbox::ZFCheckbox(QWidget* parent)
    : QAbstractButton(parent)
{
    setup();
}

ZFCheckbox::~ZFCheckbox() = default;

void ZFCheckbox::setup()
{
    m_lineWidth = 7;
    m_lineColor = platform::PlatformColor::fromRgb(1, 1, 1);
    m_lineBackgroundColor = platform::PlatformColor::fromRgb(1, 1, 1, 0.3);
    m_animateDuration = 0.4;
    setCheckable(true);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    // The spring's response equals the animation duration, and its damping fraction of 1 is
    // critical.
    m_progress = new SpringValue(0, m_animateDuration, 1.0, this);
    // Records the response the current spring was built with, so setSelected can tell when the
    // duration changed.
    m_springResponse = m_animateDuration;
    connect(m_progress, &SpringValue::valueChanged, this, qOverload<>(&QWidget::update));
}

void ZFCheckbox::setSelected(bool selected, bool animated)
{
    setChecked(selected);
    // A critically damped spring whose response is the duration settles within it, without the
    // overshoot that would draw past either end of the strokes.
    if (animated && m_animateDuration > 0 && m_springResponse != m_animateDuration) {
        // The spring is rebuilt only when the duration changed; it keeps its position but starts
        // again at zero velocity.
        const double current = m_progress->value();
        delete m_progress;
        m_progress = new SpringValue(current, m_animateDuration, 1.0, this);
        m_springResponse = m_animateDuration;
        connect(m_progress, &SpringValue::valueChanged, this, qOverload<>(&QWidget::update));
    }
    // An unanimated call, or a zero duration, snaps the progress straight to 0 or 1.
    m_progress->setTarget(selected ? 1 : 0, animated && m_animateDuration > 0);
    update();
}

double ZFCheckbox::progress() const
{
    // The clamp keeps the stroke fractions and colour blend within their two end states.
    return std::clamp(m_progress->value(), 0.0, 1.0);
}

bool ZFCheckbox::isAnimating() const
{
    return m_progress->isMoving();
}

ZFCheckbox::StrokeState ZFCheckbox::strokes() const
{
    const double t = progress();
    const StrokeState& off = kUnselectedStrokes;
    const StrokeState& on = kSelectedStrokes;
    return {mix(off.line1Start, on.line1Start, t), mix(off.line1End, on.line1End, t), mix(off.line2Start, on.line2Start, t),
            mix(off.line2End, on.line2End, t)};
}

QColor ZFCheckbox::strokeColor() const
{
    const double t = progress();
    const platform::PlatformColor& a = m_lineBackgroundColor;
    const platform::PlatformColor& b = m_lineColor;
    // Each channel is blended on its own: at t = 0.5, the default alphas 0.3 and 1 give 0.65.
    return platform::PlatformColor::fromRgb(mix(a.red, b.red, t), mix(a.green, b.green, t), mix(a.blue, b.blue, t),
                                            mix(a.alpha, b.alpha, t))
        .toQColor();
}

QSize ZFCheckbox::sizeHint() const
{
    return {28, 28};
}

void ZFCheckbox::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    layoutStrokes();
}

void ZFCheckbox::layoutStrokes()
{
    m_geometry = makeGeometry(QRectF(rect()), m_lineWidth);
    // Rebuilding snaps the progress to the checked state, so a resize ends any running animation.
    setSelected(isSelected(), false);
}

void ZFCheckbox::nextCheckState()
{
    // A press released inside the control toggles it, animated, and reports the new state.
    setSelected(!isSelected(), true);
    emit valueChanged();
}

void ZFCheckbox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(rect()).adjusted(m_lineWidth, m_lineWidth, -m_lineWidth, -m_lineWidth);
    // The smaller side of the inset bounds fixes the circle's diameter.
    const double side = std::min(ring.width(), ring.height());
    painter.setPen(QPen(m_lineBackgroundColor.toQColor(), m_lineWidth));
    painter.setBrush(Qt::NoBrush);
    // Inscribed in the inset bounds, a circle centred whatever their proportions.
    painter.drawEllipse(QRectF(0, 0, side, side).translated(ring.center() - QPointF(side / 2, side / 2)));

    // Without paths, only the background ring is drawn.
    if (!hasPaths())
        return;
    const StrokeState s = strokes();
    QPen pen(strokeColor(), m_lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    // Each stroke is trimmed to its current fractions.
    painter.drawPolyline(trimmed(m_geometry.line1, s.line1Start, s.line1End));
    painter.drawPolyline(trimmed(m_geometry.line2, s.line2Start, s.line2End));
}
