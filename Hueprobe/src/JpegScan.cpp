/*
 * Runs libjpeg over every scan of a file at its lowest cost, only to learn whether it reports a
 * fatal error or a damage warning, and turns that into a Finding. isDamage sorts warning codes
 * into those that mean missing or wrong pixels and those that do not.
 */
#include "JpegScan_p.h"

#include "JpegErrors_p.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

namespace Hueprobe {

bool JpegScan::isDamage(int code)
{
    switch (code) {
    case JWRN_HIT_MARKER:
    case JWRN_JPEG_EOF:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_BOGUS_PROGRESSION:
        return true;
    default:
        return false;
    }
}

namespace {

// Plain C data only between setjmp and longjmp: nothing here has a destructor to skip.
bool scan(const unsigned char* data, unsigned long size, JpegErrors& manager)
{
    jpeg_decompress_struct info;
    reportJpegErrorsTo(info, manager);
    // Set before create, so a fatal error anywhere below, creation included, frees the decoder and
    // reports failure.
    if (setjmp(manager.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    // Every coefficient is still read; only the pictures made from them are cut to the least.
    info.scale_num = 1;
    info.scale_denom = 8;
    // The fast DCT and skipping fancy upsampling and block smoothing only change the output
    // pixels, which are thrown away.
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    info.do_block_smoothing = FALSE;
    jpeg_start_decompress(&info);
    // The row lives in the image pool, so jpeg_destroy_decompress frees it on every path.
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                info.output_width * JDIMENSION(info.output_components), 1);
    // Reading stops at the first damage warning, so its message is the one kept.
    while (info.output_scanline < info.output_height && !manager.damaged)
        jpeg_read_scanlines(&info, row, 1);
    // Finishing reads what follows the last row, and its warnings count as damage too.
    if (!manager.damaged)
        jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return !manager.damaged;
}

} // namespace

std::optional<JpegScan::Finding> JpegScan::damage(const QByteArray& bytes)
{
    // Starts cleared, so the flags read false and the message is empty unless the decoder wrote
    // them.
    JpegErrors manager{};
    if (scan(reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()), manager))
        return std::nullopt;
    return Finding{QString::fromLocal8Bit(manager.message), manager.outOfMemory};
}

} // namespace Hueprobe
