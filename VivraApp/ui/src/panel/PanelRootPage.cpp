#include "VivraAppUi/panel/PanelRootPage.h"

#include "VivraAppUi/window/Material.h"
#include "VivraAppUi/panel/PresetPicker.h"

#include "platform/Device.h"

#include <QPainter>
#include <QVBoxLayout>

double PanelRootPage::dividerPadding(double dividerSpacing, int majorSystemVersion)
{
    return dividerSpacing + (majorSystemVersion >= 17 ? 1 : 0);
}

PanelRootPage::PanelRootPage(PanelViewModel* panelVM, ViewModel* vm, Spacing spacing, QWidget* parent)
    : QWidget(parent)
    , m_lock(new PresetPicker(PanelTarget::lockScreen, panelVM, vm, this))
    , m_home(new PresetPicker(PanelTarget::homeScreen, panelVM, vm, this))
    , m_vm(vm)
    , m_divider(new QWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, int(spacing.top), 0, int(spacing.bottom));
    layout->setSpacing(0);
    const int padding = int(dividerPadding(spacing.divider, platform::Device::current().majorSystemVersion()));
    auto* lockRow = new QHBoxLayout;
    lockRow->setContentsMargins(int(spacing.element), 0, int(spacing.element), 0);
    lockRow->addWidget(m_lock);
    layout->addLayout(lockRow);
    layout->addSpacing(padding);
    m_divider->setFixedHeight(1);
    m_divider->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_divider);
    layout->addSpacing(padding);
    auto* homeRow = new QHBoxLayout;
    homeRow->setContentsMargins(int(spacing.element), 0, int(spacing.element), 0);
    homeRow->addWidget(m_home);
    layout->addLayout(homeRow);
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
    const auto scheme = m_vm ? m_vm->colorScheme() : ViewModel::ColorScheme::light;
    painter.fillRect(QRect(0, m_divider->y(), width(), 1), Material::separator(scheme));
}
