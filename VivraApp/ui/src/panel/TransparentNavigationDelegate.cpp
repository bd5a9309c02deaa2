/*
 * Supplies the push and pop slide animations for a navigation delegate, and the vertical offsets
 * they use. Each animation first checks that both pages exist, places them with transforms, and
 * then drives a spring through the context. Each progress value p moves the two pages
 * horizontally, and the completion resets transforms and reports whether the transition finished.
 * The lambdas hold the context weakly, so a context released mid-animation gets no more transform
 * updates and its completion step is skipped.
 */
#include "VivraAppUi/panel/TransparentNavigationDelegate.h"

#include "panel/SlideInAnimations_p.h"

#include "VivraAppUi/panel/NavigationTransitionContext.h"
#include "VivraAppUi/panel/PanelMetrics.h"

namespace {

// Spring timing shared by push and pop, passed unchanged to the context's animate.
constexpr NavigationTransitionContext::SpringTiming kSlideTiming{0.6, 0.05, 0.95, 0.65};

// Without both pages there is nothing to slide: the transition ends as it stands.
bool hasBothViews(const std::shared_ptr<NavigationTransitionContext>& context)
{
    if (context->toView() && context->fromView())
        return true;
    // Completion is still reported, with the inverse of the cancel flag, even though nothing
    // animates.
    context->completeTransition(!context->transitionWasCancelled());
    return false;
}

void finish(const std::shared_ptr<NavigationTransitionContext>& context)
{
    // The old page goes back to the origin whether or not the transition completed.
    context->setTransform(context->fromView(), QPointF(0, 0));
    if (context->transitionWasCancelled()) {
        context->setTransform(context->toView(), QPointF(0, 0));
        // On cancel the incoming page is reset and taken out again, leaving the old page as it
        // was.
        context->removeToView();
    }
    context->completeTransition(!context->transitionWasCancelled());
}

} // namespace

void SlideInPushAnimation::animateTransition(const std::shared_ptr<NavigationTransitionContext>& context)
{
    if (!hasBothViews(context))
        return;
    // The incoming page is stacked above the old one, since it covers it while sliding in.
    context->addToViewAbove();
    const QRectF frame = context->finalFrame();
    const double offset = TransparentNavigationDelegate::pushOffset(frame.height());
    QWidget* to = context->toView();
    QWidget* from = context->fromView();
    // Starts one full width to the right and shifted down by offset. With width 400 at p = 0.5, it
    // sits at x 200 while the old page is at x -200.
    context->setTransform(to, QPointF(frame.width(), offset));
    context->setTransform(from, QPointF(0, 0));
    std::weak_ptr<NavigationTransitionContext> weak = context;
    context->animate(
        kSlideTiming,
        [weak, to = QPointer<QWidget>(to), from = QPointer<QWidget>(from), frame, offset](double p) {
            if (auto c = weak.lock()) {
                c->setTransform(from, QPointF(-frame.width() * p, 0));
                c->setTransform(to, QPointF(frame.width() * (1 - p), offset));
            }
        },
        [weak] {
            if (auto c = weak.lock())
                finish(c);
        });
}

void SlideInPopAnimation::animateTransition(const std::shared_ptr<NavigationTransitionContext>& context)
{
    if (!hasBothViews(context))
        return;
    // Inserted below, so the leaving page stays on top while it uncovers the previous one.
    context->insertToViewBelow();
    const QRectF frame = context->finalFrame();
    QWidget* to = context->toView();
    QWidget* from = context->fromView();
    context->setTransform(to, QPointF(-frame.width(), 0));
    const double offset = TransparentNavigationDelegate::popOffset(frame.height());
    // The leaving page is lifted by popOffset and keeps that lift throughout its slide to the
    // right.
    context->setTransform(from, QPointF(0, -offset));
    std::weak_ptr<NavigationTransitionContext> weak = context;
    context->animate(
        kSlideTiming,
        [weak, to = QPointer<QWidget>(to), from = QPointer<QWidget>(from), frame, offset](double p) {
            if (auto c = weak.lock()) {
                c->setTransform(from, QPointF(frame.width() * p, -offset));
                // Moves from -width at p = 0 to 0 at p = 1, in step with the leaving page.
                c->setTransform(to, QPointF(-frame.width() * (1 - p), 0));
            }
        },
        [weak] {
            if (auto c = weak.lock())
                finish(c);
        });
}

TransparentNavigationDelegate::TransparentNavigationDelegate()
    : m_pushAnimation(std::make_unique<SlideInPushAnimation>())
    , m_popAnimation(std::make_unique<SlideInPopAnimation>())
{
}

TransparentNavigationDelegate::~TransparentNavigationDelegate() = default;

// Returns null for none, the one operation without an animator.
NavigationAnimator* TransparentNavigationDelegate::animationController(Operation operation) const
{
    switch (operation) {
    case Operation::push:
        return m_pushAnimation.get();
    case Operation::pop:
        return m_popAnimation.get();
    case Operation::none:
        break;
    }
    return nullptr;
}

double TransparentNavigationDelegate::pushOffset(double finalHeight)
{
    // Half of what panelHeight exceeds the final height by, less one: panelHeight 500 and final
    // 400 give 49.5.
    return (panelHeight - finalHeight - 1) * 0.5;
}

double TransparentNavigationDelegate::popOffset(double finalHeight)
{
    // Half of what rootPanelHeight exceeds the final height by, plus one: 600 and 400 give 100.5.
    return (rootPanelHeight - finalHeight + 1) * 0.5;
}
