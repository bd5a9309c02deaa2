/*
 * Hosts one ZFCheckbox that fills the wrapper, coloured from the view model's home accent and kept
 * in step with a bool binding. On click, a coordinator writes the box's state into the binding.
 * updateView pushes the binding's value into the box. The box takes no mouse input or focus, so
 * the enclosing control drives it.
 */
#include "VivraAppUi/controls/ZFCheckboxWrapper.h"

#include "VivraAppUi/controls/ZFCheckbox.h"
#include "VivraAppUi/controls/ZFCheckboxCoordinator.h"

#include "VivraApp/ViewModel.h"

namespace {

constexpr double kLineWidth = 2;
constexpr double kBackgroundAlpha = 0.1;

} // namespace

ZFCheckboxWrapper::ZFCheckboxWrapper(platform::Binding<bool> isSelected, ViewModel* vm, QWidget* parent)
    : QWidget(parent)
    , m_isSelected(std::move(isSelected))
    , m_vm(vm)
    , m_coordinator(makeCoordinator())
    , m_checkbox(makeView())
{
}

ZFCheckboxWrapper::~ZFCheckboxWrapper() = default;

std::unique_ptr<ZFCheckboxCoordinator> ZFCheckboxWrapper::makeCoordinator() const
{
    return std::make_unique<ZFCheckboxCoordinator>(m_isSelected);
}

ZFCheckbox* ZFCheckboxWrapper::makeView()
{
    auto* checkbox = new ZFCheckbox(this);
    checkbox->setLineWidth(kLineWidth);
    // Set here because applyColors writes through m_checkbox before the initializer stores the
    // returned pointer.
    m_checkbox = checkbox;
    applyColors();
    ZFCheckboxCoordinator* coordinator = m_coordinator.get();
    connect(checkbox, &QAbstractButton::clicked, coordinator, [coordinator, checkbox] { coordinator->checkBoxTapped(checkbox); });
    // The box starts in the binding's state without animating.
    checkbox->setSelected(m_isSelected.get(), false);
    // The row takes the taps and the focus.
    checkbox->setAttribute(Qt::WA_TransparentForMouseEvents);
    checkbox->setFocusPolicy(Qt::NoFocus);
    return checkbox;
}

void ZFCheckboxWrapper::applyColors()
{
    // Without a view model, the box keeps the colours it was constructed with.
    if (!m_vm)
        return;
    const platform::PlatformColor accent = m_vm->homeAccentColor();
    m_checkbox->setLineColor(accent);
    // The background ring is the accent colour at 10% alpha.
    m_checkbox->setLineBackgroundColor(accent.withAlpha(kBackgroundAlpha));
}

void ZFCheckboxWrapper::setViewModel(ViewModel* vm)
{
    m_vm = vm;
    updateView(false);
}

void ZFCheckboxWrapper::updateView(bool animated)
{
    applyColors();
    const bool selected = m_isSelected.get();
    // Setting the state it already has would cut short an animation that runs towards it.
    if (selected != m_checkbox->isSelected())
        m_checkbox->setSelected(selected, animated);
    else
        m_checkbox->update();
}

QSize ZFCheckboxWrapper::sizeHint() const
{
    return m_checkbox->sizeHint();
}

void ZFCheckboxWrapper::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Resizing the box rebuilds its stroke geometry to the new bounds.
    m_checkbox->setGeometry(rect());
}
