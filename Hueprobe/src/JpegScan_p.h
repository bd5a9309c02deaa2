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
    struct Finding {
        QString text; // the decoder's own
        bool outOfMemory = false; // the decoder found no memory, the data may be whole
    };
    // The decoder's text for the first warning about missing or corrupt data, or its error, or
    // nothing where the data decodes cleanly.
    static std::optional<Finding> damage(const QByteArray& bytes);
    // Whether the decoder's warning `code` says pixels are missing or wrong; others (an unknown
    // colour transform, bytes astray between markers) leave the picture whole.
    static bool isDamage(int code);
};

} // namespace Hueprobe
