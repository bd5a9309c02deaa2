/*
 * A placeholder settings page: a centred "Settings" label, kept at least the full panel height,
 * with the ViewModel and panel model only stored.
 */
#include "VivraAppUi/MorePanelView.h"

#include "VivraAppUi/PanelMetrics.h"

#include <QLabel>
#include <QVBoxLayout>

MorePanelView::MorePanelView(ViewModel* vm, PanelViewModel* panelVM, QWidget* parent)
    : QWidget(parent)
    , m_vm(vm)
    , m_panelVM(panelVM)
    , m_placeholder(new QLabel(tr("Settings"), this))
{
    auto* layout = new QVBoxLayout(this);
    m_placeholder->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_placeholder);
    setMinimumHeight(int(panelHeight));
}

void MorePanelView::setViewModel(ViewModel* vm)
{
    // Only stored; nothing on the page is refreshed from the new model.
    m_vm = vm;
}
