/*
 * Shared panel model. Panel requests pass through a throttled subject to routePanelRequest, which
 * switches between root and the requested panel. applyPanelType then sets four published flags
 * from the panel's kind and target. A process cache reset cancels any pending request and clears
 * the state.
 */
#include "VivraApp/PanelViewModel.h"

#include "platform/ProcessCached.h"

PanelViewModel& PanelViewModel::shared()
{
    static PanelViewModel* const instance = [] {
        auto* created = new PanelViewModel; // kept for the life of the process
        platform::registerProcessCacheReset([created] { created->startAfresh(); });
        return created;
    }();
    return *instance;
}

void PanelViewModel::startAfresh()
{
    // Cancelling first keeps a request still waiting in the throttle from landing on the freshly
    // cleared state.
    m_panelTypeSubject.cancel();
    m_state = State{};
}

PanelViewModel::PanelViewModel(std::unique_ptr<platform::ThrottleTimer> timer, QObject* parent)
    : QObject(parent)
    // The throttle is a member, so it never delivers to a model that is gone.
    , m_panelTypeSubject(kThrottleInterval, [this](const PanelType& request) { routePanelRequest(request); }, std::move(timer))
{
}

PanelViewModel::~PanelViewModel() = default;

// Each generated setter stores the value and emits its changed signal every time, even when the
// value did not change.
#define VIVRA_PUBLISHED_SETTER(Name, member)          \
    void PanelViewModel::set##Name(bool value)        \
    {                                                 \
        m_state.member = value;                       \
        emit member##Changed(value);                  \
    }

VIVRA_PUBLISHED_SETTER(IsInRootPanel, isInRootPanel)
VIVRA_PUBLISHED_SETTER(IsInHomePresetPanel, isInHomePresetPanel)
VIVRA_PUBLISHED_SETTER(IsInLockPresetPanel, isInLockPresetPanel)
VIVRA_PUBLISHED_SETTER(IsInMorePanel, isInMorePanel)
VIVRA_PUBLISHED_SETTER(IsRespringSuggested, isRespringSuggested)

#undef VIVRA_PUBLISHED_SETTER

void PanelViewModel::routePanelRequest(const PanelType& request)
{
    // From root, the request is shown; from any other panel, every request returns to root.
    // Sending the same preset request twice therefore opens the panel and then closes it.
    m_state.panelType = m_state.panelType == PanelType::root() ? request : PanelType::root();
    applyPanelType();
}

void PanelViewModel::applyPanelType()
{
    const PanelType::Kind kind = m_state.panelType.kind();
    const bool isPreset = kind == PanelType::Kind::preset;
    // At most one of the four flags ends true; a preset with neither a home nor a lock target
    // leaves all four false.
    setIsInRootPanel(kind == PanelType::Kind::root);
    setIsInHomePresetPanel(isPreset && m_state.panelType.target() == PanelTarget::homeScreen);
    setIsInLockPresetPanel(isPreset && m_state.panelType.target() == PanelTarget::lockScreen);
    setIsInMorePanel(kind == PanelType::Kind::more);
}
