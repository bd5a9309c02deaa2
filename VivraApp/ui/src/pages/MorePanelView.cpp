/*
 * Builds the settings page: a General section with a display-mode picker and two check boxes, then
 * a section of render-value pickers driven by the kRenderValues table. Every binding reads m_vm at
 * call time, so setViewModel can swap the model. It rewires change signals to each control's
 * refresh, passes the model to every control, recolours dividers, and replaces the render header
 * when its light or dark title changes. Display-mode changes are compared with the last mode seen,
 * and the panel view model is told to suggest a re-spring whenever the mode differs from the
 * initial one.
 */
#include "VivraAppUi/pages/MorePanelView.h"

#include "panel/Divider_p.h"
#include "panel/PageScroll_p.h"

#include "VivraAppUi/controls/Checkbox.h"
#include "VivraAppUi/panel/PanelMetrics.h"
#include "VivraAppUi/panel/SectionHeader.h"
#include "VivraAppUi/pages/ValuePicker.h"

#include "VivraApp/AboutToDo.h"
#include "VivraApp/PanelViewModel.h"

#include "platform/DecimalText.h"
#include "platform/Device.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// One row of the page's table of render values.
struct RenderValue {
    const char* title;
    // The getter the binding reads; null only for Frame Limit, which gets its own integer binding
    // in build.
    double (ViewModel::*get)() const;
    void (ViewModel::*set)(double);
    // The signal connected to this row's picker by index in setViewModel, so table order must
    // match the order of m_renderPickers.
    void (ViewModel::*changed)();
    double minimal;
    double maximal;
    int steps;
    QString (*label)(double); // nullptr: the percentage
};

// The labels read as printf writes "%.1f", "%.0f%%" and "%.0f".
QString oneDecimal(double value)
{
    return platform::decimalText(value, 1);
}

QString tenthsOneDecimal(double value)
{
    // The value is divided by ten before formatting, so 37 is shown as 3.7.
    return platform::decimalText(value / 10, 1);
}

QString asPercentage(double value)
{
    // Scaled to a whole percentage, so 0.25 is shown as 25%.
    return platform::decimalText(value * 100, 0) + u'%';
}

QString wholeNumber(double value)
{
    return platform::decimalText(value, 0);
}

// Frame Limit is an Int setting; it is edited through a Double and stored truncated.
double frameLimitAsDouble(const ViewModel& vm)
{
    return double(vm.frameLimit());
}

// Table order is page order. Frame Limit has no getter or setter, runs from 15 to 120 in 7 steps,
// and is bound specially in build.
const RenderValue kRenderValues[] = {
    {QT_TRANSLATE_NOOP("MorePanelView", "Opacity"), &ViewModel::opacity, &ViewModel::setOpacity, &ViewModel::opacityChanged, 0, 1, 512, nullptr},
    {QT_TRANSLATE_NOOP("MorePanelView", "Speed"), &ViewModel::speed, &ViewModel::setSpeed, &ViewModel::speedChanged, 0, 5, 512, oneDecimal},
    {QT_TRANSLATE_NOOP("MorePanelView", "BIAS"), &ViewModel::bias, &ViewModel::setBias, &ViewModel::biasChanged, 0.00001, 0.02, 512, nullptr},
    {QT_TRANSLATE_NOOP("MorePanelView", "Noise"), &ViewModel::noise, &ViewModel::setNoise, &ViewModel::noiseChanged, 0, 64, 512, nullptr},
    {QT_TRANSLATE_NOOP("MorePanelView", "Transition Speed"), &ViewModel::duration, &ViewModel::setDuration, &ViewModel::durationChanged, 0, 100,
     100, tenthsOneDecimal},
    {QT_TRANSLATE_NOOP("MorePanelView", "Frame Limit"), nullptr, nullptr, &ViewModel::frameLimitChanged, 15, 120, 7, wholeNumber},
    {QT_TRANSLATE_NOOP("MorePanelView", "Render Scale"), &ViewModel::renderScale, &ViewModel::setRenderScale, &ViewModel::renderScaleChanged, 0.1,
     2, 512, asPercentage},
};

constexpr double kDisplayModeMaximal = 120;
constexpr int kDisplayModeSteps = 2;

// A widget inset horizontally by the page's element spacing, less its own room for the focus
// outline.
void addInset(QVBoxLayout* column, QWidget* widget, int room)
{
    auto* row = new QHBoxLayout;
    // The inset is clamped at 0 when the widget's own room exceeds the element spacing.
    const int inset = std::max(0, int(MorePanelView::kElementSpacing) - room);
    row->setContentsMargins(inset, 0, inset, 0);
    row->addWidget(widget);
    column->addLayout(row);
}

} // namespace

double MorePanelView::dividerPadding(int majorSystemVersion)
{
    // From major system version 17 on, the divider padding is one larger.
    return kDividerSpacing + (majorSystemVersion >= 17 ? 1 : 0);
}

// Delegates with the shared AboutToDo; the other constructor lets a different instance be passed
// in.
MorePanelView::MorePanelView(ViewModel* vm, PanelViewModel* panelVM, QWidget* parent)
    : MorePanelView(vm, panelVM, &AboutToDo::shared(), parent)
{
}

MorePanelView::MorePanelView(ViewModel* vm, PanelViewModel* panelVM, AboutToDo* aboutTo, QWidget* parent)
    : QWidget(parent)
    , m_vm(vm)
    , m_panelVM(panelVM)
    , m_aboutTo(aboutTo)
{
    // build must run first, because setViewModel dereferences the pickers, check boxes, dividers
    // and header it creates.
    build();
    setViewModel(vm);
}

MorePanelView::~MorePanelView() = default;

void MorePanelView::build()
{
    m_scroll = makePageScroll(this, Qt::ScrollBarAlwaysOff);

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    const int padding = int(dividerPadding(platform::Device::current().majorSystemVersion()));
    // A picker's room for its focus outline is part of the spacing above and below it.
    const int pickerPadding = std::max(0, padding - ValuePicker::kFocusPadding);
    auto addDivider = [&](int above, int below) {
        m_column->addSpacing(above);
        auto* divider = new Divider(content);
        m_dividers << divider;
        m_column->addWidget(divider);
        m_column->addSpacing(below);
    };
    // Without a view model, reads give 0 or false and writes are dropped, so controls built before
    // or after a model change still work.
    auto binding = [this](double (ViewModel::*get)() const, void (ViewModel::*set)(double)) {
        return platform::Binding<double>([this, get] { return m_vm ? (m_vm.data()->*get)() : 0.0; },
                                         [this, set](const double& value) {
                                             if (m_vm)
                                                 (m_vm.data()->*set)(value);
                                         });
    };
    auto boolBinding = [this](bool (ViewModel::*get)() const, void (ViewModel::*set)(bool)) {
        return platform::Binding<bool>([this, get] { return m_vm ? (m_vm.data()->*get)() : false; },
                                       [this, set](const bool& value) {
                                           if (m_vm)
                                               (m_vm.data()->*set)(value);
                                       });
    };

    // General
    m_column->addSpacing(int(kTopPadding));
    m_column->addWidget(new SectionHeader(tr("General"), content));
    addDivider(0, pickerPadding);
    // Stored values are labelled through DisplayMode's localised name instead of a number.
    m_displayMode = new ValuePicker(m_vm, m_aboutTo, tr("Display Mode"), 0, kDisplayModeMaximal,
                                    binding(&ViewModel::displayModeValue, &ViewModel::setDisplayModeValue), kDisplayModeSteps,
                                    [](double value) { return DisplayMode::fromStoredValue(value).localizedName(); }, content);
    addInset(m_column, m_displayMode, ValuePicker::kFocusPadding);
    addDivider(pickerPadding, padding);
    m_carPlay = new Checkbox(tr("Enabled in CarPlay"), boolBinding(&ViewModel::isCarPlayEnabled, &ViewModel::setIsCarPlayEnabled),
                             m_vm, content);
    addInset(m_column, m_carPlay, Checkbox::kFocusPadding);
    addDivider(padding, padding);
    m_lowPower = new Checkbox(tr("Stay Active in Low Power Mode"),
                              boolBinding(&ViewModel::isLowPowerModeAllowed, &ViewModel::setIsLowPowerModeAllowed), m_vm, content);
    addInset(m_column, m_lowPower, Checkbox::kFocusPadding);
    addDivider(padding, padding);
    m_column->addSpacing(int(kSectionSpacing));

    // The render values of this appearance
    m_column->addSpacing(int(kTopPadding));
    m_renderHeader = new SectionHeader(renderTitle(), content);
    m_column->addWidget(m_renderHeader);
    addDivider(0, pickerPadding);
    // Entries without a getter get a binding that truncates on write, so 59.9 is stored as Frame
    // Limit 59.
    for (const RenderValue& entry : kRenderValues) {
        platform::Binding<double> value
            = entry.get ? binding(entry.get, entry.set)
                        : platform::Binding<double>([this] { return m_vm ? frameLimitAsDouble(*m_vm) : 0.0; },
                                                    [this](const double& value) {
                                                        if (m_vm)
                                                            m_vm->setFrameLimit(int(std::trunc(value)));
                                                    });
        ValuePicker::TextProvider label;
        // An entry without a label leaves the provider empty, which the table marks as the
        // percentage case.
        if (entry.label)
            label = entry.label;
        auto* picker = new ValuePicker(m_vm, m_aboutTo, tr(entry.title), entry.minimal, entry.maximal, std::move(value), entry.steps,
                                       std::move(label), content);
        // Dividers go only between pickers; the first picker sits under the header's divider.
        if (!m_renderPickers.isEmpty())
            addDivider(pickerPadding, pickerPadding);
        addInset(m_column, picker, ValuePicker::kFocusPadding);
        m_renderPickers << picker;
    }
    m_column->addSpacing(int(kBottomPadding));
    m_column->addStretch(1);
    setPageContent(m_scroll, content);

    // Keyboard order follows the page from top to bottom.
    const QList<QWidget*> chain = focusChain();
    // Each widget is linked to the next, giving one chain from top to bottom.
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

QList<QWidget*> MorePanelView::focusChain() const
{
    // The display-mode picker's slider takes focus, not the picker itself, as with every render
    // picker.
    QList<QWidget*> chain{m_displayMode->slider(), m_carPlay, m_lowPower};
    for (ValuePicker* picker : m_renderPickers)
        chain << picker->slider();
    return chain;
}

void MorePanelView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each visit starts at the top, as a page made anew would; a window coming back from the
    // background is no new visit.
    if (!event->spontaneous())
        m_scroll->verticalScrollBar()->setValue(0);
}

QString MorePanelView::renderTitle() const
{
    // Only the light scheme gives Light Mode; any other scheme, or no view model, gives Dark Mode.
    return m_vm && m_vm->colorScheme() == ViewModel::ColorScheme::light ? tr("Light Mode") : tr("Dark Mode");
}

QString MorePanelView::renderSectionTitle() const
{
    return m_renderHeader->title();
}

// Matches the picker's translated title, so callers must pass the translated text.
ValuePicker* MorePanelView::renderPicker(const QString& title) const
{
    for (ValuePicker* picker : m_renderPickers) {
        if (picker->title() == title)
            return picker;
    }
    return nullptr;
}

void MorePanelView::setViewModel(ViewModel* vm)
{
    for (const auto& connection : std::as_const(m_vmConnections))
        disconnect(connection);
    m_vmConnections.clear();
    m_vm = vm;
    if (vm) {
        // Seeded from the model at attach time, so the first change is compared with the mode the
        // model had then.
        m_lastDisplayMode = DisplayMode::fromStoredValue(vm->displayModeValue());
        m_vmConnections << connect(vm, &ViewModel::displayModeValueChanged, this, [this] {
            m_displayMode->refresh();
            displayModeChanged();
        });
        m_vmConnections << connect(vm, &ViewModel::isCarPlayEnabledChanged, m_carPlay, &Checkbox::refresh);
        m_vmConnections << connect(vm, &ViewModel::isLowPowerModeAllowedChanged, m_lowPower, &Checkbox::refresh);
        // Index i pairs kRenderValues[i] with m_renderPickers[i], which build created in the same
        // order.
        for (int i = 0; i < m_renderPickers.size(); ++i)
            m_vmConnections << connect(vm, kRenderValues[i].changed, m_renderPickers[i], &ValuePicker::refresh);
        // The check boxes take the home-screen accent.
        m_vmConnections << connect(vm, &ViewModel::homeDisplayColorsChanged, this, [this] {
            m_carPlay->refresh();
            m_lowPower->refresh();
        });
    }
    m_displayMode->setViewModel(vm);
    m_carPlay->setViewModel(vm);
    m_lowPower->setViewModel(vm);
    for (ValuePicker* picker : std::as_const(m_renderPickers))
        picker->setViewModel(vm);
    // With a null model the dividers keep their last scheme.
    if (vm) {
        for (Divider* divider : std::as_const(m_dividers))
            divider->setColorScheme(vm->colorScheme());
    }
    const QString title = renderTitle();
    // The header is replaced instead of retitled: the new header takes the old one's parent, the
    // layout item returned by replaceWidget is deleted, and then the old widget is.
    if (m_renderHeader->title() != title) {
        auto* header = new SectionHeader(title, m_renderHeader->parentWidget());
        delete m_column->replaceWidget(m_renderHeader, header);
        delete m_renderHeader;
        m_renderHeader = header;
    }
}

void MorePanelView::displayModeChanged()
{
    if (!m_vm)
        return;
    const DisplayMode mode = DisplayMode::fromStoredValue(m_vm->displayModeValue());
    // The same mode returns early, so repeated signals do not change the suggestion; going from
    // initial mode A to B suggests a re-spring, and returning to A withdraws it.
    if (mode == m_lastDisplayMode)
        return;
    m_lastDisplayMode = mode;
    if (m_panelVM)
        m_panelVM->setIsRespringSuggested(mode != m_vm->initialDisplayMode());
}
