#include "platform/PowerState.h"
#include "platform/testing/TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <gtest/gtest.h>

using platform::PowerState;
using platform::testing::waitUntil;

namespace {

// A power-profiles service on its own connection to the test's session bus.
class FakePowerProfiles {
public:
    FakePowerProfiles(const QString& service, const QString& path, const QString& interface, QString profile)
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-power-profiles")))
        , m_path(path)
        , m_interface(interface)
        , m_profile(std::move(profile))
    {
        // The interface name differs per case, so the property is served by a virtual object
        // that answers Get.
        m_bus.registerVirtualObject(path, &m_object);
        m_object.owner = this;
        m_bus.registerService(service);
    }
    ~FakePowerProfiles() { QDBusConnection::disconnectFromBus(QStringLiteral("fake-power-profiles")); }

    void setProfile(const QString& profile)
    {
        m_profile = profile;
        QDBusMessage changed = QDBusMessage::createSignal(m_path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("PropertiesChanged"));
        changed << m_interface << QVariantMap{{QStringLiteral("ActiveProfile"), profile}} << QStringList();
        m_bus.send(changed);
    }

private:
    struct Object : QDBusVirtualObject {
        FakePowerProfiles* owner = nullptr;
        QString introspect(const QString&) const override { return {}; }
        bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
        {
            if (message.member() != QLatin1String("Get") || message.arguments().value(0).toString() != owner->m_interface
                || message.arguments().value(1).toString() != QLatin1String("ActiveProfile"))
                return false;
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(owner->m_profile))));
            return true;
        }
    };

    QDBusConnection m_bus;
    QString m_path;
    QString m_interface;
    QString m_profile;
    Object m_object;
};

struct ServiceCase {
    const char* service;
    const char* path;
};

class DesktopPowerProfile : public ::testing::TestWithParam<ServiceCase> {};

TEST_P(DesktopPowerProfile, PowerSaverCountsAsLowPowerMode)
{
    const ServiceCase c = GetParam();
    FakePowerProfiles fake(QString::fromLatin1(c.service), QString::fromLatin1(c.path), QString::fromLatin1(c.service),
                           QStringLiteral("power-saver"));
    PowerState& power = PowerState::processInfo();
    int announcements = 0;
    QObject counting; // ends the connection with the case; the state object lives on
    QObject::connect(&power, &PowerState::powerStateDidChange, &counting, [&] { ++announcements; });
    ASSERT_FALSE(power.isLowPowerModeEnabled());

    power.followDesktopPowerProfile(QDBusConnection::sessionBus());
    ASSERT_TRUE(waitUntil([&] { return power.isLowPowerModeEnabled(); }));
    EXPECT_EQ(announcements, 1);

    fake.setProfile(QStringLiteral("balanced"));
    ASSERT_TRUE(waitUntil([&] { return !power.isLowPowerModeEnabled(); }));
    EXPECT_EQ(announcements, 2);

    // The simulated switch and the desktop's profile each turn it on.
    power.setSimulatedLowPowerMode(true);
    EXPECT_TRUE(power.isLowPowerModeEnabled());
    power.setSimulatedLowPowerMode(false);
    fake.setProfile(QStringLiteral("power-saver"));
    ASSERT_TRUE(waitUntil([&] { return power.isLowPowerModeEnabled(); }));
}

INSTANTIATE_TEST_SUITE_P(BothNames, DesktopPowerProfile,
                         ::testing::Values(ServiceCase{"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles"},
                                           ServiceCase{"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles"}));

TEST(DesktopPowerProfileAbsent, NoServiceLeavesTheSimulatedStateAlone)
{
    PowerState& power = PowerState::processInfo();
    power.followDesktopPowerProfile(QDBusConnection::sessionBus());
    platform::testing::spinEventLoop(std::chrono::milliseconds(50));
    EXPECT_FALSE(power.isLowPowerModeEnabled());
}

} // namespace
