#pragma once

#include "platform/Notify.h"
#include "platform/testing/TestSupport.h"

#include <QUuid>

#include <string>

// Counts the posts of one name that reach this process on the main queue. flush() waits until
// every post made before it has been delivered: it posts a marker of its own and waits for it;
// the bus routes one sender's messages in order, so earlier posts arrive first.
class NotifyProbe {
public:
    explicit NotifyProbe(std::string name)
        : m_name(std::move(name))
        , m_markerName("test.marker." + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString())
    {
        m_token = platform::notify_register_dispatch(m_name, platform::NotifyQueue::main(), [this](int) { ++m_count; });
        m_markerToken = platform::notify_register_dispatch(m_markerName, platform::NotifyQueue::main(),
                                                           [this](int) { ++m_markers; });
    }
    ~NotifyProbe()
    {
        platform::notify_cancel(m_token);
        platform::notify_cancel(m_markerToken);
    }

    int count() const { return m_count; }

    bool flush()
    {
        const int expected = m_markers + 1;
        platform::notify_post(m_markerName);
        return platform::testing::waitUntil([&] { return m_markers >= expected; });
    }

private:
    std::string m_name;
    std::string m_markerName;
    int m_token = -1;
    int m_markerToken = -1;
    int m_count = 0;
    int m_markers = 0;
};
