#include "Glowmesh/UIMetalView.h"

#include "Glowmesh/MetalLayer.h"
#include "Glowmesh/MetalLink.h"
#include "MetalDrawable_p.h"
#include "MetalTexture_p.h"
#include "MetalViewCore_p.h"
#include "TickBacklog_p.h"

#include <platform/MainQueue.h>

#include <QEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>

namespace {

// Qt's raster engine converts and blends a straight-alpha image of more pixels than about this
// on its own thread pool.
constexpr int kSingleThreadedBlitPixels = 1 << 15;

} // namespace

void MetalViewCore::destroyOnMainThread(MetalViewCore* core)
{
    if (platform::isMainThread()) {
        delete core;
        return;
    }
    // Once the application has gone the block is dropped where it is, and the core with it.
    platform::mainAsync([owned = std::shared_ptr<MetalViewCore>(core)] {});
}

UIMetalView::UIMetalView(QWidget* parent)
    : UIMetalView(MetalViewCore::make<MetalViewCore>(), parent)
{
}

UIMetalView::UIMetalView(std::shared_ptr<MetalViewCore> core, QWidget* parent)
    : QWidget(parent)
    , m_core(std::move(core))
{
    // A zero frame, as the platform's views start: Qt's default child size would qualify a view
    // that nobody has given a size yet.
    setGeometry(0, 0, 0, 0);
    watchAncestors();
    try {
        m_metalLink = MetalLink::create();
    } catch (const MetalLink::MetalError&) {
        // Without a device the view stays empty and never ticks; nothing is reported.
    }
    m_core->m_view = this;
    if (!m_metalLink)
        return;

    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_core->m_metalLink = m_metalLink;
    m_metalLink->metalLayer().setPresentationHandler(
        [this](const std::shared_ptr<MetalDrawable>& drawable) { displayDrawable(drawable); });
    // The tick holds the core weakly and keeps it alive for one vsync(); it never touches this
    // widget, which the main thread may destroy at any time.
    m_metalLink->setOnSynchronizationUpdate([weakCore = std::weak_ptr<MetalViewCore>(m_core)] {
        const std::shared_ptr<MetalViewCore> core = weakCore.lock();
        if (!core || !core->qualifiedForUpdate())
            return;
        const std::shared_ptr<MetalLink> link = core->metalLink();
        if (!link || !TickBacklog::admits(link->pendingTicks()))
            return;
        core->vsync();
    });
}

UIMetalView::~UIMetalView()
{
    if (m_metalLink) {
        // A tick running now may hold the link a little longer; it must find no view.
        m_metalLink->setOnSynchronizationUpdate(nullptr);
        m_metalLink->metalLayer().setPresentationHandler(nullptr);
    }
    m_metalLink.reset();
}

bool UIMetalView::qualifiedForUpdate() const
{
    return m_core->qualifiedForUpdate();
}

void UIMetalView::updateQualification()
{
    const QWidget* top = window();
    const QWindow* handle = top->windowHandle();
    const bool minimised = top->isMinimized() || (handle && (handle->windowStates() & Qt::WindowMinimized));
    // A window on another workspace, or unmapped otherwise, is shown and not minimised, yet
    // nothing of it can be seen: only its window system says so, by exposing it or not.
    const bool exposed = handle && handle->isExposed();
    // isVisibleTo() reads the hidden flags, which are set before any hide event goes out; the
    // visible flags of the widgets inside are cleared only after their container's event.
    const bool inWindow = top->isVisible() && !minimised && exposed && isVisibleTo(top);
    const bool qualified = inWindow && width() > 0 && height() > 0 && m_alpha > 0;
    m_core->m_qualifiedForUpdate.store(qualified, std::memory_order_relaxed);
}

void UIMetalView::watchAncestors()
{
    for (const QPointer<QWidget>& ancestor : m_watchedAncestors)
        if (ancestor)
            ancestor->removeEventFilter(this);
    m_watchedAncestors.clear();
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        ancestor->installEventFilter(this);
        m_watchedAncestors.emplace_back(ancestor);
    }
    QWindow* handle = window()->windowHandle();
    if (m_watchedHandle && m_watchedHandle != handle)
        m_watchedHandle->removeEventFilter(this);
    m_watchedHandle = handle;
    if (handle) {
        // A window minimised through its QWindow tells its widget only later, or never.
        connect(handle, &QWindow::windowStateChanged, this, &UIMetalView::updateQualification, Qt::UniqueConnection);
        // Exposure reaches only the QWindow.
        handle->installEventFilter(this);
    }
}

bool UIMetalView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedHandle) {
        // The window sets its exposure before it sends the event.
        if (event->type() == QEvent::Expose)
            updateQualification();
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::ParentChange:
        watchAncestors();
        updateQualification();
        break;
    case QEvent::Show:
        if (static_cast<QWidget*>(watched)->isWindow())
            watchAncestors(); // the window's handle exists from its first show
        updateQualification();
        break;
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::WindowStateChange:
        updateQualification();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void UIMetalView::setAlpha(double alpha)
{
    m_alpha = alpha;
    updateQualification();
    update();
}

void UIMetalView::vsync()
{
    const std::shared_ptr<MetalViewCore> core = m_core;
    core->vsync();
}

void UIMetalView::layoutSubviews()
{
    updateQualification();
    if (m_metalLink)
        m_metalLink->updateDrawableSize(QRectF(QPointF(0, 0), QSizeF(size())));
    // The view's own layout runs with or without a device: it marks the gradient and runs the
    // animated update even when nothing can be drawn.
    m_core->layoutSublayers();
}

void UIMetalView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
}

bool UIMetalView::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // The view's own moves; those of the widgets around it come through eventFilter().
    switch (event->type()) {
    case QEvent::ParentChange:
        watchAncestors();
        updateQualification();
        break;
    case QEvent::Show:
        if (isWindow())
            watchAncestors(); // the window's handle exists from its first show
        updateQualification();
        break;
    case QEvent::WindowStateChange:
    case QEvent::Hide:
    case QEvent::HideToParent:
    case QEvent::ShowToParent:
        updateQualification();
        break;
    default:
        break;
    }
    return handled;
}

void UIMetalView::displayDrawable(const std::shared_ptr<MetalDrawable>& drawable)
{
    m_presentedDrawable = drawable;
    ++m_presentedFrameCount;
    update();
}

void UIMetalView::paintEvent(QPaintEvent*)
{
    if (!m_presentedDrawable || m_alpha <= 0)
        return;
    QPainter painter(this);
    painter.setOpacity(std::min(m_alpha, 1.0));
    QImage image = m_presentedDrawable->texture().image();
    const qreal ratio = devicePixelRatioF();
    if (image.size() == size() * ratio) {
        // One texel per device pixel: copied as it is, no scaling pass per frame. Qt spreads a
        // large image over its own thread pool and would wake it every frame; bands small enough
        // to stay on this thread cost less than those wake-ups.
        image.setDevicePixelRatio(ratio);
        const int bandRows = std::max(1, kSingleThreadedBlitPixels / image.width());
        for (int y = 0; y < image.height(); y += bandRows)
            painter.drawImage(QPointF(0, y / ratio), image, QRectF(0, y, image.width(), std::min(bandRows, image.height() - y)));
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), image);
}
