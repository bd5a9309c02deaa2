/*
 * Carries one page transition between a NavigationStack and its animator: it shows, stacks and
 * hides the destination page, passes page offsets to the stack, and drives a spring-shaped
 * progress from 0 to 1. animate stores a step callback and a completion, then a 16 ms timer feeds
 * springProgress of the elapsed time to the step. finishNow stops the timer and runs step(1) and
 * the completion once each, and completeTransition tells the stack the outcome only the first time
 * it is called.
 */
#include "VivraAppUi/panel/NavigationTransitionContext.h"

#include "VivraAppUi/panel/NavigationStack.h"
#include "VivraAppUi/animation/SpringValue.h"

#include "platform/MediaTime.h"

#include <cmath>

NavigationTransitionContext::NavigationTransitionContext(NavigationStack* container, QWidget* fromView, QWidget* toView,
                                                         QRectF finalFrame)
    : m_container(container)
    , m_from(fromView)
    , m_to(toView)
    , m_finalFrame(finalFrame)
{
}

NavigationTransitionContext::~NavigationTransitionContext() = default;

void NavigationTransitionContext::addToViewAbove()
{
    if (!m_to)
        return;
    m_to->show();
    m_to->raise();
}

void NavigationTransitionContext::insertToViewBelow()
{
    if (!m_to)
        return;
    m_to->show();
    if (m_from)
        m_to->stackUnder(m_from);
}

void NavigationTransitionContext::removeToView()
{
    if (m_to)
        m_to->hide();
}

QPointF NavigationTransitionContext::transform(QWidget* view) const
{
    return m_container ? m_container->transform(view) : QPointF();
}

void NavigationTransitionContext::setTransform(QWidget* view, QPointF offset)
{
    if (m_container && view)
        m_container->setTransform(view, offset);
}

double NavigationTransitionContext::springProgress(const SpringTiming& timing, double t)
{
    if (t <= 0)
        return 0;
    if (t >= timing.duration)
        return 1;
    // The displacement x from the end starts at 1 with velocity −initialVelocity; the spring is
    // stiff enough that its envelope has fallen to 1/1000 by the duration.
    const double zeta = timing.dampingRatio;
    // omega is chosen so that exp(−zeta·omega·duration) = 1/1000; for zeta = 1 and a duration of
    // 0.5 s, omega = 6.908 / 0.5 ≈ 13.8.
    const double omega = std::log(1000.0) / (zeta * timing.duration);
    const double v0 = -timing.initialVelocity;
    double x;
    if (zeta < 1) {
        const double omegaD = omega * std::sqrt(1 - zeta * zeta);
        const double b = (zeta * omega + v0) / omegaD;
        x = std::exp(-zeta * omega * t) * (std::cos(omegaD * t) + b * std::sin(omegaD * t));
    } else {
        // Ratios of 1 and above use the critically damped solution.
        x = std::exp(-omega * t) * (1 + (omega + v0) * t);
    }
    return 1 - x;
}

void NavigationTransitionContext::animate(const SpringTiming& timing, std::function<void(double)> step,
                                          std::function<void()> completion)
{
    m_step = std::move(step);
    m_completion = std::move(completion);
    // With animations off the transition ends at once, still calling step(1) and the completion.
    if (!SpringValue::animationsEnabled()) {
        finishNow();
        return;
    }
    m_driver = std::make_unique<QTimer>();
    m_driver->setInterval(16);
    m_driver->setTimerType(Qt::PreciseTimer);
    const double start = platform::mediaTime();
    // The timer holds only a weak reference, so once the context is gone its ticks do nothing.
    std::weak_ptr<NavigationTransitionContext> weak = weak_from_this();
    QObject::connect(m_driver.get(), &QTimer::timeout, [weak, start, timing] {
        auto self = weak.lock();
        if (!self)
            return;
        // Time since start, less the delay; while it is still negative, springProgress gives 0.
        const double t = platform::mediaTime() - start - timing.delay;
        if (t >= timing.duration) {
            self->finishNow();
            return;
        }
        if (self->m_step)
            self->m_step(springProgress(timing, t));
    });
    m_driver->start();
}

void NavigationTransitionContext::finishNow()
{
    // Holds itself: the completion may drop the container's reference.
    auto self = shared_from_this();
    if (m_driver) {
        m_driver->stop();
        m_driver.reset();
    }
    // Each callback is emptied before it runs, so a second or reentrant finishNow runs neither
    // again.
    if (auto step = std::exchange(m_step, nullptr))
        step(1.0);
    if (auto completion = std::exchange(m_completion, nullptr))
        completion();
}

void NavigationTransitionContext::completeTransition(bool didComplete)
{
    if (m_completed)
        return;
    m_completed = true;
    if (m_container)
        m_container->transitionCompleted(this, didComplete);
}
