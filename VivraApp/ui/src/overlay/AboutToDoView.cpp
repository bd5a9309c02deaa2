/*
 * Draws a bottom hint that tells the user to press or minimise to enable or disable and re-spring,
 * with an arrow while AboutToDo reports a pending action. The look comes from two springs: the
 * accent colour and its mix with the frosted look. followColors retargets both whenever the view
 * model's colours or control-panel visibility change, or the lock-preset-panel flag changes. A
 * press or a confirming key only calls ARVUtils::suspend. Confirmation happens in
 * confirmOnBackground: when the application reaches the background with an action pending, it
 * writes the enabled flag once and exits.
 */
#include "VivraAppUi/overlay/AboutToDoView.h"

#include "VivraAppUi/window/AccentOrFrosted.h"
#include "VivraAppUi/animation/SpringColor.h"
#include "VivraAppUi/controls/FocusRing.h"
#include "VivraAppUi/animation/SpringValue.h"
#include "VivraAppUi/controls/SystemImage.h"
#include "VivraAppUi/controls/TextStyle.h"

#include "VivraApp/AboutToDo.h"
#include "VivraApp/PanelViewModel.h"

#include "shared/ARVDeviceInfo.h"
#include "shared/ARVUtils.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kArrowSize = 18;
constexpr int kTextFlags = Qt::AlignHCenter | Qt::AlignTop;

} // namespace

AboutToDoView::AboutToDoView(bool negate, bool isPad, AboutToDo* aboutTo, PanelViewModel* panelVM, ViewModel* vm, QWidget* parent)
    : QWidget(parent)
    , m_negate(negate)
    , m_isPad(isPad)
    , m_aboutTo(aboutTo)
    , m_panelVM(panelVM)
    , m_accentMix(new SpringValue(0, this))
    , m_accent(new SpringColor(QColor(), this))
{
    FocusRing::track();
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The accessible name is the same text that is painted, so assistive tools read what the user
    // sees.
    setAccessibleName(hintText());
    connect(m_accentMix, &SpringValue::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_accent, &SpringColor::valueChanged, this, qOverload<>(&QWidget::update));
    // Showing or hiding the arrow changes the height, so geometry is recomputed as well as
    // repainted.
    connect(m_aboutTo, &AboutToDo::isAboutToDoChanged, this, [this] {
        updateGeometry();
        update();
    });
    connect(m_panelVM, &PanelViewModel::isInLockPresetPanelChanged, this, &AboutToDoView::followColors);
    // Going to the background after a press is what counts as confirmation.
    connect(&platform::Application::instance(), &platform::Application::stateChanged, this,
            [this](platform::Application::State phase) { confirmOnBackground(phase); });
    setViewModel(vm);
    m_accentMix->setTarget(isAccentShown() ? 1 : 0, false);
}

// Without a view model the accent colour keeps its last target and only the mix moves, to 0,
// because isAccentShown is false then.
void AboutToDoView::followColors()
{
    // Both the accent and its mix with the frosted look move with the overlay's spring.
    m_accentMix->setTarget(isAccentShown() ? 1 : 0);
    if (m_vm)
        m_accent->setTarget(m_vm->makeAccentColor(overlayColors()).toQColor());
}

QColor AboutToDoView::accentColor() const
{
    return m_accent->value();
}

// Old connections are dropped first so that a replaced view model no longer drives this view; with
// a null model paintEvent draws nothing.
void AboutToDoView::setViewModel(ViewModel* vm)
{
    for (const auto& connection : std::as_const(m_vmConnections))
        disconnect(connection);
    m_vmConnections.clear();
    m_vm = vm;
    if (vm) {
        // Either screen's colours can feed the accent, since overlayColors chooses between them
        // through the panel view model.
        for (auto changed : {&ViewModel::homeDisplayColorsChanged, &ViewModel::lockDisplayColorsChanged})
            m_vmConnections << connect(vm, changed, this, &AboutToDoView::followColors);
        m_vmConnections << connect(vm, &ViewModel::isControlPanelVisibleChanged, this, &AboutToDoView::followColors);
    }
    followColors();
    update();
}

bool AboutToDoView::hasHomeButton()
{
    return ARVDeviceInfo::shared().hasTouchID();
}

// Four texts: the Home button picks Press over Minimize, and negate picks enable over disable. For
// example, no Home button and negate false gives "Minimize to disable and re-spring".
QString AboutToDoView::makeHintText(bool homeButton, bool negate)
{
    // Without a Home button, leaving the application on the desktop means minimising or closing
    // its window: the counterpart of sliding up.
    if (homeButton)
        return negate ? tr("Press to enable and re-spring") : tr("Press to disable and re-spring");
    return negate ? tr("Minimize to enable and re-spring") : tr("Minimize to disable and re-spring");
}

QString AboutToDoView::hintText() const
{
    return makeHintText(hasHomeButton(), m_negate);
}

bool AboutToDoView::isArrowShown() const
{
    return m_aboutTo->isAboutToDo();
}

// Lock-panel colours while the lock preset panel is shown, home-panel colours otherwise, and an
// empty list without a view model.
ViewModel::ColorList AboutToDoView::overlayColors() const
{
    if (!m_vm)
        return {};
    return m_panelVM->isInLockPresetPanel() ? m_vm->lockPanelColors() : m_vm->homePanelColors();
}

bool AboutToDoView::isAccentShown() const
{
    return m_vm && m_vm->isLightAccent(overlayColors());
}

// Returns true only for the first background phase seen while an action is about to be done or
// ready, and only with a view model. m_confirmed makes this one-shot, and the enabled flag is set
// to m_negate.
bool AboutToDoView::confirmOnBackground(platform::Application::State phase)
{
    if (phase != platform::Application::State::background)
        return false;
    if (!m_aboutTo->isAboutToDo() && !m_aboutTo->isReadyToDo())
        return false;
    if (!m_vm || m_confirmed)
        return false;
    m_confirmed = true;
    m_vm->setIsEnabled(m_negate);
    ARVUtils::performClearExit();
    return true;
}

// The text is laid out at the width less both insets, but at least 1 pixel, so a zero or very
// narrow width still yields a mask.
QPixmap AboutToDoView::hintMask(int width) const
{
    return AccentOrFrosted::textMask(hintText(), TextStyle::font(TextStyle::Role::headline), std::max(1, width - 2 * kHorizontalInset),
                                     kTextFlags, devicePixelRatioF());
}

// Stacks the text height in device-independent pixels, the arrow and its spacing when shown, the
// safe area, and the Home-button inset on Home-button devices and pads, plus 8. A 2x mask 60
// pixels tall counts as 30.
int AboutToDoView::heightForWidth(int width) const
{
    const QPixmap mask = hintMask(width);
    int height = int(mask.height() / mask.devicePixelRatio());
    if (isArrowShown())
        height += kSpacing + kArrowSize;
    height += kBottomSafeArea + ((hasHomeButton() || m_isPad) ? kHomeButtonBottomInset : 0);
    return height + 8;
}

QSize AboutToDoView::sizeHint() const
{
    const int width = parentWidget() ? parentWidget()->width() : 390;
    return QSize(width, heightForWidth(width));
}

void AboutToDoView::paintEvent(QPaintEvent*)
{
    if (!m_vm)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = m_accent->value();
    const QPixmap mask = hintMask(width());
    const int maskHeight = int(mask.height() / mask.devicePixelRatio());
    // The layout runs bottom-up from the same insets heightForWidth adds, so the text and arrow
    // sit directly above them.
    const int bottom = height() - kBottomSafeArea - ((hasHomeButton() || m_isPad) ? kHomeButtonBottomInset : 0);
    int y = bottom - maskHeight - (isArrowShown() ? kSpacing + kArrowSize : 0);
    AccentOrFrosted::paint(painter, mask, QPointF(kHorizontalInset, y), accent, m_accentMix->value());
    if (isArrowShown()) {
        // The arrow points down on devices with a Home button and up otherwise.
        const QString arrow = hasHomeButton() ? QStringLiteral("arrow.down") : QStringLiteral("arrow.up");
        const QPixmap arrowMask = SystemImage::pixmap(arrow, Qt::white, kArrowSize, devicePixelRatioF());
        AccentOrFrosted::paint(painter, arrowMask, QPointF((width() - kArrowSize) / 2.0, y + maskHeight + kSpacing), accent,
                               m_accentMix->value());
    }
    if (FocusRing::isShown(this))
        FocusRing::paint(painter, QRectF(kHorizontalInset / 2.0, y - 6, width() - kHorizontalInset, bottom - y + 12));
}

void AboutToDoView::mousePressEvent(QMouseEvent* event)
{
    // The press itself confirms; its end does nothing.
    event->accept();
    ARVUtils::suspend();
}

void AboutToDoView::keyPressEvent(QKeyEvent* event)
{
    // Space, Return and Enter act like a press; every other key goes to QWidget.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        ARVUtils::suspend();
        return;
    }
    QWidget::keyPressEvent(event);
}
