#include "VivraAppUi/panel/PanelView.h"

#include "pages/PresetRow_p.h"

#include "VivraAppUi/overlay/AboutToDoView.h"
#include "VivraAppUi/panel/FootnoteView.h"
#include "VivraAppUi/pages/MorePanelView.h"
#include "VivraAppUi/panel/NavigationStack.h"
#include "VivraAppUi/panel/PanelBottomBar.h"
#include "VivraAppUi/panel/PanelButton.h"
#include "VivraAppUi/panel/PanelCard.h"
#include "VivraAppUi/panel/PanelMetrics.h"
#include "VivraAppUi/panel/PanelRootPage.h"
#include "VivraAppUi/pages/PresetPanelView.h"
#include "VivraAppUi/panel/PresetPicker.h"
#include "VivraAppUi/animation/SpringColor.h"
#include "VivraAppUi/animation/SpringValue.h"
#include "VivraAppUi/switcher/SwitcherButton.h"
#include "VivraAppUi/switcher/SwitcherView.h"
#include "VivraAppUi/controls/TextStyle.h"
#include "VivraAppUi/panel/TransparentNavigationDelegate.h"

#include "VivraApp/AboutToDo.h"
#include "VivraApp/OpenURL.h"
#include "VivraApp/PanelViewModel.h"

#include "platform/Device.h"

#include "shared/ARVUtils.h"
#include "shared/PresetManager.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QShowEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kHidden = 0.001;
const QUrl kRespringUrl(QStringLiteral("glowmesh://navigate/more"));

bool isPad()
{
    return platform::Device::current().idiom == platform::Device::Idiom::pad;
}

// Opacity through an effect only while it is partial: a whole panel at 1 costs nothing extra.
void applyEffectOpacity(QGraphicsOpacityEffect* effect, double opacity)
{
    opacity = std::clamp(opacity, 0.0, 1.0);
    effect->setOpacity(opacity);
    effect->setEnabled(opacity < 1.0 - kHidden);
}

} // namespace

PanelView::PanelView(std::unique_ptr<TransparentNavigationDelegate> navigationDelegate, AboutToDo* aboutTo, PanelViewModel* panelVM,
                     ViewModel* vm, Spacing spacing, QWidget* parent)
    : QWidget(parent)
    , m_navigationDelegate(std::move(navigationDelegate))
    , m_aboutTo(aboutTo)
    , m_panelVM(panelVM)
    , m_vm(vm)
    , m_spacing(spacing)
    , m_stack(new QWidget(this))
    , m_switcher(new SwitcherView(aboutTo, panelVM, vm, m_stack))
    , m_card(new PanelCard(m_stack))
    , m_nav(nullptr)
    , m_bar(new PanelBottomBar(m_card))
    , m_footnote(new FootnoteView(vm, m_stack))
    , m_root(new PanelRootPage(panelVM, vm, spacing))
    , m_lockPage(new PresetPanelView(PanelTarget::lockScreen, vm, aboutTo, &PresetManager::shared()))
    , m_homePage(new PresetPanelView(PanelTarget::homeScreen, vm, aboutTo, &PresetManager::shared()))
    , m_morePage(new MorePanelView(vm, panelVM, aboutTo))
    , m_stackEffect(new QGraphicsOpacityEffect(m_stack))
    , m_panelOpacity(new SpringValue(1, this))
    , m_stackOpacity(new SpringValue(1, this))
    , m_overlayOpacity(new SpringValue(0, this))
    , m_navHeight(new SpringValue(rootPanelHeight, this))
    , m_footnoteShown(new SpringValue(1, this))
    , m_rootness(new SpringValue(1, this))
    , m_respringShown(new SpringValue(0, this))
    , m_homeTint(new SpringColor(QColor(), this))
{
    setObjectName(QStringLiteral("panelView"));
    m_stack->setObjectName(QStringLiteral("panelStack"));
    m_stack->setGraphicsEffect(m_stackEffect);
    applyEffectOpacity(m_stackEffect, 1);

    m_nav = new NavigationStack(m_root, m_card);
    m_nav->setFont(TextStyle::font(TextStyle::Role::body));
    m_nav->setDelegate(m_navigationDelegate.get());
    m_nav->setPageHeights(rootPanelHeight, panelHeight);
    for (QWidget* page : {static_cast<QWidget*>(m_lockPage), static_cast<QWidget*>(m_homePage), static_cast<QWidget*>(m_morePage)}) {
        page->setParent(m_nav);
        page->hide();
    }
    m_footnote->raise();
    m_switcher->raise();
    m_card->raise(); // the card above the switcher, the footnote below both

    for (PresetPanelView* page : {m_lockPage, m_homePage})
        connect(page, &PresetPanelView::focusChainChanged, this, &PanelView::refreshFocusChain);

    for (SpringValue* spring : {m_navHeight, m_footnoteShown, m_overlayOpacity})
        connect(spring, &SpringValue::valueChanged, this, &PanelView::relayout);
    for (SpringValue* spring : {m_rootness, m_respringShown})
        connect(spring, &SpringValue::valueChanged, this, [this] { m_bar->setState(m_rootness->value(), m_respringShown->value()); });
    for (SpringValue* spring : {m_panelOpacity, m_stackOpacity, m_overlayOpacity})
        connect(spring, &SpringValue::valueChanged, this, &PanelView::applyOpacities);
    connect(m_footnoteShown, &SpringValue::valueChanged, m_footnote, &FootnoteView::setContentOpacity);
    connect(m_homeTint, &SpringColor::valueChanged, this, &PanelView::applyTint);
    connect(m_overlayOpacity, &SpringValue::settled, this, [this] {
        if (m_leavingOverlay && m_overlayOpacity->value() <= kHidden)
            delete m_leavingOverlay.data();
    });

    auto press = [this] { m_panelVM->panelTypeSubject().send(PanelType::more()); };
    connect(m_bar->moreButton(), &QAbstractButton::clicked, this, press);
    connect(m_bar->backButton(), &QAbstractButton::clicked, this, press);
    connect(m_bar->respringButton(), &QAbstractButton::clicked, this, [] { ARVUtils::performClearExitWithURL(kRespringUrl); });

    for (auto changed : {&PanelViewModel::isInRootPanelChanged, &PanelViewModel::isInHomePresetPanelChanged,
                         &PanelViewModel::isInLockPresetPanelChanged, &PanelViewModel::isInMorePanelChanged,
                         &PanelViewModel::isRespringSuggestedChanged})
        connect(m_panelVM, changed, this, [this] {
            syncNavigation();
            refreshColors();
        });
    connect(m_panelVM, &PanelViewModel::isInRootPanelChanged, this, &PanelView::rootPanelChanged);
    connect(m_aboutTo, &AboutToDo::isAboutToDoChanged, this, [this] {
        refreshVisibility();
        syncOverlay();
        keepFocusInSight();
    });
    connect(m_aboutTo, &AboutToDo::isReadyToDoChanged, this, [this] {
        refreshVisibility();
        syncOverlay();
        keepFocusInSight();
    });

    m_lastIsInRootPanel = m_panelVM->isInRootPanel();
    setViewModel(vm);
    syncNavigation();
    refreshFocusChain();
}

PanelView::~PanelView() = default;

void PanelView::setNavigationDelegate(std::unique_ptr<TransparentNavigationDelegate> navigationDelegate)
{
    // The stack's running transition holds its own animators' work; the old delegate may go.
    m_nav->setDelegate(navigationDelegate.get());
    m_navigationDelegate = std::move(navigationDelegate);
}

void PanelView::setViewModel(ViewModel* vm)
{
    for (const auto& connection : std::as_const(m_vmConnections))
        disconnect(connection);
    m_vmConnections.clear();
    m_vm = vm;
    m_switcher->setViewModel(vm);
    m_footnote->setViewModel(vm);
    m_root->setViewModel(vm);
    m_lockPage->setViewModel(vm);
    m_homePage->setViewModel(vm);
    m_morePage->setViewModel(vm);
    if (m_overlay)
        m_overlay->setViewModel(vm);
    if (vm) {
        m_vmConnections << connect(vm, &ViewModel::isControlPanelVisibleChanged, this, &PanelView::refreshVisibility);
        m_vmConnections << connect(vm, &ViewModel::isSavingSnapshotChanged, this, &PanelView::refreshVisibility);
        for (auto changed : {&ViewModel::homeDisplayColorsChanged, &ViewModel::lockDisplayColorsChanged})
            m_vmConnections << connect(vm, changed, this, &PanelView::refreshColors);
        m_vmConnections << connect(vm, &ViewModel::isEnabledChanged, this, &PanelView::syncOverlay);
    }
    refreshColors();
    refreshVisibility();
    syncOverlay();
}

void PanelView::openURL(const QUrl& url, OpenURLDone done)
{
    if (m_vm) {
        handleOpenURL(url, *m_vm, *m_panelVM, std::move(done));
        return;
    }
    if (done)
        done(std::nullopt);
}

double PanelView::panelOpacity() const
{
    return m_panelOpacity->value();
}

double PanelView::panelStackOpacity() const
{
    return m_panelOpacity->value() * m_stackOpacity->value();
}

bool PanelView::isFootnoteShown() const
{
    return m_footnoteShown->target() > 0.5;
}

bool PanelView::isRespringShown() const
{
    return m_respringShown->target() > 0.5;
}

void PanelView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The appear action runs once; coming back from a minimised window is no new appearance.
    if (m_appeared || event->spontaneous())
        return;
    m_appeared = true;
    if (m_vm && !m_vm->isEnabled())
        m_aboutTo->setIsReadyToDo(true);
    relayout();
}

void PanelView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void PanelView::relayout()
{
    const int w = width();
    const int h = height();
    const int rowWidth = std::min(w, SwitcherView::kRowWidth);
    const int cardWidth = std::min(int(kPanelCardWidth), std::max(0, w - 16));
    const int switcherHeight = m_switcher->sizeHint().height();
    const int barHeight = m_bar->sizeHint().height();
    const int footHeight = m_footnote->sizeHint().height();
    const double shown = std::clamp(m_footnoteShown->value(), 0.0, 1.0);
    const int footSlot = int(std::lround(shown * (kStackSpacing + footHeight)));
    // A hint on show keeps the bottom of the window (as it comes and goes): the stack rises clear
    // of it, and where even the top leaves too little room, the pages get shorter and scroll.
    const AboutToDoView* hint = m_overlay ? m_overlay.data() : m_leavingOverlay.data();
    const double shownHint = hint ? std::clamp(m_overlayOpacity->value(), 0.0, 1.0) : 0.0;
    const int hintTop = h - (hint ? int(std::lround(shownHint * hint->heightForWidth(w))) : 0);
    const int pageRoom = hintTop - (switcherHeight + kStackSpacing + 1 + barHeight + footSlot);
    const double pageHeight = std::clamp(double(pageRoom), rootPanelHeight, panelHeight);
    if (m_nav->pageHeight() != pageHeight)
        m_nav->setPageHeights(rootPanelHeight, pageHeight);
    const int navHeight = std::min(int(std::lround(m_navHeight->value())), int(pageHeight));
    const int cardHeight = navHeight + 1 + barHeight;
    const int stackHeight = switcherHeight + kStackSpacing + cardHeight + footSlot;

    // Centred in the window, moving with the card's height, but above a shown hint and never past
    // the top.
    const int y = std::max(0, std::min((h - stackHeight) / 2, hintTop - stackHeight));
    m_stack->setGeometry((w - rowWidth) / 2, y, rowWidth, stackHeight);
    m_switcher->setGeometry(0, 0, rowWidth, switcherHeight);
    m_card->setGeometry((rowWidth - cardWidth) / 2, switcherHeight + kStackSpacing, cardWidth, cardHeight);
    m_nav->setGeometry(0, 0, cardWidth, navHeight);
    m_card->setDividerY(navHeight);
    m_bar->setGeometry(0, navHeight + 1, cardWidth, barHeight);
    // The footnote rises from under the card as it comes.
    const int footY = switcherHeight + kStackSpacing + cardHeight + kStackSpacing + int(std::lround((1 - shown) * footHeight));
    m_footnote->setGeometry(0, footY, rowWidth, footHeight);
    m_footnote->setVisible(shown > kHidden);

    if (m_overlay) {
        const int overlayHeight = m_overlay->heightForWidth(w);
        m_overlay->setGeometry(0, h - overlayHeight, w, overlayHeight);
    }
    if (m_leavingOverlay) {
        const int overlayHeight = m_leavingOverlay->heightForWidth(w);
        m_leavingOverlay->setGeometry(0, h - overlayHeight, w, overlayHeight);
    }
}

void PanelView::refreshColors()
{
    if (!m_vm)
        return;
    // The stack's tint moves to a new home accent with the stack's spring.
    m_homeTint->setTarget(m_vm->homeAccentColor().toQColor());
    applyTint();
}

QColor PanelView::tintColor() const
{
    return m_homeTint->value();
}

void PanelView::applyTint()
{
    if (!m_vm)
        return;
    const QColor home = m_homeTint->value();
    const QColor lock = m_vm->lockAccentColor().toQColor();
    // The pages take the home accent as their foreground, like the panel stack's tint.
    QPalette palette = m_card->palette();
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Highlight, QPalette::Link})
        palette.setColor(role, home);
    m_card->setPalette(palette);
    m_card->setColorScheme(m_vm->colorScheme());
    m_bar->setColorScheme(m_vm->colorScheme());
    m_bar->setColors(home, m_panelVM->isInLockPresetPanel() ? lock : home, home);
}

void PanelView::refreshVisibility()
{
    if (!m_vm)
        return;
    const bool saving = m_vm->isSavingSnapshot();
    m_panelOpacity->setTarget(saving ? 0 : (m_vm->isControlPanelVisible() ? 1 : 0));
    m_stackOpacity->setTarget(m_aboutTo->isAboutToDo() ? 0 : 1);
    // No touches while a snapshot is taken. While a switch waits for confirmation a press where
    // the unseen stack lies is a press on the background, which cancels the switch.
    m_stack->setAttribute(Qt::WA_TransparentForMouseEvents, saving || m_aboutTo->isAboutToDo());
    if (m_overlay)
        m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents, saving);
}

void PanelView::applyOpacities()
{
    const double panel = m_panelOpacity->value();
    applyEffectOpacity(m_stackEffect, panel * m_stackOpacity->value());
    for (AboutToDoView* overlay : {m_overlay.data(), m_leavingOverlay.data()}) {
        if (!overlay)
            continue;
        auto* effect = static_cast<QGraphicsOpacityEffect*>(overlay->graphicsEffect());
        applyEffectOpacity(effect, panel * m_overlayOpacity->value());
    }
}

void PanelView::syncNavigation()
{
    const bool root = m_panelVM->isInRootPanel();
    QWidget* desired = m_root;
    if (m_panelVM->isInLockPresetPanel())
        desired = m_lockPage;
    else if (m_panelVM->isInHomePresetPanel())
        desired = m_homePage;
    else if (m_panelVM->isInMorePanel())
        desired = m_morePage;
    else if (!root)
        return; // between two flag writes of one page change
    QWidget* const leaving = m_nav->topPage();
    // Asked before the page and the bar's button go, which passes the focus on.
    const bool carriesFocus = leaving != desired && isFocusOn(leaving);
    if (leaving != desired) {
        if (desired == m_root) {
            m_nav->pop();
        } else {
            if (m_nav->topPage() != m_root)
                m_nav->pop();
            m_nav->push(desired);
        }
    }
    // The page shown decides, also between two flag writes of one change: the bar's Back stays
    // until the root page is back, and so does a focus on it.
    const bool showsRoot = desired == m_root;
    m_navHeight->setTarget(showsRoot ? rootPanelHeight : panelHeight);
    m_footnoteShown->setTarget(showsRoot ? 1 : 0);
    m_rootness->setTarget(showsRoot ? 1 : 0);
    m_respringShown->setTarget(m_panelVM->isRespringSuggested() && m_panelVM->isInMorePanel() ? 1 : 0);
    if (carriesFocus)
        carryFocus(leaving, desired);
}

bool PanelView::isFocusOn(const QWidget* page) const
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && page && (page->isAncestorOf(focus) || m_bar->isAncestorOf(focus));
}

void PanelView::carryFocus(QWidget* from, QWidget* to)
{
    // A focus that was on the page that went, or on the bar's button that sent it away, lands
    // where the eye goes next: the list's chosen row, the page's first control, or the row or
    // button that led to the page left. Otherwise Qt passes it to the next control in the chain,
    // which may be out of sight in the scrolled list.
    QWidget* target = nullptr;
    if (auto* list = qobject_cast<PresetPanelView*>(to)) {
        target = list->row(list->selectedPresetName());
        if (!target && !list->focusChain().isEmpty())
            target = list->focusChain().first();
    } else if (to == m_morePage) {
        target = m_morePage->focusChain().value(0);
    } else if (from == m_lockPage) {
        target = m_root->lockPicker();
    } else if (from == m_homePage) {
        target = m_root->homePicker();
    } else {
        target = m_bar->moreButton();
    }
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

bool PanelView::isOutOfSight(const QWidget* widget) const
{
    if (!widget || !isAncestorOf(widget))
        return false;
    if (m_panelOpacity->target() <= kHidden)
        return true;
    return m_stackOpacity->target() <= kHidden && m_stack->isAncestorOf(widget);
}

void PanelView::keepFocusInSight()
{
    QWidget* focus = QApplication::focusWidget();
    if (m_stackOpacity->target() <= kHidden) {
        // The unseen stack keeps no focus: it goes to the hint, which says what to do now.
        if (!focus || !m_stack->isAncestorOf(focus))
            return;
        m_focusBeforeHiding = focus;
        if (m_overlay)
            m_overlay->setFocus(Qt::OtherFocusReason);
        else
            focus->clearFocus();
        return;
    }
    // Back in sight: the focus returns to where it was, unless it has moved on meanwhile.
    QWidget* earlier = m_focusBeforeHiding;
    m_focusBeforeHiding = nullptr;
    const bool onHint = focus && (focus == m_overlay || focus == m_leavingOverlay);
    if (earlier && earlier->isVisible() && (!focus || onHint))
        earlier->setFocus(Qt::OtherFocusReason);
}

void PanelView::refreshFocusChain()
{
    // Tab follows the eye: the switcher left to right, the page top to bottom, the bottom bar,
    // then the hint below it. Hidden controls are passed over, so every page is in the chain.
    QList<QWidget*> chain{m_switcher->saveButton(), m_switcher->appearanceButton(), m_switcher->powerButton(),
                          m_root->lockPicker(), m_root->homePicker()};
    chain << m_lockPage->focusChain() << m_homePage->focusChain() << m_morePage->focusChain();
    chain << m_bar->moreButton() << m_bar->backButton() << m_bar->respringButton();
    if (m_overlay)
        chain << m_overlay.data();
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

void PanelView::rootPanelChanged()
{
    const bool root = m_panelVM->isInRootPanel();
    if (root == m_lastIsInRootPanel)
        return;
    m_lastIsInRootPanel = root;
    // Moving between the root page and another page cancels what was pending.
    if (m_aboutTo->isAboutToDo())
        m_aboutTo->setIsAboutToDo(false);
    if (m_aboutTo->isReadyToDo())
        m_aboutTo->setIsReadyToDo(false);
}

void PanelView::syncOverlay()
{
    const bool pending = m_aboutTo->isAboutToDo() || m_aboutTo->isReadyToDo();
    const bool negate = m_vm ? !m_vm->isEnabled() : false;
    if (m_overlay && (!pending || m_overlay->negate() != negate)) {
        // Fades out, then goes.
        if (m_leavingOverlay)
            delete m_leavingOverlay.data();
        m_leavingOverlay = m_overlay;
        m_overlay = nullptr;
        m_leavingOverlay->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        m_leavingOverlay->setFocusPolicy(Qt::NoFocus);
        if (!pending)
            m_overlayOpacity->setTarget(0);
        else
            delete m_leavingOverlay.data();
    }
    if (pending && !m_overlay && m_vm) {
        if (m_leavingOverlay)
            delete m_leavingOverlay.data();
        m_overlay = new AboutToDoView(negate, isPad(), m_aboutTo, m_panelVM, m_vm, this);
        m_overlay->setGraphicsEffect(new QGraphicsOpacityEffect(m_overlay));
        m_overlay->lower(); // behind the panel stack
        m_overlay->show();
        refreshFocusChain();
        m_overlayOpacity->setTarget(1);
        relayout();
        applyOpacities();
    }
    if (m_leavingOverlay && m_overlayOpacity->value() <= kHidden && !m_overlayOpacity->isMoving())
        delete m_leavingOverlay.data();
    // The arrow comes and goes with the pending switch, and the hint's height with it.
    if (m_overlay)
        relayout();
}
