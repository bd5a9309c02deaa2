#pragma once

#include <QPointer>

#include <atomic>
#include <memory>

class MetalLink;
class UIMetalView;

// The part of a UIMetalView that frame ticks reach. The tick closure holds it weakly and keeps it
// alive for one vsync(), so a view destroyed on the main thread never waits for a tick and a tick
// never touches a destroyed widget. Subclasses of UIMetalView bring their own core, made with
// make(), and override vsync() here.
class MetalViewCore : public std::enable_shared_from_this<MetalViewCore> {
public:
    // A core whose last reference may go on any thread and that is still destroyed on the main
    // thread: a tick can hold the last one, and what the core holds of its view is main-thread
    // state.
    template <typename Core>
    static std::shared_ptr<Core> make()
    {
        return std::shared_ptr<Core>(new Core, [](MetalViewCore* core) { destroyOnMainThread(core); });
    }

    MetalViewCore() = default;
    virtual ~MetalViewCore() = default;

    MetalViewCore(const MetalViewCore&) = delete;
    MetalViewCore& operator=(const MetalViewCore&) = delete;

    // Once per qualified tick, on the link's frame-clock queue; nothing here.
    virtual void vsync() {}
    // After the view laid out its surface. Main thread only.
    virtual void layoutSublayers() {}

    // Written on the main thread, read by ticks without further locking.
    bool qualifiedForUpdate() const { return m_qualifiedForUpdate.load(std::memory_order_relaxed); }

    // The view's link, none once the view is gone or when it never had one. Callable from any
    // thread; the returned link stays alive while held.
    std::shared_ptr<MetalLink> metalLink() const { return m_metalLink.lock(); }

protected:
    // The hosting view, null once it is destroyed. Main thread only.
    UIMetalView* view() const { return m_view.data(); }

private:
    friend class UIMetalView;

    static void destroyOnMainThread(MetalViewCore* core);

    std::atomic<bool> m_qualifiedForUpdate{true};
    std::weak_ptr<MetalLink> m_metalLink; // set once, before the first tick can arrive
    QPointer<UIMetalView> m_view;          // main thread only
};
