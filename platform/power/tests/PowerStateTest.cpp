#include "platform/PowerState.h"
#include "platform/testing/TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <gtest/gtest.h>

#include <string>

using platform::PowerState;
using platform::testing::waitUntil;

namespace {

// Answers every call on the test's own connection: a call there is handled after whatever its
// sender sent before it.
struct RoundTripEnd : QDBusVirtualObject {
    static constexpr const char* kPath = "/xy/halcyra/test/RoundTrip";

    RoundTripEnd() { QDBusConnection::sessionBus().registerVirtualObject(QString::fromLatin1(kPath), this); }
    ~RoundTripEnd() override { QDBusConnection::sessionBus().unregisterObject(QString::fromLatin1(kPath)); }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        connection.send(message.createReply());
        return true;
    }
};

// A power-profiles service on its own connection to the test's session bus, with its name
// registered or not.
class FakePowerProfiles {
public:
    FakePowerProfiles(const QString& service, const QString& path, const QString& interface, QString profile, bool registered = true)
        : m_connectionName(QStringLiteral("fake-") + service)
        , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName))
        , m_service(service)
        , m_path(path)
        , m_interface(interface)
        , m_profile(std::move(profile))
    {
        // The interface name differs per case, so the property is served by a virtual object
        // that answers Get.
        m_bus.registerVirtualObject(path, &m_object);
        m_object.owner = this;
        if (registered)
            registerName();
    }
    ~FakePowerProfiles() { QDBusConnection::disconnectFromBus(m_connectionName); }

    void registerName() { m_bus.registerService(m_service); }
    void unregisterName() { m_bus.unregisterService(m_service); }

    void setProfile(const QString& profile)
    {
        m_profile = profile;
        QDBusMessage changed = QDBusMessage::createSignal(m_path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("PropertiesChanged"));
        changed << m_interface << QVariantMap{{QStringLiteral("ActiveProfile"), profile}} << QStringList();
        m_bus.send(changed);
    }

    // Returns once the test's connection has handled everything this service sent so far, and the
    // answer to any property read that set off: a call from here to the test arrives behind what
    // was sent before it, and a second one behind the answers to the reads the first let through.
    bool roundTrip()
    {
        for (int i = 0; i < 2; ++i) {
            const QDBusPendingCall call = m_bus.asyncCall(QDBusMessage::createMethodCall(
                QDBusConnection::sessionBus().baseService(), QString::fromLatin1(RoundTripEnd::kPath),
                QStringLiteral("xy.halcyra.test.RoundTrip"), QStringLiteral("Ping")));
            if (!waitUntil([&] { return call.isFinished(); }) || call.isError())
                return false;
        }
        return true;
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

    QString m_connectionName;
    QDBusConnection m_bus;
    QString m_service;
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

TEST_P(DesktopPowerProfile, FollowsTheServiceWhenItComesAndGoes)
{
    const ServiceCase c = GetParam();
    RoundTripEnd roundTripEnd;
    FakePowerProfiles fake(QString::fromLatin1(c.service), QString::fromLatin1(c.path), QString::fromLatin1(c.service),
                           QStringLiteral("power-saver"), false);
    PowerState& power = PowerState::processInfo();
    power.followDesktopPowerProfile(QDBusConnection::sessionBus());
    ASSERT_EQ(power.followedDesktopService(), QString()) << "nothing registered yet, so nothing to read";
    ASSERT_FALSE(power.isLowPowerModeEnabled());

    // Started after the stand-in: read when it registers, then followed.
    fake.registerName();
    ASSERT_TRUE(waitUntil([&] { return power.isLowPowerModeEnabled(); }));
    EXPECT_EQ(power.followedDesktopService(), QString::fromLatin1(c.service));
    fake.setProfile(QStringLiteral("balanced"));
    ASSERT_TRUE(waitUntil([&] { return !power.isLowPowerModeEnabled(); }));
    fake.setProfile(QStringLiteral("power-saver"));
    ASSERT_TRUE(waitUntil([&] { return power.isLowPowerModeEnabled(); }));

    // Gone while in "power-saver": the desktop no longer asks for it, and what the old owner
    // still sends is not listened to.
    fake.unregisterName();
    ASSERT_TRUE(waitUntil([&] { return !power.isLowPowerModeEnabled() && power.followedDesktopService().isEmpty(); }));
    fake.setProfile(QStringLiteral("power-saver"));
    ASSERT_TRUE(fake.roundTrip());
    EXPECT_FALSE(power.isLowPowerModeEnabled());

    // Back again: followed again. The simulated switch outlives the service.
    fake.registerName();
    ASSERT_TRUE(waitUntil([&] { return power.isLowPowerModeEnabled(); }));
    power.setSimulatedLowPowerMode(true);
    fake.unregisterName();
    ASSERT_TRUE(waitUntil([&] { return power.followedDesktopService().isEmpty(); }));
    EXPECT_TRUE(power.isLowPowerModeEnabled());
    power.setSimulatedLowPowerMode(false);
    EXPECT_FALSE(power.isLowPowerModeEnabled());
}

INSTANTIATE_TEST_SUITE_P(BothNames, DesktopPowerProfile,
                         ::testing::Values(ServiceCase{"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles"},
                                           ServiceCase{"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles"}),
                         [](const ::testing::TestParamInfo<ServiceCase>& info) {
                             return info.param.service[0] == 'o' ? std::string("UPower") : std::string("Hadess");
                         });

TEST(DesktopPowerProfileBothNames, WhenOneNameGoesTheOtherIsFollowed)
{
    FakePowerProfiles newer(QStringLiteral("org.freedesktop.UPower.PowerProfiles"), QStringLiteral("/org/freedesktop/UPower/PowerProfiles"),
                            QStringLiteral("org.freedesktop.UPower.PowerProfiles"), QStringLiteral("balanced"));
    FakePowerProfiles older(QStringLiteral("net.hadess.PowerProfiles"), QStringLiteral("/net/hadess/PowerProfiles"),
                            QStringLiteral("net.hadess.PowerProfiles"), QStringLiteral("power-saver"));
    PowerState& power = PowerState::processInfo();
    power.followDesktopPowerProfile(QDBusConnection::sessionBus());
    // The newer name is the one followed.
    newer.setProfile(QStringLiteral("power-saver"));
    ASSERT_TRUE(waitUntil([&] { return power.isLowPowerModeEnabled(); }));
    newer.setProfile(QStringLiteral("balanced"));
    ASSERT_TRUE(waitUntil([&] { return !power.isLowPowerModeEnabled(); }));

    newer.unregisterName();
    ASSERT_TRUE(waitUntil([&] { return power.isLowPowerModeEnabled(); }));
    older.unregisterName();
    ASSERT_TRUE(waitUntil([&] { return !power.isLowPowerModeEnabled(); }));
}

TEST(DesktopPowerProfileAbsent, NoServiceLeavesTheSimulatedStateAlone)
{
    PowerState& power = PowerState::processInfo();
    power.followDesktopPowerProfile(QDBusConnection::sessionBus());
    EXPECT_EQ(power.followedDesktopService(), QString());
    EXPECT_FALSE(power.isLowPowerModeEnabled());
}

} // namespace
