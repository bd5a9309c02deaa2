/*
 * Holds the simulated device state and reports each change to the host registry, CallCenter,
 * PowerState and Application. Locking animates m_cover between 1 and 0 through a
 * QVariantAnimation. During the slide both screens are reported visible, and finishTransition
 * hides whichever one ends up covered. m_screenVisible mirrors the last reported lock-screen and
 * home-screen states, so setLocked and the screenOn toggle report only what changes.
 */
#include "SimulatedDevice.h"

#include "platform/Application.h"
#include "platform/CallCenter.h"
#include "platform/PowerState.h"

#include <array>
#include <utility>

using platform::HostPluginRegistry;
using platform::HostState;

namespace {

// toggleFromName and nameOf both search this table, so a Toggle missing from it has an empty name.
constexpr std::array<std::pair<SimulatedDevice::Toggle, const char*>, 7> kToggleNames{{
    {SimulatedDevice::Toggle::camera, "camera"},
    {SimulatedDevice::Toggle::emergencyCall, "emergencyCall"},
    {SimulatedDevice::Toggle::posterBoard, "posterBoard"},
    {SimulatedDevice::Toggle::callScreen, "callScreen"},
    {SimulatedDevice::Toggle::activeCall, "activeCall"},
    {SimulatedDevice::Toggle::screenOn, "screenOn"},
    {SimulatedDevice::Toggle::lowPowerMode, "lowPowerMode"},
}};

} // namespace

SimulatedDevice::SimulatedDevice(bool startLocked, QObject* parent)
    : QObject(parent)
    , m_locked(startLocked)
    , m_cover(startLocked ? 1.0 : 0.0)
{
    m_transition.setDuration(kTransitionMilliseconds);
    m_transition.setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step copies its value into m_cover and emits changed, so views follow the
    // slide.
    connect(&m_transition, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_cover = value.toDouble();
        emit changed();
    });
    connect(&m_transition, &QVariantAnimation::finished, this, &SimulatedDevice::finishTransition);
    // A power change can alter isLowPowerModeInEffect, so it is relayed as changed.
    connect(&platform::PowerState::processInfo(), &platform::PowerState::powerStateDidChange, this, &SimulatedDevice::changed);
}

void SimulatedDevice::setTransitionMilliseconds(int milliseconds)
{
    m_transition.setDuration(milliseconds);
}

void SimulatedDevice::start()
{
    report(HostState::screenOn, m_screenOn);
    report(HostState::lockScreen, m_locked);
    report(HostState::homeScreen, !m_locked);
}

// Visibility is recorded before forwarding, so setLocked and the screenOn toggle know what was
// last reported.
void SimulatedDevice::report(HostState state, bool active)
{
    if (state == HostState::lockScreen)
        m_screenVisible[0] = active;
    if (state == HostState::homeScreen)
        m_screenVisible[1] = active;
    HostPluginRegistry::instance().setState(state, active);
}

void SimulatedDevice::setLocked(bool locked)
{
    // Ignored only when the state is unchanged and no slide runs. During a slide, even a call with
    // the same value restarts it from the current cover.
    if (locked == m_locked && !isInTransition())
        return;
    m_locked = locked;
    if (!locked)
        closeLockScreenOverlays();
    const bool wasRunning = isInTransition();
    m_transition.stop();
    // The transition state is reported once per slide and not again when a running slide is turned
    // round.
    if (!wasRunning)
        report(HostState::lockScreenTransition, true);
    // Both screens show while the lock screen slides.
    if (!m_screenVisible[0])
        report(HostState::lockScreen, true);
    if (!m_screenVisible[1])
        report(HostState::homeScreen, true);
    // Starts from the current cover, so reversing at 0.4 slides from 0.4 back to 1.0 over the full
    // duration.
    m_transition.setStartValue(m_cover);
    m_transition.setEndValue(locked ? 1.0 : 0.0);
    m_transition.start();
    emit changed();
}

void SimulatedDevice::finishTransition()
{
    // Snaps to the exact end value, then reports the covered screen hidden.
    m_cover = m_locked ? 1.0 : 0.0;
    if (m_locked)
        report(HostState::homeScreen, false);
    else
        report(HostState::lockScreen, false);
    report(HostState::lockScreenTransition, false);
    emit changed();
}

void SimulatedDevice::closeLockScreenOverlays()
{
    for (Toggle overlay : {Toggle::camera, Toggle::emergencyCall, Toggle::posterBoard})
        if (isOn(overlay))
            set(overlay, false);
}

bool SimulatedDevice::set(Toggle toggle, bool on)
{
    switch (toggle) {
    case Toggle::camera:
    case Toggle::emergencyCall:
    case Toggle::posterBoard:
        // Overlays are taken only while locked and still. A refusal returns false without emitting
        // changed.
        if (on && (!m_locked || isInTransition()))
            return false;
        if (on) // one lock-screen overlay at a time, as on the device
            for (Toggle other : {Toggle::camera, Toggle::emergencyCall, Toggle::posterBoard})
                if (other != toggle && isOn(other))
                    set(other, false);
        if (toggle == Toggle::camera) {
            m_camera = on;
            report(HostState::lockScreenCamera, on);
        } else if (toggle == Toggle::emergencyCall) {
            m_emergencyCall = on;
            report(HostState::lockScreenEmergencyCall, on);
        } else {
            m_posterBoard = on;
            report(HostState::posterBoard, on);
        }
        break;
    case Toggle::callScreen:
        m_callScreen = on;
        report(HostState::callScreen, on);
        break;
    case Toggle::activeCall:
        m_activeCall = on;
        // An active call is reported as a call count of 0 or 1 rather than through the registry.
        platform::CallCenter::sharedInstance().setAudioCallCount(on ? 1 : 0);
        break;
    case Toggle::screenOn:
        if (!on) {
            // The side button locks at once, without the slide.
            closeLockScreenOverlays();
            const bool wasTransition = isInTransition();
            // stop() does not emit finished, so finishTransition does not run, and the states it
            // would report are set here directly.
            m_transition.stop();
            m_locked = true;
            m_cover = 1.0;
            if (!m_screenVisible[0])
                report(HostState::lockScreen, true);
            if (m_screenVisible[1])
                report(HostState::homeScreen, false);
            if (wasTransition)
                report(HostState::lockScreenTransition, false);
        }
        m_screenOn = on;
        // A dark display sends no refresh: the frame clock stops as it does for a background
        // application, and starts again with the display.
        platform::Application::instance().setState(on ? platform::Application::State::active : platform::Application::State::background);
        report(HostState::screenOn, on);
        break;
    case Toggle::lowPowerMode:
        m_lowPowerMode = on;
        platform::PowerState::processInfo().setSimulatedLowPowerMode(on);
        break;
    }
    emit changed();
    return true;
}

bool SimulatedDevice::isOn(Toggle toggle) const
{
    switch (toggle) {
    case Toggle::camera: return m_camera;
    case Toggle::emergencyCall: return m_emergencyCall;
    case Toggle::posterBoard: return m_posterBoard;
    case Toggle::callScreen: return m_callScreen;
    case Toggle::activeCall: return m_activeCall;
    case Toggle::screenOn: return m_screenOn;
    case Toggle::lowPowerMode: return m_lowPowerMode;
    }
    return false;
}

bool SimulatedDevice::isLowPowerModeInEffect() const
{
    // Reads PowerState rather than m_lowPowerMode, so it can be on while the simulated switch is
    // off.
    return platform::PowerState::processInfo().isLowPowerModeEnabled();
}

void SimulatedDevice::setAppearance(platform::Appearance appearance)
{
    m_appearance = appearance;
    HostPluginRegistry::instance().setAppearance(appearance);
    emit changed();
}

bool SimulatedDevice::toggleFromName(const QString& name, Toggle* toggle)
{
    // Names are matched exactly and case-sensitively. When none matches, *toggle is left
    // untouched.
    for (const auto& [value, text] : kToggleNames) {
        if (name == QLatin1String(text)) {
            *toggle = value;
            return true;
        }
    }
    return false;
}

QString SimulatedDevice::nameOf(Toggle toggle)
{
    for (const auto& [value, text] : kToggleNames)
        if (value == toggle)
            return QString::fromLatin1(text);
    return {};
}
