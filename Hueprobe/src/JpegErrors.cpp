/*
 * Routes libjpeg's diagnostics into a JpegErrors record. Fatal errors store the formatted message,
 * set failed and outOfMemory, and jump back through errors->jump. The first warning that JpegScan
 * counts as damage is recorded, and libjpeg's own printing is silenced.
 */
#include "JpegErrors_p.h"

#include "JpegScan_p.h"

#include <jerror.h>

namespace Hueprobe {
namespace {

void onError(j_common_ptr info)
{
    // info->err points to errors.base, as set by reportJpegErrorsTo.
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    errors->failed = true;
    errors->outOfMemory = info->err->msg_code == JERR_OUT_OF_MEMORY;
    std::longjmp(errors->jump, 1);
}

void onMessage(j_common_ptr info, int level)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    // Only warnings (negative levels) are looked at, and only the first damage message is kept.
    if (level >= 0 || errors->damaged || !JpegScan::isDamage(info->err->msg_code))
        return;
    (*info->err->format_message)(info, errors->message);
    errors->damaged = true;
}

// libjpeg's own printing to stderr.
void onOutput(j_common_ptr) {}

} // namespace

void reportJpegErrorsTo(jpeg_decompress_struct& info, JpegErrors& errors)
{
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onMessage;
    errors.base.output_message = onOutput;
    errors.failed = false;
    errors.damaged = false;
    errors.outOfMemory = false;
    errors.message[0] = '\0';
}

} // namespace Hueprobe
