/*
 * Classifies what was shared, whether a command-line argument or dropped or pasted mime data, as a
 * link, an image file path, or in-memory image data, or leaves it as constructed when nothing
 * fits. fromMimeData prefers image data, then the first URL, which goes through the same rules as
 * an argument, then text that parses as a link.
 */
#include "Huecatch/ShareAttachment.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>

namespace Huecatch {
namespace {

bool isLink(const QUrl& url)
{
    // A one-character scheme is not enough for a link, so "c:pic.png" is not one, and a file: URL
    // is a local file, not a link.
    return url.isValid() && url.scheme().size() > 1 && !url.isLocalFile();
}

} // namespace

ShareAttachment ShareAttachment::fromArgument(const QString& argument)
{
    ShareAttachment attachment;
    const QUrl url(argument, QUrl::StrictMode);
    // A file whose name looks like a link ("a:b.png") is still the file.
    if (isLink(url) && !QFileInfo::exists(argument)) {
        attachment.m_kind = Kind::link;
        attachment.m_link = url;
        return attachment;
    }
    attachment.m_kind = Kind::imageFile;
    // A relative path is resolved against the current directory at this moment, so a later change
    // of directory does not move it.
    attachment.m_filePath = url.isLocalFile() ? url.toLocalFile() : QDir::current().absoluteFilePath(argument);
    return attachment;
}

ShareAttachment ShareAttachment::fromMimeData(const QMimeData* data)
{
    ShareAttachment attachment;
    if (!data)
        return attachment;
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (!image.isNull()) {
            attachment.m_kind = Kind::imageData;
            attachment.m_image = image;
            return attachment;
        }
    }
    if (data->hasUrls() && !data->urls().isEmpty()) {
        const QUrl url = data->urls().constFirst();
        // A dropped file URL is turned back into a path, so the file-exists test in fromArgument
        // sees it.
        return fromArgument(url.isLocalFile() ? url.toLocalFile() : url.toString());
    }
    if (data->hasText()) {
        // Text counts only when the whole trimmed text is a link; any other text leaves the
        // attachment unusable.
        const QUrl url(data->text().trimmed(), QUrl::StrictMode);
        if (isLink(url)) {
            attachment.m_kind = Kind::link;
            attachment.m_link = url;
        }
    }
    return attachment;
}

} // namespace Huecatch
