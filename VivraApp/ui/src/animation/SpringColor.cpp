/*
 * Moves a colour with a spring of progress from 0 to 1, blending RGB and alpha linearly from the
 * colour it left toward its target, and re-emits each step as valueChanged.
 */
#include "VivraAppUi/animation/SpringColor.h"

#include "VivraAppUi/animation/SpringValue.h"

#include <algorithm>

SpringColor::SpringColor(const QColor& color, QObject* parent)
    : QObject(parent)
    , m_from(color)
    , m_to(color)
    , m_progress(new SpringValue(1, this))
{
    connect(m_progress, &SpringValue::valueChanged, this, [this] { emit valueChanged(value()); });
}

QColor SpringColor::value() const
{
    const double t = std::clamp(m_progress->value(), 0.0, 1.0);
    // An invalid starting colour cannot be blended, so the target shows.
    if (t >= 1.0 || !m_from.isValid())
        return m_to;
    if (t <= 0.0)
        return m_from;
    const QColor from = m_from.toRgb();
    const QColor to = m_to.toRgb();
    // Per channel: at t 0.25, a red of 0.2 toward 0.6 gives 0.3.
    auto mix = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                            mix(from.alphaF(), to.alphaF()));
}

bool SpringColor::isMoving() const
{
    return m_progress->isMoving();
}

void SpringColor::setTarget(const QColor& target, bool animated)
{
    // A repeated target is ignored, except an unanimated one while moving, which must still snap
    // the spring to rest.
    if (target == m_to && (animated || !isMoving()))
        return;
    const bool fromNothing = !m_to.isValid();
    // Starting from the drawn value keeps an interrupted transition free of jumps.
    m_from = value();
    m_to = target;
    // Without animation, or with an invalid colour at either end, the colour is set at once and
    // announced.
    if (!animated || fromNothing || !target.isValid()) {
        m_from = target;
        m_progress->setTarget(1, false);
        emit valueChanged(target);
        return;
    }
    m_progress->setCurrent(0);
    m_progress->setTarget(1);
}
