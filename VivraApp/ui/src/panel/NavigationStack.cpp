/*
 * Holds a stack of pages above a root page as child widgets, showing the top one and animating
 * pushes and pops through the delegate's animator when there is one. Each page sits at its final
 * frame, centred vertically in the stack, moved by a per-page offset the animator sets through
 * setTransform. The transition context held in m_transition reports back through
 * transitionCompleted, which either commits the change and announces the new top page or rolls the
 * stack back. A push or pop during a running transition first forces that transition to its end.
 */
#include "VivraAppUi/panel/NavigationStack.h"

#include "VivraAppUi/panel/NavigationTransitionContext.h"
#include "VivraAppUi/panel/TransparentNavigationDelegate.h"

#include <QResizeEvent>

#include <algorithm>

NavigationStack::NavigationStack(QWidget* root, QWidget* parent)
    : QWidget(parent)
    , m_root(root)
{
    root->setParent(this);
    m_pages.emplace_back(root);
    showOnly(root);
}

NavigationStack::~NavigationStack()
{
    // Ends a running transition so its callbacks run while the stack and its pages are still
    // alive.
    if (m_transition)
        m_transition->finishNow();
}

QWidget* NavigationStack::topPage() const
{
    return m_pages.empty() ? nullptr : m_pages.back().data();
}

void NavigationStack::setPageHeights(double rootHeight, double pageHeight)
{
    m_rootHeight = rootHeight;
    m_pageHeight = pageHeight;
    for (const auto& page : m_pages)
        layoutPage(page);
}

QRectF NavigationStack::finalFrame(const QWidget* page) const
{
    const double height = page == m_root ? m_rootHeight : m_pageHeight;
    // A height of 0 or less falls back to the stack's own height.
    return QRectF(0, 0, width(), height > 0 ? height : this->height());
}

QPointF NavigationStack::transform(const QWidget* page) const
{
    for (const auto& [view, offset] : m_transforms) {
        if (view == page)
            return offset;
    }
    return {};
}

void NavigationStack::setTransform(QWidget* page, QPointF offset)
{
    if (!page)
        return;
    auto it = std::find_if(m_transforms.begin(), m_transforms.end(), [page](const auto& entry) { return entry.first == page; });
    if (it == m_transforms.end())
        m_transforms.emplace_back(page, offset);
    else
        it->second = offset;
    layoutPage(page);
}

void NavigationStack::layoutPage(QWidget* page)
{
    if (!page)
        return;
    const QRectF frame = finalFrame(page);
    const QPointF offset = transform(page);
    // The page keeps its final size and sits centred in the area while the area's height moves.
    const double y = (height() - frame.height()) / 2;
    page->setGeometry(QRect(qRound(offset.x()), qRound(y + offset.y()), qRound(frame.width()), qRound(frame.height())));
}

void NavigationStack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (const auto& page : m_pages)
        layoutPage(page);
    if (m_transition) {
        layoutPage(m_transition->fromView());
        layoutPage(m_transition->toView());
    }
}

void NavigationStack::showOnly(QWidget* page)
{
    // Hides every other direct child, including pages further down the stack.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->setVisible(child == page);
    layoutPage(page);
}

void NavigationStack::push(QWidget* page)
{
    if (!page || page == topPage())
        return;
    // A running transition is forced to its end before the stack changes, so the new transition
    // starts from a settled stack.
    finishPendingTransition();
    QWidget* from = topPage();
    page->setParent(this);
    m_pages.emplace_back(page);
    startTransition(from, page, true);
}

void NavigationStack::pop()
{
    if (m_pages.size() < 2)
        return;
    finishPendingTransition();
    QWidget* from = topPage();
    m_pages.pop_back();
    startTransition(from, topPage(), false);
}

void NavigationStack::finishPendingTransition()
{
    if (auto pending = m_transition)
        pending->finishNow();
}

void NavigationStack::startTransition(QWidget* from, QWidget* to, bool isPush)
{
    using Operation = TransparentNavigationDelegate::Operation;
    NavigationAnimator* animator = m_delegate ? m_delegate->animationController(isPush ? Operation::push : Operation::pop) : nullptr;
    // Offsets left by an earlier transition are dropped; without an animator, or while the stack
    // is hidden, the change happens at once.
    m_transforms.clear();
    if (!animator || !isVisible()) {
        showOnly(to);
        emit topPageChanged(to);
        return;
    }
    m_transitionIsPush = isPush;
    m_transition = std::make_shared<NavigationTransitionContext>(this, from, to, finalFrame(to));
    auto context = m_transition;
    animator->animateTransition(context);
}

void NavigationStack::transitionCompleted(NavigationTransitionContext* context, bool didComplete)
{
    // Reports from a context that is no longer the current one are ignored.
    if (!m_transition || m_transition.get() != context)
        return;
    QWidget* from = context->fromView();
    QWidget* to = context->toView();
    // Moving the pointer out clears m_transition before anything is emitted, while keep holds the
    // context alive until this returns.
    auto keep = std::move(m_transition);
    if (didComplete) {
        if (from && from != to)
            from->hide();
        // The destination keeps the transform its animator left on it.
        emit topPageChanged(to);
    } else {
        // Undo the stack change the transition stood for.
        if (m_transitionIsPush) {
            // A pushed page that did not arrive is taken off again; an abandoned pop puts the
            // popped page back on top.
            if (to && topPage() == to)
                m_pages.pop_back();
        } else if (from) {
            m_pages.emplace_back(from);
        }
        showOnly(from);
        m_transforms.clear();
        layoutPage(from);
    }
}
