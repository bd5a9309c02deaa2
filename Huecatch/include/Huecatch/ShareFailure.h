#pragma once

#include "Huecatch/SaveError.h"

#include <QString>

#include <optional>

namespace Huecatch {

// The error a share request is cancelled with: one of ours, or the attachment's own error passed
// on unchanged (a file that cannot be read or decoded says why).
class ShareFailure {
public:
    ShareFailure(SaveError error)
        : m_saveError(error)
    {
    }
    static ShareFailure fromProvider(const QString& text)
    {
        ShareFailure failure(SaveError::invalidItem);
        failure.m_saveError.reset();
        failure.m_providerText = text;
        return failure;
    }

    const std::optional<SaveError>& saveError() const { return m_saveError; }
    QString text() const { return m_saveError ? localizedDescription(*m_saveError) : m_providerText; }

    friend bool operator==(const ShareFailure&, const ShareFailure&) = default;

private:
    std::optional<SaveError> m_saveError;
    QString m_providerText;
};

} // namespace Huecatch
