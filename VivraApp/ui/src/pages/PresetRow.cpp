/*
 * A list row that shows a preset's title, elided to fit, with a check mark whose opacity can
 * animate, and lets a user-defined preset be renamed or deleted. The shared swipe state drives the
 * drag: a press records the pointer and the current open offset, a move becomes a swipe once it
 * passes the slop, and the release either runs an action, snaps the row open, or closes it.
 * Painting shifts the title and check mark by the swipe offset and fills the uncovered strip with
 * the Rename or Delete colour. The F2, Delete, Backspace and navigation keys, and a context menu
 * that lists refusal reasons, emit the same request signals as the swipe.
 */
#include "pages/PresetRow_p.h"

#include "VivraAppUi/animation/SpringValue.h"
#include "VivraAppUi/controls/SystemImage.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kVerticalPadding = 11;
constexpr int kSpacing = 8;
constexpr int kCheckmarkSize = 16;
// A drag this far sideways is a swipe, not a press.
constexpr double kSwipeSlop = 8;
// Dragged past this fraction of the row, the action runs without a further tap.
constexpr double kFullSwipeFraction = 0.6;

// The reason under a menu's refused entries: smaller than the entries, and set in as far as
// their text.
constexpr double kReasonFontScale = 0.85;
constexpr int kReasonIndent = 28;
constexpr int kReasonPadding = 3;

const QColor kRenameColor(52, 199, 89);
const QColor kDeleteColor(255, 59, 48);

// Adds the reason as an extra menu action that is disabled and shows a QLabel in its place; the
// menu is the action's parent.
void addReason(QMenu& menu, const QString& reason)
{
    // Text to be read, not an entry: disabled, so that neither the keyboard nor the mouse stops
    // on it, yet drawn in the palette's text colour rather than the faint one of refused entries.
    auto* label = new QLabel(reason);
    label->setTextFormat(Qt::PlainText);
    QFont small = menu.font();
    // A font set in pixels reports a positive pixelSize; otherwise it is scaled in points. For
    // example, 13 px × 0.85 = 11.05, which rounds to 11; std::max keeps a tiny font at 1 px or
    // more.
    if (small.pixelSize() > 0)
        small.setPixelSize(std::max(1, int(std::lround(small.pixelSize() * kReasonFontScale))));
    else
        small.setPointSizeF(small.pointSizeF() * kReasonFontScale);
    label->setFont(small);
    QPalette palette = menu.palette();
    // The action is disabled, so the label paints with the Disabled group; copying the Active text
    // colour there keeps the reason fully readable.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, palette.color(QPalette::Active, QPalette::WindowText));
    label->setPalette(palette);
    label->setContentsMargins(kReasonIndent, kReasonPadding, kReasonIndent, kReasonPadding);
    auto* why = new QWidgetAction(&menu);
    why->setText(reason);
    why->setDefaultWidget(label);
    why->setEnabled(false);
    menu.addAction(why);
}

} // namespace

PresetRow::PresetRow(const QString& name, bool isUserDefined, QWidget* parent)
    : PrimaryButtonStyle(parent)
    , m_name(name)
    , m_isUserDefined(isUserDefined)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Built-in rows get no tooltip, because they offer no actions.
    if (isUserDefined)
        setToolTip(actionsHint());
}

QString PresetRow::actionsHint()
{
    return tr("Drag sideways, right-click, or press F2 or Delete to rename or delete");
}

void PresetRow::setTitle(const QString& title)
{
    // An unchanged title returns early, so the accessible name is not reset and no repaint
    // happens.
    if (title == text())
        return;
    setText(title);
    setAccessibleName(title);
    update();
}

// Takes the member pointer by reference, so the first call both creates the spring (parented to
// the row, starting at value) and stores it; every later change of its value repaints the row.
SpringValue* PresetRow::springFor(SpringValue*& spring, double value)
{
    if (!spring) {
        spring = new SpringValue(value, this);
        connect(spring, &SpringValue::valueChanged, this, qOverload<>(&QWidget::update));
    }
    return spring;
}

void PresetRow::setCheckmarkOpacity(double opacity, bool animated)
{
    if (opacity == m_checkTarget)
        return;
    // Read before m_checkTarget changes: without a spring, checkmarkOpacity returns the old
    // target, so the animation starts from what is currently drawn.
    const double from = checkmarkOpacity();
    m_checkTarget = opacity;
    if (animated && SpringValue::animationsEnabled()) {
        springFor(m_check, from)->setTarget(opacity);
    } else if (m_check) {
        m_check->setTarget(opacity, false);
    }
    update();
}

double PresetRow::checkmarkOpacity() const
{
    // Clamped to 0..1 because paintLabel multiplies it into the painter's opacity.
    return m_check ? std::clamp(m_check->value(), 0.0, 1.0) : m_checkTarget;
}

void PresetRow::setRefusals(const QString& renameRefusal, const QString& deleteRefusal)
{
    m_renameRefusal = renameRefusal;
    m_deleteRefusal = deleteRefusal;
    if (m_isUserDefined)
        setToolTip(isRenamable() ? actionsHint() : m_renameRefusal);
    if ((!isRenamable() && m_swipeTarget > 0) || (!isDeletable() && m_swipeTarget < 0))
        closeSwipe();
}

double PresetRow::swipeOffset() const
{
    return m_swipe ? m_swipe->value() : m_swipeTarget;
}

void PresetRow::setSwipeTarget(double offset, bool animated)
{
    m_swipeTarget = offset;
    // A row that was never dragged and stays closed gets no spring.
    if (!m_swipe && offset == 0) {
        update();
        return;
    }
    springFor(m_swipe, 0)->setTarget(offset, animated);
    update();
}

void PresetRow::closeSwipe(bool animated)
{
    // Checks the drawn value as well as the target, so a row whose target is already 0 but whose
    // spring is still moving gets its closing call again, with this call's animation choice.
    if (m_swipeTarget != 0 || swipeOffset() != 0)
        setSwipeTarget(0, animated);
}

QSize PresetRow::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The title is elided to the width the list gives; a very long one does not widen the list.
    return {2 * kHorizontalInset + kCheckmarkSize + kSpacing + std::min(metrics.horizontalAdvance(text()), 240),
            metrics.height() + 2 * kVerticalPadding};
}

QSize PresetRow::minimumSizeHint() const
{
    // Only the inset, the mark and the spacing are kept, so the title can be elided all the way
    // down to nothing.
    return {2 * kHorizontalInset + kCheckmarkSize + kSpacing, sizeHint().height()};
}

void PresetRow::paintActions(QPainter& painter)
{
    const double offset = swipeOffset();
    if (offset == 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF area;
    QString label;
    QColor color;
    if (offset > 0) {
        // Rename takes the leading strip and Delete the trailing one. With a width of 300 and an
        // offset of -84, the Delete area is x 216, width 84.
        area = QRectF(0, 0, offset, height());
        label = tr("Rename");
        color = kRenameColor;
    } else {
        area = QRectF(width() + offset, 0, -offset, height());
        label = tr("Delete");
        color = kDeleteColor;
    }
    painter.fillRect(area, color);
    painter.setPen(Qt::white);
    painter.setFont(font());
    // While the strip is narrow, the clip keeps the centred label from spilling over onto the
    // title.
    painter.setClipRect(area);
    painter.drawText(area, Qt::AlignCenter, label);
    painter.restore();
}

void PresetRow::paintLabel(QPainter& painter, const QRect& rect)
{
    const double offset = swipeOffset();
    painter.save();
    // The title and the check mark move together by the swipe offset, uncovering the action strip
    // behind them.
    painter.translate(offset, 0);
    const QColor foreground = palette().color(QPalette::WindowText);
    const QRect content = rect.adjusted(kHorizontalInset, 0, -kHorizontalInset, 0);
    // The title leaves room on the right for the check mark and spacing, even when no mark is
    // shown.
    const QRect titleRect = content.adjusted(0, 0, -(kCheckmarkSize + kSpacing), 0);
    painter.setPen(foreground);
    painter.setFont(font());
    painter.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, titleRect.width()));
    const double check = checkmarkOpacity();
    if (check > 0) {
        const QPixmap mark = SystemImage::pixmap(QStringLiteral("checkmark"), foreground, kCheckmarkSize, devicePixelRatioF());
        painter.setOpacity(painter.opacity() * check);
        // content.right() + 1 is the rect's exclusive right edge, so the mark sits flush right and
        // is centred vertically.
        painter.drawPixmap(QPointF(content.right() + 1 - kCheckmarkSize, content.center().y() + 1 - kCheckmarkSize / 2.0), mark);
    }
    painter.restore();
    // The action strip is painted after the restore, so it is not translated; the opacity reset
    // draws it fully opaque whatever opacity the painter arrived with.
    if (offset != 0) {
        painter.save();
        painter.setOpacity(1.0);
        paintActions(painter);
        painter.restore();
    }
}

void PresetRow::mousePressEvent(QMouseEvent* event)
{
    m_pressPos = event->position();
    // Saving the offset at the press lets a drag on an already open row continue from where it is.
    m_pressOffset = m_swipeTarget;
    m_isSwiping = false;
    if (event->button() == Qt::LeftButton && m_swipeTarget != 0) {
        // A press on an open row either runs the revealed action or closes the row.
        const double x = event->position().x();
        // For a row open on Rename at 84, a press at x = 50 runs Rename, while a press at x = 150
        // only closes the row.
        const bool onRename = m_swipeTarget > 0 && x < m_swipeTarget;
        const bool onDelete = m_swipeTarget < 0 && x > width() + m_swipeTarget;
        closeSwipe();
        if (onRename)
            emit renameRequested(m_name);
        else if (onDelete)
            emit deleteRequested(m_name);
        // Accepted without calling the base class, so a press on an open row never begins a click.
        event->accept();
        return;
    }
    PrimaryButtonStyle::mousePressEvent(event);
}

void PresetRow::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF delta = event->position() - m_pressPos;
    // A drag becomes a swipe only on a user-defined row with the left button held, more than 8 px
    // sideways and more sideways than vertical; setDown(false) drops the pressed look.
    if (m_isUserDefined && (event->buttons() & Qt::LeftButton) && !m_isSwiping && std::abs(delta.x()) > kSwipeSlop
        && std::abs(delta.x()) > std::abs(delta.y())) {
        m_isSwiping = true;
        setDown(false);
        emit swipeStarted();
    }
    if (!m_isSwiping) {
        PrimaryButtonStyle::mouseMoveEvent(event);
        return;
    }
    double offset = m_pressOffset + delta.x();
    // Only what the row offers can be revealed: Delete never for a preset in use.
    offset = std::clamp(offset, isDeletable() ? -double(width()) : 0.0, isRenamable() ? double(width()) : 0.0);
    setSwipeTarget(offset, false);
    event->accept();
}

void PresetRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_isSwiping) {
        PrimaryButtonStyle::mouseReleaseEvent(event);
        return;
    }
    m_isSwiping = false;
    setDown(false);
    PrimaryButtonStyle::mouseReleaseEvent(event); // ends the press without a click
    const double offset = m_swipeTarget;
    // At a width of 300, full is 180. An offset of 200 renames; 50 is at least 42, so the row
    // snaps open to 84; 30 closes it.
    const double full = kFullSwipeFraction * width();
    if (offset >= full) {
        closeSwipe();
        emit renameRequested(m_name);
    } else if (offset <= -full) {
        closeSwipe();
        emit deleteRequested(m_name);
    } else if (std::abs(offset) >= kActionWidth / 2.0) {
        setSwipeTarget(offset > 0 ? kActionWidth : -kActionWidth, true);
    } else {
        closeSwipe();
    }
}

void PresetRow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // On built-in rows these keys fall through to the base class.
        if (m_isUserDefined) {
            emit deleteRequested(m_name);
            event->accept();
            return;
        }
        break;
    case Qt::Key_F2:
        if (m_isUserDefined) {
            emit renameRequested(m_name);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Escape:
        // Escape is consumed only while the row is open; otherwise the base class gets it.
        if (m_swipeTarget != 0) {
            closeSwipe();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // The navigation keys are always consumed here, so the base button never acts on them.
        emit focusMoveRequested(event->key());
        event->accept();
        return;
    default:
        break;
    }
    PrimaryButtonStyle::keyPressEvent(event);
}

void PresetRow::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_isUserDefined) {
        // Ignored, so the event propagates to the parent.
        event->ignore();
        return;
    }
    // While the menu runs its own event loop, another program's save may reload the list and free
    // this row, and the menu with it: held weakly, and nothing of the row is touched after exec.
    QPointer<QMenu> menu = makeContextMenu().release();
    menu->exec(event->globalPos());
    // If the menu was freed during exec, data() is null and deleting null does nothing.
    delete menu.data();
}

std::unique_ptr<QMenu> PresetRow::makeContextMenu()
{
    if (!m_isUserDefined)
        return nullptr;
    // The window style's palette greys a refused entry, so that it does not look available.
    auto menu = std::make_unique<QMenu>(this);
    menu->setToolTipsVisible(true);

    QAction* rename = menu->addAction(tr("Rename"));
    rename->setShortcut(QKeySequence(Qt::Key_F2));
    rename->setEnabled(isRenamable());
    rename->setToolTip(m_renameRefusal);
    connect(rename, &QAction::triggered, this, [this] {
        // The check runs again when the action is triggered, so a refusal set while the menu is
        // open still holds.
        if (isRenamable())
            emit renameRequested(m_name);
    });
    QAction* remove = menu->addAction(tr("Delete"));
    remove->setShortcut(QKeySequence(QKeySequence::Delete));
    remove->setEnabled(isDeletable());
    remove->setToolTip(m_deleteRefusal);
    connect(remove, &QAction::triggered, this, [this] {
        if (isDeletable())
            emit deleteRequested(m_name);
    });
    // Each reason once, under the entries: a preset this user cannot change refuses both for one.
    QStringList reasons;
    // When both refusals carry the same text, the menu shows only one reason label.
    for (const QString* reason : {&m_renameRefusal, &m_deleteRefusal}) {
        if (!reason->isEmpty() && !reasons.contains(*reason))
            reasons << *reason;
    }
    for (const QString& reason : std::as_const(reasons))
        addReason(*menu, reason);
    return menu;
}
