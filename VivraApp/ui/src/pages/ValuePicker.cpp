#include "VivraAppUi/pages/ValuePicker.h"

#include "pages/ValueLabel_p.h"

#include "VivraAppUi/controls/FocusRing.h"
#include "VivraAppUi/controls/TextStyle.h"

#include "VivraApp/AboutToDo.h"
#include "VivraApp/ViewModel.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRowSpacing = 4;
// Page Up and Page Down move about a tenth of the range.
constexpr int kPageFraction = 10;

} // namespace

QString ValuePicker::percentText(double value, double minimal, double maximal)
{
    const double range = maximal - minimal;
    const double percent = range > 0 ? (value - minimal) / range * 100 : 0;
    // Out-of-range values (a hand-edited store) still give a number.
    const double clamped = std::clamp(std::trunc(percent), -1e9, 1e9);
    return QString::number(qint64(clamped)) + u'%';
}

int ValuePicker::stepOf(double value, double minimal, double maximal, int steps)
{
    const double range = maximal - minimal;
    if (!(range > 0) || steps < 1 || !std::isfinite(value))
        return 0;
    return int(std::lround(std::clamp((value - minimal) / range, 0.0, 1.0) * steps));
}

double ValuePicker::valueOfStep(int step, double minimal, double maximal, int steps)
{
    if (steps < 1)
        return minimal;
    step = std::clamp(step, 0, steps);
    // The last step is maximal itself, not a sum that may miss it by a rounding error.
    if (step == steps)
        return maximal;
    return minimal + (maximal - minimal) / steps * step;
}

ValuePicker::ValuePicker(ViewModel* vm, AboutToDo* aboutTo, const QString& title, double minimal, double maximal,
                         platform::Binding<double> value, int steps, TextProvider textProvider, QWidget* parent)
    : QWidget(parent)
    , m_vm(vm)
    , m_aboutTo(aboutTo)
    , m_minimal(minimal)
    , m_maximal(std::max(minimal, maximal))
    , m_value(std::move(value))
    , m_steps(std::max(1, steps))
    , m_textProvider(std::move(textProvider))
    , m_title(new QLabel(title, this))
    , m_label(new ValueLabel(kLabelResponse, kLabelDampingFraction, this))
    , m_slider(new QSlider(Qt::Horizontal, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kFocusPadding, kFocusPadding, kFocusPadding, kFocusPadding);
    column->setSpacing(kRowSpacing);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    m_title->setTextFormat(Qt::PlainText);
    row->addWidget(m_title, 0, Qt::AlignBaseline);
    row->addStretch(1);
    // DejaVu Sans draws its digits in one width, so the label does not jitter as it counts.
    m_label->setFont(TextStyle::font(TextStyle::Role::body, QFont::Medium));
    row->addWidget(m_label, 0, Qt::AlignBaseline);
    column->addLayout(row);

    m_slider->setRange(0, m_steps);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(std::max(1, m_steps / kPageFraction));
    m_slider->setFocusPolicy(Qt::StrongFocus);
    // The outline goes around the whole picker, title and value with the slider.
    FocusRing::track();
    m_slider->setAccessibleName(title);
    column->addWidget(m_slider);

    connect(m_slider, &QSlider::valueChanged, this, &ValuePicker::sliderMovedTo);
    connect(m_slider, &QSlider::sliderPressed, this, &ValuePicker::armConfirmationIfDisabled);
    connect(m_slider, &QSlider::sliderReleased, this, &ValuePicker::armConfirmationIfDisabled);
    // The wheel scrolls the page the picker lies on, a value changes only by hand or by key, and
    // the picker repaints its outline with the slider's focus.
    m_slider->installEventFilter(this);
    refresh();
}

ValuePicker::~ValuePicker() = default;

void ValuePicker::paintEvent(QPaintEvent*)
{
    if (!FocusRing::isShown(m_slider))
        return;
    QPainter painter(this);
    FocusRing::paint(painter, QRectF(rect()));
}

QString ValuePicker::title() const
{
    return m_title->text();
}

QString ValuePicker::labelText() const
{
    const double value = m_value.get();
    return m_textProvider ? m_textProvider(value) : percentText(value, m_minimal, m_maximal);
}

QString ValuePicker::shownLabelText() const
{
    return m_label->text();
}

void ValuePicker::setViewModel(ViewModel* vm)
{
    m_vm = vm;
    refresh();
}

void ValuePicker::refresh()
{
    const double value = m_value.get();
    const QString percent = percentText(value, m_minimal, m_maximal);
    const bool animated = !m_percentText.isEmpty() && percent != m_percentText;
    m_percentText = percent;
    m_label->setText(labelText(), animated);
    m_slider->setAccessibleDescription(m_label->text());
    m_slider->setToolTip(m_label->text());
    m_isSyncing = true;
    // A stored value between steps shows at the nearest step and stays as it is until edited.
    m_slider->setValue(stepOf(value, m_minimal, m_maximal, m_steps));
    m_isSyncing = false;
}

bool ValuePicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_slider && event->type() == QEvent::Wheel) {
        // Handed to the page's scroll area itself: Qt passes an ignored wheel event on to the
        // parents only as the window system sent it, not one that was forwarded or synthesised.
        for (QWidget* above = parentWidget(); above; above = above->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(above)) {
                QCoreApplication::sendEvent(area->viewport(), event);
                break;
            }
        }
        event->accept();
        return true;
    }
    // The ring goes round the whole picker, so the picker repaints with the slider's focus.
    if (watched == m_slider && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void ValuePicker::sliderMovedTo(int step)
{
    if (m_isSyncing)
        return;
    m_value.set(valueOfStep(step, m_minimal, m_maximal, m_steps));
    refresh();
    // A key or a click on the groove changes the value as a drag does, and arms the same.
    armConfirmationIfDisabled();
}

void ValuePicker::armConfirmationIfDisabled()
{
    if (!m_vm || m_vm->isEnabled() || !m_aboutTo)
        return;
    m_aboutTo->setIsReadyToDo(true);
}
