/*
 * Forms the top-level window content: it owns the view model and stacks the gradient background, a
 * mouse-catching wrapper, and the panel inside that wrapper. It replaces the view model whole when
 * the colour scheme changes, and shows the system overlays while a switch awaits confirmation. It
 * synchronises user defaults when the app goes inactive. It places the window on its screen, and
 * places it again once the window manager's frame is known. Tab navigation skips controls that the
 * panel reports as out of sight.
 */
#include "VivraAppUi/window/ContentView.h"

#include "VivraAppUi/overlay/AboutToDoView.h"
#include "VivraAppUi/window/BackgroundView.h"
#include "VivraAppUi/window/BackgroundWrapper.h"
#include "VivraAppUi/panel/PanelView.h"
#include "VivraAppUi/panel/TransparentNavigationDelegate.h"
#include "VivraAppUi/window/WindowStyle.h"

#include "VivraApp/AboutToDo.h"
#include "VivraApp/PanelViewModel.h"

#include "platform/Device.h"
#include "platform/PlacementOnceFramed.h"
#include "platform/WindowPlacement.h"

#include "shared/ARVUserDefaults.h"

#include <QCloseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

ContentView::ContentView(ViewModel::ColorScheme colorScheme, AboutToDo* aboutTo, PanelViewModel* panelVM, QWidget* parent)
    : QWidget(parent)
    , m_vm(std::make_unique<ViewModel>(colorScheme))
    , m_aboutTo(aboutTo ? aboutTo : &AboutToDo::shared())
    , m_panelVM(panelVM ? panelVM : &PanelViewModel::shared())
{
    setWindowTitle(tr("Vivra"));
    setObjectName(QStringLiteral("contentView"));
    resize(kDefaultSize);
    setMinimumSize(kMinimumSize);
    // Declares opaque painting, since paintEvent fills everything black and Qt need not clear
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    const bool isPad = platform::Device::current().idiom == platform::Device::Idiom::pad;
    // Created before the wrapper, so the wrapper, a later sibling, stacks above it and receives
    // the mouse.
    m_background = new BackgroundView(m_panelVM, m_vm.get(), isPad, this);
    m_wrapper = new BackgroundWrapper(m_aboutTo, m_vm.get(), this);
    // The panel is a child of the wrapper, not of this view, and sits above the wrapper's own
    // area.
    m_panel = new PanelView(std::make_unique<TransparentNavigationDelegate>(), m_aboutTo, m_panelVM, m_vm.get(), {}, m_wrapper);

    connect(&platform::Application::instance(), &platform::Application::stateChanged, this, &ContentView::handleScenePhaseChange);
    connect(&WindowStyle::shared(), &WindowStyle::colorSchemeChanged, this, &ContentView::setColorScheme);
    connect(m_aboutTo, &AboutToDo::isAboutToDoChanged, this, &ContentView::requestSystemOverlays);
    connect(m_aboutTo, &AboutToDo::isReadyToDoChanged, this, &ContentView::requestSystemOverlays);
    // The initial state is applied without waiting for a change signal.
    requestSystemOverlays();
}

ContentView::~ContentView()
{
    // The views go before the model they are bound to.
    delete m_wrapper;
    // The panel goes with the wrapper as its child; m_vm, a unique_ptr member, is destroyed after
    // this body.
    delete m_background;
}

void ContentView::setColorScheme(ViewModel::ColorScheme colorScheme)
{
    // The same scheme keeps the current model.
    if (m_vm && m_vm->colorScheme() == colorScheme)
        return;
    auto vm = std::make_unique<ViewModel>(colorScheme);
    m_background->setViewModel(vm.get());
    m_wrapper->setViewModel(vm.get());
    // Every view and a fresh navigation delegate receive the new model before the old one is
    // released.
    m_panel->setNavigationDelegate(std::make_unique<TransparentNavigationDelegate>());
    m_panel->setViewModel(vm.get());
    // The old model may still be finishing a snapshot; it goes once the event loop is back.
    ViewModel* old = m_vm.release();
    // Released from the unique_ptr first, so the unique_ptr does not delete it immediately.
    old->deleteLater();
    m_vm = std::move(vm);
}

void ContentView::requestSystemOverlays()
{
    // Systems before 16 have no such request.
    if (platform::Device::current().majorSystemVersion() < 16)
        return;
    using Visibility = platform::PersistentSystemOverlays::Visibility;
    // The home indicator stays while it is the way to confirm (sliding up), and goes otherwise.
    const Visibility wanted = m_aboutTo->isAboutToDo() || m_aboutTo->isReadyToDo() ? Visibility::visible : Visibility::hidden;
    // A request is sent only when the wanted visibility changes.
    if (m_systemOverlays == wanted)
        return;
    m_systemOverlays = wanted;
    platform::PersistentSystemOverlays::request(wanted);
}

void ContentView::handleScenePhaseChange(platform::Application::State phase)
{
    // Only the inactive state acts; user defaults are then synchronised and darwinNotify is
    // called.
    if (phase != platform::Application::State::inactive)
        return;
    ARVUserDefaults& defaults = ARVUserDefaults::standardUserDefaults();
    defaults.synchronize();
    defaults.darwinNotify();
}

void ContentView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_background->setGeometry(rect());
    m_wrapper->setGeometry(rect());
    // The panel fills the wrapper, in the wrapper's own coordinates.
    m_panel->setGeometry(m_wrapper->rect());
}

void ContentView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // firstFramePainted is emitted once, on the event-loop pass after the first paint.
    if (!m_painted) {
        m_painted = true;
        QTimer::singleShot(0, this, &ContentView::firstFramePainted);
    }
}

QRect ContentView::openingGeometry(const QRect& available, const QMargins& frame)
{
    namespace placement = platform::windowPlacement;
    // A size is fitted from kDefaultSize and kMinimumSize with Shrink::eachSide, and then placed
    // within the available area given the frame.
    return placement::placed(available, frame,
                             placement::fittedSize(available, frame, kDefaultSize, kMinimumSize, placement::Shrink::eachSide));
}

void ContentView::placeOnScreen()
{
    const QScreen* shownOn = screen();
    if (!shownOn)
        return;
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    setGeometry(openingGeometry(shownOn->availableGeometry(), frame));
    // The window manager's frame is known only once the window is on screen.
    m_placingOnScreen = !isVisible() || frame.isNull();
}

bool ContentView::event(QEvent* event)
{
    // When placeAgainOnceFramed reports true, the geometry is recomputed with the window's current
    // frame margins.
    if (platform::windowPlacement::placeAgainOnceFramed(windowHandle(), *event, m_placingOnScreen))
        setGeometry(openingGeometry(screen()->availableGeometry(), windowHandle()->frameMargins()));
    return QWidget::event(event);
}

bool ContentView::focusNextPrevChild(bool next)
{
    // Qt's walk of the focus chain, except that Tab reaches only what can be seen: Qt counts a
    // control as shown even while its part of the panel is faded out.
    QWidget* const start = focusWidget() ? focusWidget() : this;
    QWidget* candidate = start;
    do {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        // A candidate must be in this window, visible within it, enabled, accept Tab focus, and
        // not be reported out of sight by the panel.
        if (candidate != this && candidate->window() == this && candidate->isVisibleTo(this) && candidate->isEnabled()
            && (candidate->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !m_panel->isOutOfSight(candidate)) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (candidate && candidate != start);
    // Reached after a full circle back to the start, or at a null link; returning false moves
    // focus nowhere.
    return false;
}

void ContentView::closeEvent(QCloseEvent* event)
{
    // Closing passes through the background, where a pending confirmation goes through.
    platform::Application::instance().setState(platform::Application::State::background);
    QWidget::closeEvent(event);
    const AboutToDoView* overlay = m_panel->aboutToDoView();
    // closed carries whether the panel's confirmation overlay was confirmed, and false when there
    // is none.
    emit closed(overlay && overlay->isConfirmed());
}
