#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace Hueprobe {

// Where libjpeg reports to, for every reader of ours. A fatal error jumps back to `jump`; of the
// warnings only the first that says pixels are missing or wrong is kept, since the decoder would
// fill such a gap with grey and go on.
struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool failed;      // a fatal error: the call that met it went back to jump
    bool damaged;     // a warning that pixels are missing or wrong
    bool outOfMemory; // the fatal error was the decoder finding no memory
    char message[JMSG_LENGTH_MAX]; // the decoder's own words for the error or that warning
};

// Makes `info` report into `errors`, all of it cleared. Call before jpeg_create_decompress.
void reportJpegErrorsTo(jpeg_decompress_struct& info, JpegErrors& errors);

} // namespace Hueprobe
