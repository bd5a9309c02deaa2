/*
 * Stacks the lock-screen and home-screen pickers with a one-pixel placeholder between them, and
 * paints a separator across the page's full width at that placeholder's height.
 */
#include "VivraAppUi/panel/PanelRootPage.h"

#include "VivraAppUi/window/Material.h"
#include "VivraAppUi/panel/PresetPicker.h"

#include "platform/Device.h"

#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

double PanelRootPage::dividerPadding(double dividerSpacing, int majorSystemVersion)
{
    // One more pixel from major version 17 on: a divider spacing of 12 gives 13 there and 12
    // before.
    return dividerSpacing + (majorSystemVersion >= 17 ? 1 : 0);
}

PanelRootPage::PanelRootPage(PanelViewModel* panelVM, ViewModel* vm, Spacing spacing, QWidget* parent)
    : QWidget(parent)
    , m_lock(new PresetPicker(PanelTarget::lockScreen, panelVM, vm, this))
    , m_home(new PresetPicker(PanelTarget::homeScreen, panelVM, vm, this))
    , m_vm(vm)
    , m_divider(new QWidget(this))
{
    // The rows' own padding, room for their focus outline, is part of the spacing around them.
    const int room = PresetPicker::kFocusPadding;
    auto* layout = new QVBoxLayout(this);
    // Each margin drops the pickers' focus padding, clamped at zero, so the visible gap matches
    // the given spacing: a top of 16 with a padding of 4 leaves 12.
    layout->setContentsMargins(0, std::max(0, int(spacing.top) - room), 0, std::max(0, int(spacing.bottom) - room));
    layout->setSpacing(0);
    const int padding = std::max(0, int(dividerPadding(spacing.divider, platform::Device::current().majorSystemVersion())) - room);
    const int inset = std::max(0, int(spacing.element) - room);
    auto* lockRow = new QHBoxLayout;
    lockRow->setContentsMargins(inset, 0, inset, 0);
    lockRow->addWidget(m_lock);
    layout->addLayout(lockRow);
    layout->addSpacing(padding);
    // The empty widget only reserves the line's place; paintEvent reads its y.
    m_divider->setFixedHeight(1);
    m_divider->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_divider);
    layout->addSpacing(padding);
    auto* homeRow = new QHBoxLayout;
    homeRow->setContentsMargins(inset, 0, inset, 0);
    homeRow->addWidget(m_home);
    layout->addLayout(homeRow);
    // The stretch keeps both rows at the top when the page is taller than its content.
    layout->addStretch(1);
    setTabOrder(m_lock, m_home);
}

void PanelRootPage::setViewModel(ViewModel* vm)
{
    m_vm = vm;
    m_lock->setViewModel(vm);
    m_home->setViewModel(vm);
    update();
}

void PanelRootPage::paintEvent(QPaintEvent*)
{
    // The divider spans the card, like a list's separator.
    QPainter painter(this);
    // With no view model, the light scheme's separator is drawn.
    const auto scheme = m_vm ? m_vm->colorScheme() : ViewModel::ColorScheme::light;
    painter.fillRect(QRect(0, m_divider->y(), width(), 1), Material::separator(scheme));
}
