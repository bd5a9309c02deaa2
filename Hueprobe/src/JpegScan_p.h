#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Hueprobe {

// Runs the JPEG decoder over all of a file's scans (at the least cost it offers) to hear what it
// says. The decoder only warns about missing or corrupt data and fills the gap with grey, which
// would turn into colours that are not in the image; such a warning is a reason to refuse the
// image. Callable from any thread.
class JpegScan {
public:
    // The decoder's text for the first warning about missing or corrupt data, or its error, or
    // nothing where the data decodes cleanly.
    static std::optional<QString> damage(const QByteArray& bytes);
};

} // namespace Hueprobe
