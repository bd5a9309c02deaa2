#pragma once

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class NavigationStack;

// One push or pop of a NavigationStack as its animator sees it: the two pages, the container, the
// destination's final frame, and each page's transform (an offset from its laid-out place).
// Shared by the animation callbacks; main thread only.
class NavigationTransitionContext : public std::enable_shared_from_this<NavigationTransitionContext> {
public:
    // The springs of a page slide: duration, delay, damping ratio and initial velocity (in
    // distances per second) as the platform's spring view animation takes them.
    struct SpringTiming {
        double duration = 0.6;
        double delay = 0.05;
        double dampingRatio = 0.95;
        double initialVelocity = 0.65;
    };

    NavigationTransitionContext(NavigationStack* container, QWidget* fromView, QWidget* toView, QRectF finalFrame);
    ~NavigationTransitionContext();

    NavigationStack* containerView() const { return m_container; }
    QWidget* fromView() const { return m_from; }
    QWidget* toView() const { return m_to; }
    QRectF finalFrame() const { return m_finalFrame; }

    // Adds the destination above (push) or below (pop) the source.
    void addToViewAbove();
    void insertToViewBelow();
    void removeToView();

    QPointF transform(QWidget* view) const;
    void setTransform(QWidget* view, QPointF offset);

    // Runs step with the progress from 0 to 1 (it may pass 1 a little on an underdamped spring),
    // then completion. Without animations, jumps to 1 and completes at once.
    void animate(const SpringTiming& timing, std::function<void(double progress)> step, std::function<void()> completion);

    // Jumps a running animation to its end and runs its completion.
    void finishNow();

    bool transitionWasCancelled() const { return m_cancelled; }
    void cancel() { m_cancelled = true; }
    // Tells the container the transition is over; didComplete is false for a cancelled one.
    void completeTransition(bool didComplete);
    bool isCompleted() const { return m_completed; }

    // The progress of the platform spring at time t (seconds after the delay): starts at 0 with
    // the initial velocity and settles at 1 by the duration. Pure.
    static double springProgress(const SpringTiming& timing, double t);

private:
    NavigationStack* m_container;
    QPointer<QWidget> m_from;
    QPointer<QWidget> m_to;
    QRectF m_finalFrame;
    std::unique_ptr<QTimer> m_driver;
    std::function<void(double)> m_step;
    std::function<void()> m_completion;
    bool m_cancelled = false;
    bool m_completed = false;
};
