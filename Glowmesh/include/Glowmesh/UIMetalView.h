#pragma once

#include <QWidget>

#include <QPointer>

#include <memory>
#include <vector>

class MetalDrawable;
class MetalLink;
class MetalViewCore;
class QWindow;

// A widget that hosts a MetalLink: it shows the drawables presented on the link's layer, scaled to
// its rectangle, and turns each frame tick into vsync() while it is qualified: inside a shown window
// that is not minimised and that the window system exposes, with a non-zero size, an alpha above
// 0, and neither it nor a widget it sits in hidden. It starts with a zero size, so it ticks only
// once it is given one. Without a render device it stays an empty, clear widget that never ticks.
class UIMetalView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double alpha READ alpha WRITE setAlpha)
    // Read by name by a host that shows the view without linking the renderer.
    Q_PROPERTY(qulonglong presentedFrames READ presentedFrameCount)

public:
    explicit UIMetalView(QWidget* parent = nullptr);
    ~UIMetalView() override;

    // None when there is no render device.
    MetalLink* metalLink() const { return m_metalLink.get(); }

    bool qualifiedForUpdate() const;
    // Recomputes qualifiedForUpdate from the widget's state.
    void updateQualification();

    // The view's opacity as painted, 0 to 1; 0 also stops vsync().
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);

    // What a qualified tick calls. Normally runs on the link's frame-clock queue; tests may call it
    // from any thread.
    void vsync();

    // The drawable the view shows now, none before the first presented frame.
    std::shared_ptr<MetalDrawable> presentedDrawable() const { return m_presentedDrawable; }
    // Frames presented on the view's layer since it was made. Main thread only.
    qulonglong presentedFrameCount() const { return m_presentedFrameCount; }

protected:
    // For subclasses that bring their own core (the part that ticks reach).
    UIMetalView(std::shared_ptr<MetalViewCore> core, QWidget* parent);

    MetalViewCore& core() const { return *m_core; }
    // For calls that may run off the main thread: they keep the core alive while they run.
    std::shared_ptr<MetalViewCore> sharedCore() const { return m_core; }

    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutSubviews();
    // Hiding or minimising a window reaches a view inside it only when the view was visible
    // itself, so the view listens to every widget it sits in.
    void watchAncestors();
    void displayDrawable(const std::shared_ptr<MetalDrawable>& drawable);

    std::shared_ptr<MetalViewCore> m_core;
    std::shared_ptr<MetalLink> m_metalLink;
    std::shared_ptr<MetalDrawable> m_presentedDrawable;
    qulonglong m_presentedFrameCount = 0;
    double m_alpha = 1.0;
    std::vector<QPointer<QWidget>> m_watchedAncestors;
    QPointer<QWindow> m_watchedHandle;
};
