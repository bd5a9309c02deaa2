#pragma once

#include <QString>
#include <QUrl>

// How the settings application answers a create-preset link that carries a request token (the
// query item kRequestItem, letters and digits): its application object on the session bus sends
// the signal kSignal(request, failure), failure empty once the preset is saved, else why it was
// not. The share target adds the token and waits for the answer; a link without one, as other
// senders make it, is handled all the same and answered by nobody.
class CreatePresetAnswer {
public:
    CreatePresetAnswer() = delete;

    static constexpr const char* kRequestItem = "request";
    static constexpr const char* kServiceName = "xy.halcyra.Vivra";
    static constexpr const char* kObjectPath = "/xy/halcyra/Vivra";
    static constexpr const char* kInterface = "xy.halcyra.Vivra.Application";
    static constexpr const char* kSignal = "CreatePresetAnswered";
    // A token longer than this, or with other characters, is no request.
    static constexpr qsizetype kMaxRequestLength = 64;

    // A new token. Callable from any thread.
    static QString newRequest();
    // The token link carries, empty when it carries none. Callable from any thread.
    static QString requestOf(const QUrl& link);
};
