/*
 * Shows the animated gradient preview behind the window content and keeps its inputs in step with
 * the view model. The gradient reads its inputs through a read-only binding on this view's state:
 * the colours, the displayed speed and duration, and the model's tuning. refresh applies the
 * model's opacity and asks the gradient to read the inputs again. Speed and duration are held
 * apart from the model, so a snapshot save can freeze the motion and restore it afterwards. The
 * gradient's inner view is also registered as the shared backdrop source.
 */
#include "VivraAppUi/window/BackgroundView.h"

#include "VivraAppUi/window/BackdropSource.h"
#include "VivraAppUi/window/WidgetSnapshotWindow.h"

#include "VivraApp/PanelViewModel.h"

#include "Glowmesh/AnimatedMulticolorGradientView.h"
#include "Glowmesh/VivraView.h"

#include <cmath>
#include <memory>

BackgroundView::BackgroundView(PanelViewModel* panelVM, ViewModel* vm, bool isPad, QWidget* parent)
    : QWidget(parent)
    , m_panelVM(panelVM)
    , m_isPad(isPad)
    , m_gradient(nullptr)
{
    // Mouse events go to whatever lies under this view.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_gradient = new VivraView(platform::Binding<AnimatedGradientInputs>::readOnly([this] {
                                   // The lambda is run by the gradient, not here, and reads m_vm
                                   // each time, so it follows model swaps.
                                   AnimatedGradientInputs inputs;
                                   inputs.colors = previewColors();
                                   inputs.speed = m_displaySpeed;
                                   inputs.transitionSpeed = m_displayDuration;
                                   if (m_vm) {
                                       inputs.bias = m_vm->bias();
                                       inputs.noise = m_vm->noise();
                                       inputs.frameLimit = m_vm->frameLimit();
                                       inputs.renderScale = m_vm->renderScale();
                                   }
                                   // Never paused and always repeating; a snapshot stops the
                                   // motion only through a speed of 0.
                                   inputs.pauseRender = false;
                                   inputs.repeats = true;
                                   return inputs;
                               }),
                               this);
    // The most recently constructed BackgroundView becomes the backdrop source.
    BackdropSource::shared().setSource(m_gradient->gradientView());
    connect(m_panelVM, &PanelViewModel::isInLockPresetPanelChanged, this, &BackgroundView::refresh);
    setViewModel(vm);
    // Set again after setViewModel, which skips them while the model is saving a snapshot.
    if (vm) {
        m_displaySpeed = vm->speed();
        m_displayDuration = vm->duration();
    }
    refresh();
}

BackgroundView::~BackgroundView()
{
    // The gradient reads this view's state; it goes first.
    if (BackdropSource::shared().source() == m_gradient->gradientView())
        BackdropSource::shared().setSource(nullptr);
    // Deleted explicitly, before the members its binding lambda reads are destroyed.
    delete m_gradient;
}

void BackgroundView::setViewModel(ViewModel* vm)
{
    for (const auto& connection : std::as_const(m_vmConnections))
        disconnect(connection);
    m_vmConnections.clear();
    m_vm = vm;
    if (!vm)
        return;
    // The model's snapshots are taken from the gradient widget.
    vm->setSnapshotWindow(std::make_unique<WidgetSnapshotWindow>(m_gradient));
    m_vmConnections << connect(vm, &ViewModel::speedChanged, this, [this] {
        m_displaySpeed = m_vm->speed();
        refresh();
    });
    m_vmConnections << connect(vm, &ViewModel::durationChanged, this, [this] {
        m_displayDuration = m_vm->duration();
        refresh();
    });
    m_vmConnections << connect(vm, &ViewModel::isSavingSnapshotChanged, this, &BackgroundView::savingSnapshotChanged);
    m_vmConnections << connect(vm, &ViewModel::isControlPanelVisibleChanged, this, &BackgroundView::refresh);
    for (auto changed : {&ViewModel::homeDisplayColorsChanged, &ViewModel::lockDisplayColorsChanged,
                         &ViewModel::biasChanged, &ViewModel::noiseChanged, &ViewModel::frameLimitChanged, &ViewModel::renderScaleChanged,
                         &ViewModel::opacityChanged})
        m_vmConnections << connect(vm, changed, this, &BackgroundView::refresh);
    // The view states follow the new model's values, as the change actions would bring them.
    if (!vm->isSavingSnapshot()) {
        // While the new model is saving, the frozen snapshot values are kept.
        m_displaySpeed = vm->speed();
        m_displayDuration = vm->duration();
    }
    refresh();
}

ViewModel::ColorList BackgroundView::previewColors() const
{
    if (!m_vm)
        return {};
    // Panel colours here, where SwitcherView uses display colours.
    return m_panelVM->isInLockPresetPanel() ? m_vm->lockPanelColors() : m_vm->homePanelColors();
}

void BackgroundView::savingSnapshotChanged(bool saving)
{
    if (saving) {
        // Motion stops at speed 0 for the snapshot, and colour transitions use
        // kSnapshotTransitionSpeed.
        m_displaySpeed = 0;
        m_displayDuration = kSnapshotTransitionSpeed;
    } else if (m_vm) {
        m_displaySpeed = m_vm->speed();
        m_displayDuration = m_vm->duration();
    }
    refresh();
}

void BackgroundView::refresh()
{
    // Opacity is clamped to 0–1 before it reaches the gradient, so 1.3 becomes 1.
    if (m_vm)
        m_gradient->gradientView()->setAlpha(std::clamp(m_vm->opacity(), 0.0, 1.0));
    m_gradient->refresh();
}

void BackgroundView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each time the view is shown, speed and duration are reset from the model, unless a snapshot
    // is in progress.
    if (m_vm && !m_vm->isSavingSnapshot()) {
        m_displaySpeed = m_vm->speed();
        m_displayDuration = m_vm->duration();
        refresh();
    }
}

QRect BackgroundView::padFrame(const QSize& offered)
{
    // The side is the diagonal of the offered size: 300×400 gives 500, centred at (-100, -50). A
    // centred square of that side covers the offered rectangle at any rotation about its centre.
    const int d = int(std::lround(std::sqrt(double(offered.width()) * offered.width() + double(offered.height()) * offered.height())));
    return QRect((offered.width() - d) / 2, (offered.height() - d) / 2, d, d);
}

void BackgroundView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Pads get the oversized square; other devices fill the view exactly.
    m_gradient->setGeometry(m_isPad ? padFrame(size()) : rect());
}
