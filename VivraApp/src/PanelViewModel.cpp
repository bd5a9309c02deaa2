#include "VivraApp/PanelViewModel.h"

PanelViewModel& PanelViewModel::shared()
{
    static PanelViewModel* instance = new PanelViewModel; // kept for the life of the process
    return *instance;
}

PanelViewModel::PanelViewModel(std::unique_ptr<platform::ThrottleTimer> timer, QObject* parent)
    : QObject(parent)
    // The throttle is a member, so it never delivers to a model that is gone.
    , m_panelTypeSubject(kThrottleInterval, [this](const PanelType& request) { routePanelRequest(request); }, std::move(timer))
{
}

PanelViewModel::~PanelViewModel() = default;

#define VIVRA_PUBLISHED_SETTER(Name, member)          \
    void PanelViewModel::set##Name(bool value)        \
    {                                                 \
        m_##member = value;                           \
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
    m_panelType = m_panelType == PanelType::root() ? request : PanelType::root();
    applyPanelType();
}

void PanelViewModel::applyPanelType()
{
    const PanelType::Kind kind = m_panelType.kind();
    const bool isPreset = kind == PanelType::Kind::preset;
    setIsInRootPanel(kind == PanelType::Kind::root);
    setIsInHomePresetPanel(isPreset && m_panelType.target() == PanelTarget::homeScreen);
    setIsInLockPresetPanel(isPreset && m_panelType.target() == PanelTarget::lockScreen);
    setIsInMorePanel(kind == PanelType::Kind::more);
}
