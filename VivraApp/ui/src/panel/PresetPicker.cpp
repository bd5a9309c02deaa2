/*
 * A button row for one target screen, with its name on the left and, on the right, the current
 * preset's title above that screen's colour dots, all tinted with an accent made from the screen's
 * display colours. refresh() rebuilds the tint, title, dots and accessible description. It runs on
 * press and release, when the preset manager's names change, and on the view model's colour and
 * preset-name signals for this target. A click asks the panel view model for the preset panel of
 * the target. The widget itself paints only its keyboard focus ring.
 */
#include "VivraAppUi/panel/PresetPicker.h"

#include "VivraAppUi/controls/ColorDotsView.h"
#include "VivraAppUi/controls/FocusRing.h"
#include "VivraAppUi/controls/TextStyle.h"

#include "VivraApp/PanelViewModel.h"

#include "shared/Preset.h"
#include "shared/PresetManager.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Alpha factor while the button is down: an opaque accent drops to alpha 0.5.
constexpr double kPressedOpacity = 0.5;

} // namespace

PresetPicker::PresetPicker(PanelTarget target, PanelViewModel* panelVM, ViewModel* vm, QWidget* parent)
    : QAbstractButton(parent)
    , m_target(target)
    , m_panelVM(panelVM)
    , m_name(new QLabel(target == PanelTarget::lockScreen ? tr("Lock Screen") : tr("Home Screen"), this))
    , m_title(new QLabel(this))
    , m_dots(new ColorDotsView(this))
{
    FocusRing::track();
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(TextStyle::font(TextStyle::Role::body));
    setAccessibleName(m_name->text());

    auto* row = new QHBoxLayout(this);
    // Room for the focus outline around the name, the title and the last colour dot.
    row->setContentsMargins(kFocusPadding, kFocusPadding, kFocusPadding, kFocusPadding);
    row->addWidget(m_name, 0, Qt::AlignTop);
    auto* trailing = new QVBoxLayout;
    trailing->setSpacing(4);
    // Up to kTitleWidth, less when the screen's name needs the room; the title is cut to fit.
    m_title->setMaximumWidth(kTitleWidth);
    // A minimum of 1 lets the layout squeeze the title, and refreshTitleText reads any width above
    // 1 as a laid-out label.
    m_title->setMinimumWidth(1);
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_title->setTextFormat(Qt::PlainText);
    trailing->addWidget(m_title);
    trailing->addWidget(m_dots, 0, Qt::AlignRight);
    row->addLayout(trailing);
    // Presses on the name and title go through to the button.
    for (QWidget* child : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_title)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);

    connect(this, &QAbstractButton::clicked, this, &PresetPicker::requestPresetList);
    connect(this, &QAbstractButton::pressed, this, &PresetPicker::refresh);
    connect(this, &QAbstractButton::released, this, &PresetPicker::refresh);
    connect(&PresetManager::shared(), &PresetManager::allPresetNamesChanged, this, &PresetPicker::refresh);
    setViewModel(vm);
}

void PresetPicker::setViewModel(ViewModel* vm)
{
    // Old connections are dropped first so a replaced view model no longer triggers refresh. With
    // a null model, the row shows no title and no dots.
    for (auto& connection : m_connections)
        disconnect(connection);
    m_vm = vm;
    if (vm) {
        const bool lock = m_target == PanelTarget::lockScreen;
        m_connections[0] = connect(vm, lock ? &ViewModel::lockDisplayColorsChanged : &ViewModel::homeDisplayColorsChanged, this,
                                   &PresetPicker::refresh);
        m_connections[1] = connect(vm, lock ? &ViewModel::lockPresetNameChanged : &ViewModel::homePresetNameChanged, this,
                                   &PresetPicker::refresh);
    }
    refresh();
}

ViewModel::ColorList PresetPicker::targetDisplayColors() const
{
    if (!m_vm)
        return {};
    return m_target == PanelTarget::homeScreen ? m_vm->homeDisplayColors() : m_vm->lockDisplayColors();
}

QString PresetPicker::presetTitle() const
{
    if (!m_vm)
        return {};
    const QString name = m_target == PanelTarget::homeScreen ? m_vm->homePresetName() : m_vm->lockPresetName();
    const auto preset = PresetManager::shared().lookupPreset(name);
    // A name the preset manager does not know gives an empty title.
    if (!preset)
        return {};
    const QByteArray title = preset->title().toUtf8();
    // The stored title is the source text in the Presets context; without a translation, Qt
    // returns it unchanged.
    return QCoreApplication::translate("Presets", title.constData());
}

platform::PlatformColor PresetPicker::accentColor() const
{
    return m_vm ? m_vm->makeAccentColor(targetDisplayColors()) : platform::PlatformColor();
}

void PresetPicker::refresh()
{
    QColor accent = accentColor().toQColor();
    if (isDown())
        accent.setAlphaF(accent.alphaF() * kPressedOpacity);
    // A label inside a button paints with the button-text role, which the panel sets to the home
    // screen's accent; both roles carry this row's own.
    for (QLabel* label : {m_name, m_title}) {
        QPalette palette = label->palette();
        for (auto role : {QPalette::WindowText, QPalette::ButtonText})
            palette.setColor(role, accent);
        label->setPalette(palette);
    }
    refreshTitleText();
    m_dots->setColors(targetDisplayColors());
    setAccessibleDescription(presetTitle());
    update();
}

void PresetPicker::refreshTitleText()
{
    const QString title = presetTitle();
    // A label at most 1 pixel wide is taken as not yet laid out and gets the full kTitleWidth;
    // otherwise it gets the narrower of the two.
    const int room = m_title->width() > 1 ? std::min(m_title->width(), int(kTitleWidth)) : int(kTitleWidth);
    m_title->setText(m_title->fontMetrics().elidedText(title, Qt::ElideRight, room));
    // The tooltip carries the full title only when eliding cut it, as when a long title shows as
    // "Sunset…".
    m_title->setToolTip(m_title->text() == title ? QString() : title);
}

void PresetPicker::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // The title's room changes with the width, so it is elided again.
    refreshTitleText();
}

void PresetPicker::requestPresetList()
{
    m_panelVM->panelTypeSubject().send(PanelType::preset(m_target));
}

QSize PresetPicker::sizeHint() const
{
    // The layout's hint includes the focus padding on every side.
    return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint();
}

void PresetPicker::paintEvent(QPaintEvent*)
{
    if (!FocusRing::isShown(this))
        return;
    // Only the keyboard focus is drawn; the labels and dots draw themselves.
    QPainter painter(this);
    FocusRing::paint(painter, QRectF(rect()));
}

void PresetPicker::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The button's font is pushed onto each child so the labels and dots follow a font change
        // made on the button.
        m_name->setFont(font());
        m_title->setFont(font());
        m_dots->setFont(font());
    }
}
