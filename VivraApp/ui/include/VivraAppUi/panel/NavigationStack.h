#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class NavigationTransitionContext;
class TransparentNavigationDelegate;

// A stack of pages shown one at a time in a clipped area, pushed and popped with the animations
// of its delegate (none: at once). Each page is laid out in its final frame (the container's width
// and finalHeight(page)), centred vertically in the area's current height, and moved by its
// transform. Pages are borrowed children. Main thread only.
class NavigationStack : public QWidget {
    Q_OBJECT

public:
    explicit NavigationStack(QWidget* root, QWidget* parent = nullptr);
    ~NavigationStack() override;

    // Borrowed; the caller keeps it alive while installed.
    void setDelegate(TransparentNavigationDelegate* delegate) { m_delegate = delegate; }
    TransparentNavigationDelegate* delegate() const { return m_delegate; }

    QWidget* rootPage() const { return m_root; }
    QWidget* topPage() const;
    int depth() const { return int(m_pages.size()); }
    bool isTransitioning() const { return bool(m_transition); }

    void push(QWidget* page);
    void pop();

    // The final frame of a page: the root page is rootHeight high, the others pageHeight.
    void setPageHeights(double rootHeight, double pageHeight);
    double pageHeight() const { return m_pageHeight; }
    QRectF finalFrame(const QWidget* page) const;

    // For the transition context.
    QPointF transform(const QWidget* page) const;
    void setTransform(QWidget* page, QPointF offset);
    void transitionCompleted(NavigationTransitionContext* context, bool didComplete);

signals:
    void topPageChanged(QWidget* page);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void startTransition(QWidget* from, QWidget* to, bool isPush);
    void finishPendingTransition();
    void layoutPage(QWidget* page);
    void showOnly(QWidget* page);

    QWidget* m_root;
    std::vector<QPointer<QWidget>> m_pages; // m_pages[0] is the root
    TransparentNavigationDelegate* m_delegate = nullptr;
    std::shared_ptr<NavigationTransitionContext> m_transition;
    std::vector<std::pair<QPointer<QWidget>, QPointF>> m_transforms;
    bool m_transitionIsPush = false;
    double m_rootHeight = 0;
    double m_pageHeight = 0;
};
