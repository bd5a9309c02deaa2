#pragma once

#include "VivraApp/PanelType.h"

#include "platform/Throttle.h"

#include <QObject>

#include <chrono>
#include <memory>

// Which page of the control panel is open. Page requests (taps in the panel, links) go through
// panelTypeSubject, throttled so that at most one is routed every 675 ms. Main thread only.
class PanelViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isInRootPanel READ isInRootPanel WRITE setIsInRootPanel NOTIFY isInRootPanelChanged)
    Q_PROPERTY(bool isInHomePresetPanel READ isInHomePresetPanel WRITE setIsInHomePresetPanel NOTIFY isInHomePresetPanelChanged)
    Q_PROPERTY(bool isInLockPresetPanel READ isInLockPresetPanel WRITE setIsInLockPresetPanel NOTIFY isInLockPresetPanelChanged)
    Q_PROPERTY(bool isInMorePanel READ isInMorePanel WRITE setIsInMorePanel NOTIFY isInMorePanelChanged)
    Q_PROPERTY(bool isRespringSuggested READ isRespringSuggested WRITE setIsRespringSuggested NOTIFY isRespringSuggestedChanged)

public:
    static constexpr std::chrono::milliseconds kThrottleInterval{675};

    // The process's instance, created on first use and kept for the life of the process.
    static PanelViewModel& shared();

    // timer ends the throttle's intervals (tests hand in one they end themselves).
    explicit PanelViewModel(std::unique_ptr<platform::ThrottleTimer> timer = std::make_unique<platform::EventLoopThrottleTimer>(),
                            QObject* parent = nullptr);
    ~PanelViewModel() override;

    bool isInRootPanel() const { return m_state.isInRootPanel; }
    bool isInHomePresetPanel() const { return m_state.isInHomePresetPanel; }
    bool isInLockPresetPanel() const { return m_state.isInLockPresetPanel; }
    bool isInMorePanel() const { return m_state.isInMorePanel; }
    bool isRespringSuggested() const { return m_state.isRespringSuggested; }
    void setIsInRootPanel(bool value);
    void setIsInHomePresetPanel(bool value);
    void setIsInLockPresetPanel(bool value);
    void setIsInMorePanel(bool value);
    void setIsRespringSuggested(bool value);

    PanelType panelType() const { return m_state.panelType; }

    // Where page requests are sent: panelTypeSubject().send(type).
    platform::Throttle<PanelType>& panelTypeSubject() { return m_panelTypeSubject; }

    // From the root page the request opens its page; from any other page it returns to the root.
    void routePanelRequest(const PanelType& request);
    // Sets the four page flags from panelType.
    void applyPanelType();

signals:
    void isInRootPanelChanged(bool value);
    void isInHomePresetPanelChanged(bool value);
    void isInLockPresetPanelChanged(bool value);
    void isInMorePanelChanged(bool value);
    void isRespringSuggestedChanged(bool value);

private:
    // Back to the values of a new instance, no request held (the shared one, between test cases).
    void startAfresh();

    // What a new instance starts with; startAfresh assigns a fresh one.
    struct State {
        bool isInRootPanel = true;
        bool isInHomePresetPanel = false;
        bool isInLockPresetPanel = false;
        bool isInMorePanel = false;
        bool isRespringSuggested = false;
        PanelType panelType = PanelType::root();
    };
    State m_state;
    platform::Throttle<PanelType> m_panelTypeSubject;
};
