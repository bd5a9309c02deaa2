/*
 * Makes and reads a request token carried in a link's query: a new token is the first 16 hex
 * digits of a random UUID. A received one is kept only if it is non-empty, ASCII alphanumeric and
 * no longer than kMaxRequestLength.
 */
#include "shared/CreatePresetAnswer.h"

#include <QUrlQuery>
#include <QUuid>

namespace CreatePresetAnswer {

QString newRequest()
{
    return QUuid::createUuid().toString(QUuid::Id128).left(16);
}

QString requestOf(const QUrl& link)
{
    const QString request = QUrlQuery(link).queryItemValue(QString::fromLatin1(kRequestItem), QUrl::FullyDecoded);
    if (request.isEmpty() || request.size() > kMaxRequestLength)
        return {};
    for (const QChar c : request) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return {};
    }
    return request;
}

} // namespace CreatePresetAnswer
