#include "platform/Notify.h"

#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QLoggingCategory>
#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {
namespace {

Q_LOGGING_CATEGORY(lcNotify, "vivra.platform.notify")

struct Registration {
    int token = 0;
    std::string name;
    SerialQueue* serial = nullptr; // nullptr: the main queue
    std::shared_ptr<const NotifyHandler> handler;
    // Cleared by cancel, so a call already queued on the main queue is dropped.
    std::shared_ptr<std::atomic<bool>> live;
};

// Receives the bus signal on the main thread and fans each post out to the registrations of its
// name. One instance per process, created on first use and kept for the life of the process.
class NotifyCenter : public QObject {
    Q_OBJECT
public:
    static NotifyCenter& instance()
    {
        static NotifyCenter* center = [] {
            auto* created = new NotifyCenter; // never destroyed: handlers may post at exit
            s_created.store(created, std::memory_order_release);
            return created;
        }();
        return *center;
    }

    // Nothing when no post or registration has made the center yet.
    static NotifyCenter* existing() { return s_created.load(std::memory_order_acquire); }

    void settle()
    {
        if (m_onBus) {
            // Our signals are routed in order with the ping, so its answer comes after them.
            QDBusConnection bus = QDBusConnection::sessionBus();
            pingBus(bus);
        }
        // The bus deliveries, then the handler calls they queue on the main queue.
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    int post(const std::string& name)
    {
        if (name.empty())
            return kNotifyStatusInvalidName;
        if (!m_onBus) {
            deliver(name);
            return kNotifyStatusOk;
        }
        QDBusConnection bus = QDBusConnection::sessionBus();
        QDBusMessage signal = QDBusMessage::createSignal(kNotifyObjectPath, kNotifyInterface, kNotifyMember);
        signal << QString::fromStdString(name);
        if (!bus.send(signal))
            return kNotifyStatusFailed;
        // Messages of one connection are routed in order, so once the round trip is back the
        // signal has been routed and the poster may exit.
        pingBus(bus);
        return kNotifyStatusOk;
    }

    int add(const std::string& name, NotifyQueue queue, NotifyHandler handler, int* outToken)
    {
        if (name.empty() || !handler)
            return kNotifyStatusInvalidName;
        std::lock_guard guard(m_registrationsLock);
        Registration registration;
        registration.token = ++m_lastToken;
        registration.name = name;
        registration.serial = queue.serialQueue();
        registration.handler = std::make_shared<const NotifyHandler>(std::move(handler));
        registration.live = std::make_shared<std::atomic<bool>>(true);
        if (outToken)
            *outToken = registration.token;
        m_registrations.push_back(std::move(registration));
        return kNotifyStatusOk;
    }

    int cancel(int token)
    {
        std::lock_guard guard(m_registrationsLock);
        for (auto it = m_registrations.begin(); it != m_registrations.end(); ++it) {
            if (it->token == token) {
                it->live->store(false);
                m_registrations.erase(it);
                return kNotifyStatusOk;
            }
        }
        return kNotifyStatusInvalidToken;
    }

private slots:
    void onPosted(const QString& name) { deliver(name.toStdString()); }

private:
    NotifyCenter()
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (app && thread() != app->thread())
            moveToThread(app->thread());
        QDBusConnection bus = QDBusConnection::sessionBus();
        // The match rule is in place before the first registration returns, so a post made after
        // registering is never missed.
        m_onBus = bus.isConnected()
            && bus.connect(QString(), kNotifyObjectPath, kNotifyInterface, kNotifyMember, this,
                           SLOT(onPosted(QString)));
        // The match rule goes out without waiting for its answer; the bus handles one
        // connection's messages in order, so a round trip shows it has been installed.
        if (m_onBus)
            pingBus(bus);
        if (!m_onBus)
            qCWarning(lcNotify) << "no session bus; notifications stay inside this process";
    }

    static void pingBus(QDBusConnection& bus)
    {
        bus.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus.Peer", "Ping"));
    }

    void deliver(const std::string& name)
    {
        // Queued under the lock, so that once cancel returns nothing more reaches a serial queue
        // its owner may now destroy.
        std::lock_guard guard(m_registrationsLock);
        for (const Registration& registration : m_registrations) {
            if (registration.name != name)
                continue;
            auto call = [handler = registration.handler, live = registration.live, token = registration.token] {
                if (live->load())
                    (*handler)(token);
            };
            if (registration.serial)
                registration.serial->async(std::move(call));
            else
                mainAsync(std::move(call));
        }
    }

    static inline std::atomic<NotifyCenter*> s_created{nullptr};
    bool m_onBus = false;
    std::mutex m_registrationsLock; // guards m_registrations and m_lastToken
    std::vector<Registration> m_registrations;
    int m_lastToken = 0;
};

} // namespace

int notify_post(const std::string& name)
{
    return NotifyCenter::instance().post(name);
}

int notify_register_dispatch(const std::string& name, int* outToken, NotifyQueue queue, NotifyHandler handler)
{
    return NotifyCenter::instance().add(name, queue, std::move(handler), outToken);
}

int notify_register_dispatch(const std::string& name, NotifyQueue queue, NotifyHandler handler)
{
    int token = -1;
    if (notify_register_dispatch(name, &token, queue, std::move(handler)) != kNotifyStatusOk)
        return -1;
    return token;
}

int notify_cancel(int token)
{
    return NotifyCenter::instance().cancel(token);
}

void settleNotificationsForTesting()
{
    if (NotifyCenter* center = NotifyCenter::existing())
        center->settle();
}

} // namespace platform

#include "Notify.moc"
