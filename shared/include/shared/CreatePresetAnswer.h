#pragma once

#include <QString>
#include <QUrl>

// How the settings application answers a create-preset link that carries a request token (the
// query item kRequestItem, letters and digits): its application object on the session bus
// (VivraBusName) sends the signal kSignal(request, failure), failure empty once the preset is
// saved, else why it was not. The share target adds the token and waits for the answer; a link
// without one, as other senders make it, is handled all the same and answered by nobody.
namespace CreatePresetAnswer {

inline constexpr const char* kRequestItem = "request";
inline constexpr const char* kSignal = "CreatePresetAnswered";
// A token longer than this, or with other characters, is no request.
inline constexpr qsizetype kMaxRequestLength = 64;

// A new token. Callable from any thread.
QString newRequest();
// The token link carries, empty when it carries none. Callable from any thread.
QString requestOf(const QUrl& link);

} // namespace CreatePresetAnswer
