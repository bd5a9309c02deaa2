/*
 * A placeholder preset page for one screen: a centred label names the lock or home screen by its
 * target, and the page keeps at least the full panel height.
 */
#include "VivraAppUi/PresetPanelView.h"

#include "VivraAppUi/PanelMetrics.h"

#include <QLabel>
#include <QVBoxLayout>

PresetPanelView::PresetPanelView(PanelTarget target, ViewModel* vm, QWidget* parent)
    : QWidget(parent)
    , m_target(target)
    , m_vm(vm)
    , m_placeholder(new QLabel(target == PanelTarget::lockScreen ? tr("Lock Screen") : tr("Home Screen"), this))
{
    auto* layout = new QVBoxLayout(this);
    m_placeholder->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_placeholder);
    setMinimumHeight(int(panelHeight));
}

void PresetPanelView::setViewModel(ViewModel* vm)
{
    // Only stored; the label does not change with the model.
    m_vm = vm;
}
