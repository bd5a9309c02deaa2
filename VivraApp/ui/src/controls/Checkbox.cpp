/*
 * A row button that paints its title on the left and a checkbox on the right, both bound to one
 * shared bool. A click anywhere on the row runs toggle(), which flips the binding. The box takes
 * no mouse input and is re-placed at the right edge on every resize. While the row is pressed, the
 * box fades to the label's opacity through a graphics effect. refresh() brings the box up to date
 * after the binding changes, animated only while toggle() is writing.
 */
#include "VivraAppUi/controls/Checkbox.h"

#include "VivraAppUi/controls/ZFCheckboxWrapper.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>

namespace {

constexpr int kTitleSpacing = 8;

} // namespace

Checkbox::Checkbox(const QString& title, platform::Binding<bool> isSelected, ViewModel* vm, QWidget* parent)
    : PrimaryButtonStyle(parent)
    , m_isSelected(std::move(isSelected))
    , m_wrapper(new ZFCheckboxWrapper(m_isSelected, vm, this))
    , m_boxOpacity(new QGraphicsOpacityEffect(m_wrapper))
{
    setText(title);
    setAccessibleName(title);
    // The selected state lives in the binding, not in the button's own checked flag.
    setCheckable(false);
    m_boxOpacity->setOpacity(1.0);
    // The effect is enabled only while the opacity is below 1, so at rest the box paints without
    // it.
    m_boxOpacity->setEnabled(false);
    m_wrapper->setGraphicsEffect(m_boxOpacity);
    // Clicks over the box land on the row, which owns the toggle.
    m_wrapper->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &QAbstractButton::clicked, this, &Checkbox::toggle);
    auto fade = [this] {
        m_boxOpacity->setOpacity(labelOpacity());
        m_boxOpacity->setEnabled(labelOpacity() < 1.0);
    };
    connect(this, &QAbstractButton::pressed, this, fade);
    connect(this, &QAbstractButton::released, this, fade);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Lets a long title wrap onto more lines, with heightForWidth giving the height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void Checkbox::setViewModel(ViewModel* vm)
{
    m_wrapper->setViewModel(vm);
}

void Checkbox::toggle()
{
    // The box's update comes with the write, through refresh(); animated because it is ours.
    m_isToggling = true;
    m_isSelected.set(!m_isSelected.get());
    // If the write already reached refresh(), updateView finds the box matching and only repaints
    // it.
    m_wrapper->updateView(true);
    m_isToggling = false;
}

void Checkbox::refresh()
{
    m_wrapper->updateView(m_isToggling);
}

QSize Checkbox::sizeHint() const
{
    const QFontMetrics metrics(font());
    // As tall as its box: the dividers around the row bring their own space.
    return {2 * kFocusPadding + metrics.horizontalAdvance(text()) + kTitleSpacing + kBoxSize, std::max(kBoxSize, metrics.height())};
}

QSize Checkbox::minimumSizeHint() const
{
    // The title may shrink to nothing: the minimum is three box widths, with the row's natural
    // height.
    return {kBoxSize * 3, sizeHint().height()};
}

QRect Checkbox::titleRect(const QRect& rect) const
{
    // Leaves focus padding on both sides, and room for the box and its spacing on the right.
    return rect.adjusted(kFocusPadding, 0, -(kFocusPadding + kBoxSize + kTitleSpacing), 0);
}

int Checkbox::heightForWidth(int width) const
{
    // Unlimited height, so the bounding rect reports the full wrapped height of the title.
    const QRect room = titleRect(QRect(0, 0, width, QWIDGETSIZE_MAX));
    const int textHeight = fontMetrics().boundingRect(room, Qt::AlignLeft | Qt::TextWordWrap, text()).height();
    return std::max(kBoxSize, textHeight);
}

void Checkbox::resizeEvent(QResizeEvent* event)
{
    PrimaryButtonStyle::resizeEvent(event);
    // The box sits inside the right focus padding, centred vertically.
    m_wrapper->setGeometry(width() - kFocusPadding - kBoxSize, (height() - kBoxSize) / 2, kBoxSize, kBoxSize);
}

void Checkbox::paintLabel(QPainter& painter, const QRect& rect)
{
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(titleRect(rect), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text());
}
