#pragma once

#include "platform/DesktopOpener.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QDBusMessage;

namespace Huecatch {

// Hands a create-preset link to the desktop's opener and learns from the settings application
// itself whether the preset was saved: the opener's status says at most that a handler ran (some
// openers return before it has), and a handler left running in the foreground would hold it for
// the handler's whole life. The link's request is answered over the session bus
// (CreatePresetAnswer); without a bus or a request, the opener's status is all there is.
// Main thread only.
class PresetLinkDelivery : public QObject {
    Q_OBJECT
public:
    // Called once: empty when the settings application saved the preset, else why not.
    using Done = std::function<void(const QString& failure)>;

    // How long the opener and the answer are waited for, together.
    static constexpr std::chrono::milliseconds kAnswerTimeout = std::chrono::seconds(30);
    // How long an answer may still come after the opener failed: its handler may have answered
    // just before it ended.
    static constexpr std::chrono::milliseconds kAnswerGrace = std::chrono::seconds(2);

    explicit PresetLinkDelivery(QObject* parent = nullptr);
    ~PresetLinkDelivery() override;

    void setAnswerTimeout(std::chrono::milliseconds timeout) { m_timeout.setInterval(timeout); }

    // One link per object.
    void deliver(const QUrl& link, Done done);

private slots:
    void onAnswer(const QString& request, const QString& failure, const QDBusMessage& message);

private:
    void openerEnded(const QString& failure);
    void timedOut();
    void finish(const QString& failure);
    bool listen();
    void stopListening();

    platform::DesktopOpener m_opener;
    QString m_request;
    Done m_done;
    QTimer m_timeout;
    QTimer m_grace;
    bool m_listening = false;
    bool m_openerEnded = false;
    std::optional<QString> m_openerFailure;
    // What the settings application said, while the opener is still ending.
    std::optional<QString> m_answer;
};

} // namespace Huecatch
