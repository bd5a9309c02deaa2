#pragma once

#include <QImage>
#include <QString>
#include <QUrl>

class QMimeData;

namespace Huecatch {

// One shared thing: a link, an image file, or an image handed over as pixels (dropped or pasted).
// What conforms to which type follows what a share sheet would hand over.
class ShareAttachment {
public:
    enum class Kind { link, imageFile, imageData, other };

    // A command-line argument: a "file:" URL or a path is an image file; any other text with a
    // scheme is a link.
    static ShareAttachment fromArgument(const QString& argument);
    // A drop or paste: an image, then the first URL, then text that is a link. Else other.
    static ShareAttachment fromMimeData(const QMimeData* data);

    Kind kind() const { return m_kind; }
    bool conformsToUrl() const { return m_kind == Kind::link; }
    bool conformsToImage() const { return m_kind == Kind::imageFile || m_kind == Kind::imageData; }

    const QUrl& link() const { return m_link; }
    const QString& filePath() const { return m_filePath; }
    const QImage& image() const { return m_image; }

private:
    Kind m_kind = Kind::other;
    QUrl m_link;
    QString m_filePath;
    QImage m_image;
};

} // namespace Huecatch
