/*
 * Builds a bottom-aligned row of three switcher buttons (save, appearance and power) whose look is
 * driven by springs. refresh reads the view model and the panel view model and sets the spring
 * targets. The springs' valueChanged signals feed applyLook and the per-symbol opacities into the
 * buttons, so every change animates except the first. setViewModel swaps the model and moves its
 * signal connections; the panel view model and the about-to object stay fixed.
 */
#include "VivraAppUi/switcher/SwitcherView.h"

#include "VivraAppUi/animation/SpringColor.h"
#include "VivraAppUi/animation/SpringValue.h"
#include "VivraAppUi/switcher/SwitcherButton.h"
#include "VivraAppUi/window/WindowStyle.h"

#include "VivraApp/AboutToDo.h"
#include "VivraApp/PanelViewModel.h"

#include <QHBoxLayout>

SwitcherView::SwitcherView(AboutToDo* aboutTo, PanelViewModel* panelVM, ViewModel* vm, QWidget* parent)
    : QWidget(parent)
    , m_aboutTo(aboutTo)
    , m_panelVM(panelVM)
    , m_save(new SwitcherButton({QStringLiteral("camera.fill")}, QMargins(32, 32, 0, 0), this))
    , m_appearance(new SwitcherButton({QStringLiteral("moon.stars.fill"), QStringLiteral("sun.max.fill")}, QMargins(0, 32, 0, 0), this))
    , m_power(new SwitcherButton({QStringLiteral("power")}, QMargins(0, 32, 32, 0), this))
    , m_accentMix(new SpringValue(0, this))
    , m_moonOpacity(new SpringValue(1, this))
    , m_sunOpacity(new SpringValue(1, this))
    , m_powerOpacity(new SpringValue(1, this))
    , m_accent(new SpringColor(QColor(), this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    row->addWidget(m_save, 0, Qt::AlignBottom);
    row->addWidget(m_appearance, 0, Qt::AlignBottom);
    row->addWidget(m_power, 0, Qt::AlignBottom);
    setMaximumWidth(kRowWidth);

    m_save->setAccessibleName(tr("Save to Album"));
    m_save->setToolTip(m_save->accessibleName());
    // Guarded because the model can be null after setViewModel(nullptr).
    connect(m_save, &QAbstractButton::clicked, this, [this] {
        if (m_vm)
            m_vm->saveSnapshot();
    });
    connect(m_appearance, &QAbstractButton::clicked, this, &SwitcherView::toggleAppearance);
    connect(m_power, &QAbstractButton::clicked, this, &SwitcherView::requestPowerToggle);

    connect(m_accentMix, &SpringValue::valueChanged, this, &SwitcherView::applyLook);
    connect(m_accent, &SpringColor::valueChanged, this, &SwitcherView::applyLook);
    // Index 0 is the moon and index 1 the sun, in the order the images were given to m_appearance.
    connect(m_moonOpacity, &SpringValue::valueChanged, this, [this](double v) { m_appearance->setSymbolOpacity(0, v); });
    connect(m_sunOpacity, &SpringValue::valueChanged, this, [this](double v) { m_appearance->setSymbolOpacity(1, v); });
    connect(m_powerOpacity, &SpringValue::valueChanged, this, [this](double v) { m_power->setSymbolOpacity(0, v); });
    // Switching between the lock and home preset panels changes which colour list is used.
    connect(m_panelVM, &PanelViewModel::isInLockPresetPanelChanged, this, &SwitcherView::refresh);
    setViewModel(vm);
}

void SwitcherView::setViewModel(ViewModel* vm)
{
    // Old connections are dropped first, so a replaced model's signals no longer reach refresh.
    for (const auto& connection : std::as_const(m_vmConnections))
        disconnect(connection);
    m_vmConnections.clear();
    m_vm = vm;
    if (vm) {
        for (auto changed : {&ViewModel::homeDisplayColorsChanged, &ViewModel::lockDisplayColorsChanged, &ViewModel::isEnabledChanged})
            m_vmConnections << connect(vm, changed, this, &SwitcherView::refresh);
    }
    refresh();
}

ViewModel::ColorList SwitcherView::switcherColors() const
{
    if (!m_vm)
        return {};
    // Lock display colours while the lock preset panel is shown, home display colours otherwise.
    return m_panelVM->isInLockPresetPanel() ? m_vm->lockDisplayColors() : m_vm->homeDisplayColors();
}

bool SwitcherView::isAccentShown() const
{
    // False without a model, which keeps the frosted look.
    return m_vm && m_vm->isLightAccent(switcherColors());
}

void SwitcherView::refresh()
{
    if (!m_vm)
        return;
    // The first refresh snaps each spring to its target, so the row does not animate in from the
    // initial values.
    const bool animated = !m_firstRefresh;
    m_firstRefresh = false;
    const bool dark = m_vm->colorScheme() == ViewModel::ColorScheme::dark;
    m_accentMix->setTarget(isAccentShown() ? 1 : 0, animated);
    m_accent->setTarget(m_vm->makeAccentColor(switcherColors()).toQColor(), animated);
    // In the dark scheme the moon is at full opacity and the sun dimmed to kDimmedOpacity, and the
    // reverse in any other scheme.
    m_moonOpacity->setTarget(dark ? 1.0 : kDimmedOpacity, animated);
    m_sunOpacity->setTarget(dark ? kDimmedOpacity : 1.0, animated);
    m_powerOpacity->setTarget(m_vm->isEnabled() ? 1.0 : kDimmedOpacity, animated);
    // Only the symbol of the current appearance is announced.
    m_appearance->setAccessibleName(dark ? tr("Dark Mode") : tr("Light Mode"));
    m_appearance->setToolTip(m_appearance->accessibleName());
    m_power->setAccessibleName(m_vm->isEnabled() ? tr("Enabled") : tr("Disabled"));
    m_power->setToolTip(m_power->accessibleName());
    // Also pushes the springs' current values at once, rather than only through their valueChanged
    // signals.
    applyLook();
}

void SwitcherView::applyLook()
{
    // Without a model nothing is pushed, and the buttons keep their last look.
    if (!m_vm)
        return;
    const QColor accent = m_accent->value();
    // All three buttons share one accent colour and one mix.
    for (SwitcherButton* button : {m_save, m_appearance, m_power})
        button->setLook(accent, m_accentMix->value());
}

void SwitcherView::toggleAppearance()
{
    if (!m_vm)
        return;
    // Light becomes dark, and any other scheme becomes light; the change is applied to the
    // windows, not to the model directly.
    applyColorSchemeToWindows(m_vm->colorScheme() == ViewModel::ColorScheme::light ? ViewModel::ColorScheme::dark
                                                                                  : ViewModel::ColorScheme::light);
}

void SwitcherView::requestPowerToggle()
{
    // The switch itself waits for the confirmation; the setter restarts the cancel timer.
    m_aboutTo->setIsAboutToDo(true);
}
