#include "platform/HeldLogMessages.h"

#include <QMessageLogContext>
#include <QString>

#include <mutex>
#include <string>
#include <vector>

namespace platform {
namespace {

// A message kept with copies of its context's texts, which are the caller's only while it logs.
struct KeptMessage {
    QtMsgType type;
    std::string file;
    std::string function;
    std::string category;
    int line;
    int version;
    QString text;
};

struct Held {
    std::mutex mutex; // guards every field
    QtMessageHandler next = nullptr;
    bool holding = false;
    std::vector<KeptMessage> messages;
};

Held& held()
{
    static Held* state = new Held; // messages may come while static objects are destroyed
    return *state;
}

void pass(QtMessageHandler next, const KeptMessage& kept)
{
    const auto text = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
    QMessageLogContext context(text(kept.file), kept.line, text(kept.function), text(kept.category));
    context.version = kept.version;
    next(kept.type, context, kept.text);
}

// Called with the mutex held: the messages kept so far, passed on.
void passKept(Held& state)
{
    for (const KeptMessage& kept : state.messages)
        pass(state.next, kept);
    state.messages.clear();
}

void holdingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    Held& state = held();
    std::unique_lock lock(state.mutex);
    if (state.holding && type != QtFatalMsg) {
        const auto copy = [](const char* s) { return std::string(s ? s : ""); };
        state.messages.push_back({type, copy(context.file), copy(context.function), copy(context.category),
                                  context.line, context.version, message});
        return;
    }
    passKept(state);
    const QtMessageHandler next = state.next;
    lock.unlock();
    next(type, context, message);
}

} // namespace

HeldLogMessages::HeldLogMessages()
{
    Held& state = held();
    const std::lock_guard lock(state.mutex);
    state.holding = true;
    state.next = qInstallMessageHandler(holdingHandler);
    m_previous = state.next;
    m_holding = true;
}

HeldLogMessages::~HeldLogMessages()
{
    writeHeld();
    Held& state = held();
    qInstallMessageHandler(m_previous);
    const std::lock_guard lock(state.mutex);
    passKept(state); // any that came between the two
}

void HeldLogMessages::writeHeld()
{
    if (!m_holding)
        return;
    m_holding = false;
    Held& state = held();
    const std::lock_guard lock(state.mutex);
    state.holding = false;
    passKept(state);
}

} // namespace platform
