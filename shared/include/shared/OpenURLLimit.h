#pragma once

#include <QUrl>

// The longest link the settings application opens, and how a link is measured against it: the
// share target checks its link by the same rule before it opens one, so that a link it reports as
// sent is never one the application throws away.

// No palette needs more, and the query is kept in memory several times over while it is read.
inline constexpr qsizetype kMaxOpenURLLength = 4096;

// The link's length as the application sees it: its fully encoded form. Callable from any thread.
inline qsizetype openURLLength(const QUrl& url)
{
    return url.toEncoded().size();
}
