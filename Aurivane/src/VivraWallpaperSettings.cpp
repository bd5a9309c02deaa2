#include "Aurivane/VivraWallpaperSettings.h"

#include "shared/ARVUserDefaults.h"
#include "shared/DisplayMode.h"
#include "shared/PreferenceKeys.h"

#include <platform/CallCenter.h>
#include <platform/MainQueue.h>
#include <platform/Notify.h>
#include <platform/PowerState.h>
#include <platform/ProcessCached.h>

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

VivraWallpaperSettings& VivraWallpaperSettings::shared()
{
    // Nothing in here waits for the main thread: a worker that did, inside this once-only
    // initialisation, would hang a main thread that asks at the same moment.
    static VivraWallpaperSettings* const instance = [] {
        QThread* mainThread = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : QThread::currentThread();
        auto timer = std::make_unique<platform::EventLoopThrottleTimer>();
        timer->moveToThread(mainThread);
        auto* created = new VivraWallpaperSettings(std::move(timer));
        created->moveToThread(mainThread);
        platform::registerProcessCacheReset([created] { created->startAfresh(); });
        return created;
    }();
    return *instance;
}

// isPaused follows the decisions through the throttle on the main loop: the last decision of a
// turn passes once the loop turns, never inside a setter, so the flags the hook layer sets
// together give one decision and not a passing one that the renderer would act on.
VivraWallpaperSettings::VivraWallpaperSettings(std::unique_ptr<platform::ThrottleTimer> pauseTimer)
    : m_isPausedSubject(kPauseThrottleInterval, [this](const bool& paused) { setIsPaused(paused); }, std::move(pauseTimer))
{
    // Held weakly; the registration is kept for the life of the process.
    QPointer<VivraWallpaperSettings> weakSelf(this);
    platform::notify_register_dispatch(ARVUserDefaults::kReloadPrefsNotification, nullptr, platform::NotifyQueue::main(),
                                       [weakSelf](int) {
                                           if (weakSelf)
                                               weakSelf->preferencesChanged();
                                       });

    // The call centre and power stand-ins are main-thread objects, so they are first met there.
    // Built elsewhere, only the shared instance, which lives for the process.
    if (platform::isMainThread())
        followSystemState();
    else
        platform::mainAsync([this] { followSystemState(); });
}

void VivraWallpaperSettings::startAfresh()
{
    // As first built: nothing seen, nothing decided, and the calls and power read again.
    m_isPausedSubject.cancel();
    m_state = State{};
    callStatusChanged();
    lowPowerModeChanged();
}

void VivraWallpaperSettings::followSystemState()
{
    // The platform's notifications may come on any thread; the handlers only hop to the main queue.
    auto& calls = platform::CallCenter::sharedInstance();
    connect(&calls, &platform::CallCenter::callStatusChanged, this, &VivraWallpaperSettings::callStatusChanged, Qt::DirectConnection);
    connect(&calls, &platform::CallCenter::videoCallStatusChanged, this, &VivraWallpaperSettings::callStatusChanged,
            Qt::DirectConnection);
    connect(&platform::PowerState::processInfo(), &platform::PowerState::powerStateDidChange, this,
            &VivraWallpaperSettings::lowPowerModeChanged, Qt::DirectConnection);
    callStatusChanged();
    lowPowerModeChanged();
}

double VivraWallpaperSettings::displayMode() const
{
    return PreferenceKeys::displayMode.value();
}

bool VivraWallpaperSettings::isLowPowerModeAllowed() const
{
    return PreferenceKeys::isLowPowerModeAllowed.value();
}

bool VivraWallpaperSettings::shouldDisplayInLockScreen() const
{
    return DisplayMode::fromStoredValue(displayMode()).showsLockScreen();
}

bool VivraWallpaperSettings::shouldDisplayInHomeScreen() const
{
    return DisplayMode::fromStoredValue(displayMode()).showsHomeScreen();
}

#define VIVRA_FLAG_SETTER(Name, member)                 \
    void VivraWallpaperSettings::set##Name(bool value) \
    {                                                   \
        member = value;                                 \
        updateStatus();                                 \
    }

VIVRA_FLAG_SETTER(IsLockScreenVisible, m_state.isLockScreenVisible)
VIVRA_FLAG_SETTER(IsLockScreenCameraVisible, m_state.isLockScreenCameraVisible)
VIVRA_FLAG_SETTER(IsLockScreenEmergencyCallVisible, m_state.isLockScreenEmergencyCallVisible)
VIVRA_FLAG_SETTER(IsLockScreenInTransition, m_state.isLockScreenInTransition)
VIVRA_FLAG_SETTER(IsPosterBoardVisible, m_state.isPosterBoardVisible)
VIVRA_FLAG_SETTER(IsHomeScreenVisible, m_state.isHomeScreenVisible)
VIVRA_FLAG_SETTER(IsScreenOn, m_state.isScreenOn)
VIVRA_FLAG_SETTER(IsInCall, m_state.isInCall)
VIVRA_FLAG_SETTER(IsInCallServiceVisible, m_state.isInCallServiceVisible)
VIVRA_FLAG_SETTER(IsInLowPowerMode, m_state.isInLowPowerMode)

#undef VIVRA_FLAG_SETTER

void VivraWallpaperSettings::callStatusChanged()
{
    // The block keeps the object reachable only while it exists; the shared one always does.
    QPointer<VivraWallpaperSettings> self(this);
    platform::mainAsync([self] {
        if (self)
            self->setIsInCall(platform::CallCenter::sharedInstance().currentAudioAndVideoCallCount() != 0);
    });
}

void VivraWallpaperSettings::lowPowerModeChanged()
{
    QPointer<VivraWallpaperSettings> self(this);
    platform::mainAsync([self] {
        if (self)
            self->setIsInLowPowerMode(platform::PowerState::processInfo().isLowPowerModeEnabled());
    });
}

void VivraWallpaperSettings::preferencesChanged()
{
    ++m_state.shouldReloadDefaults;
    emit shouldReloadDefaultsChanged(m_state.shouldReloadDefaults);
    // A changed display mode or low-power permission takes effect at once.
    updateStatus();
}

void VivraWallpaperSettings::updateStatus()
{
    m_state.isInLockScreen = m_state.isLockScreenVisible && !m_state.isHomeScreenVisible;
    emit isInLockScreenChanged(m_state.isInLockScreen);
    m_isPausedSubject.send(!shouldEnableDynamicWallpaper());
}

bool VivraWallpaperSettings::shouldEnableDynamicWallpaper() const
{
    if (!m_state.isScreenOn || m_state.isInCall || m_state.isInCallServiceVisible || m_state.isLockScreenCameraVisible || m_state.isLockScreenEmergencyCallVisible)
        return false;
    if (m_state.isInLowPowerMode && !isLowPowerModeAllowed())
        return false;
    if (m_state.isPosterBoardVisible)
        return false;
    const bool inLockScreen = shouldDisplayInLockScreen();
    const bool inHomeScreen = shouldDisplayInHomeScreen();
    if (inLockScreen && !inHomeScreen && m_state.isLockScreenInTransition)
        return false;
    if (inLockScreen && m_state.isLockScreenVisible)
        return true;
    if (!inHomeScreen)
        return false;
    return m_state.isHomeScreenVisible;
}

void VivraWallpaperSettings::setIsPaused(bool value)
{
    m_state.isPaused = value;
    emit isPausedChanged(m_state.isPaused);
}
