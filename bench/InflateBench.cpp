// The pixel data of every PNG in the folder given with --images, inflated whole by libdeflate and
// by ISA-L (one call each, into a buffer of the inflated size, checksum checked), and by ISA-L a
// row at a time into a buffer of one row as the streaming reader does: the inflaters compared.
#include <benchmark/benchmark.h>

#include <isa-l/igzip_lib.h>
#include <libdeflate.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Input for one image: the joined zlib stream, plus the sizes needed to inflate it whole or one
// row at a time.
struct PixelData {
    std::vector<std::uint8_t> compressed; // the IDAT chunks joined
    // rowBytes times height, which is the exact inflated size of a non-interlaced image.
    std::size_t inflatedSize = 0;
    std::size_t rowBytes = 0; // with its filter byte
};

// Non-interlaced PNGs only; empty where the file is not one.
PixelData pixelDataOf(const QByteArray& png)
{
    PixelData out;
    // 33 bytes is the 8-byte signature plus the IHDR chunk (4 bytes length, 4 type, 13 data, 4
    // CRC). That is the least needed to read the header fields below.
    if (png.size() < 33 || png.left(8) != QByteArray("\x89PNG\r\n\x1a\n", 8))
        return out;
    const auto* data = reinterpret_cast<const std::uint8_t*>(png.constData());
    // IHDR data starts at byte 16. Width is at 16, height at 20, bit depth at 24, colour type at
    // 25 and interlace method at 28, all big-endian as the PNG format defines.
    const std::uint32_t width = qFromBigEndian<quint32>(data + 16);
    const std::uint32_t height = qFromBigEndian<quint32>(data + 20);
    const int depth = data[24];
    const int colorType = data[25];
    // Interlaced images are rejected because their passes have different row sizes, so a single
    // rowBytes would not fit them.
    if (data[28] != 0)
        return out;
    // Samples per pixel are 3 for colour type 2, 2 for type 4 and 4 for type 6. Every other type,
    // palette included, counts as one.
    const int channels = colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1;
    // Bits per row are rounded up to whole bytes and the filter byte is added. For example, width
    // 100, 4 channels and depth 8 give (3200 + 7) / 8 + 1 = 401.
    out.rowBytes = (std::size_t(width) * channels * depth + 7) / 8 + 1;
    out.inflatedSize = out.rowBytes * height;
    // Walks the chunks by their length field. Each chunk wraps its data in 12 bytes of length,
    // type and CRC, so the next chunk starts length + 12 bytes on.
    for (qsizetype pos = 8; pos + 12 <= png.size();) {
        const std::uint32_t length = qFromBigEndian<quint32>(data + pos);
        // Only IDAT data is kept. The zlib stream can be split across several IDAT chunks, and
        // they are joined in file order.
        if (std::memcmp(data + pos + 4, "IDAT", 4) == 0)
            out.compressed.insert(out.compressed.end(), data + pos + 8, data + pos + 8 + length);
        pos += qsizetype(length) + 12;
    }
    return out;
}

void libdeflateWhole(benchmark::State& state, const PixelData& pixels)
{
    // The buffer and the decompressor are made once, outside the loop, so only decompression is
    // timed. The unique_ptr frees the decompressor on every return, the error path included.
    std::vector<std::uint8_t> out(pixels.inflatedSize);
    const std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> d(libdeflate_alloc_decompressor(),
                                                                                        libdeflate_free_decompressor);
    for (auto _ : state) {
        std::size_t produced = 0;
        // Fails if the stream is corrupt, if its Adler-32 does not match, or if its output would
        // not fit in out.size().
        if (libdeflate_zlib_decompress(d.get(), pixels.compressed.data(), pixels.compressed.size(), out.data(), out.size(),
                                       &produced)
            != LIBDEFLATE_SUCCESS) {
            state.SkipWithError("libdeflate failed");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    // Throughput is counted in inflated bytes for all three variants, so their bytes-per-second
    // figures compare directly.
    state.SetBytesProcessed(std::int64_t(state.iterations() * pixels.inflatedSize));
}

// Whole: one call into the whole buffer. Otherwise a row at a time into one row's buffer.
void isal(benchmark::State& state, const PixelData& pixels, bool whole)
{
    // Row mode reuses one row-sized buffer, so each isal_inflate call writes at most rowBytes
    // bytes.
    std::vector<std::uint8_t> out(whole ? pixels.inflatedSize : pixels.rowBytes);
    const auto state_ = std::make_unique<inflate_state>();
    for (auto _ : state) {
        // The state is reset every iteration so that each pass inflates the stream from its start.
        // Zlib mode makes ISA-L parse the header and check the Adler-32 trailer.
        isal_inflate_init(state_.get());
        state_->crc_flag = ISAL_ZLIB;
        // The cast is only there to fit ISA-L's non-const next_in field.
        state_->next_in = const_cast<std::uint8_t*>(pixels.compressed.data());
        state_->avail_in = std::uint32_t(pixels.compressed.size());
        std::size_t produced = 0;
        // With rowBytes 401 and height 3, the loop makes three calls of 401 bytes each to reach
        // 1203. In whole mode, one call normally suffices.
        while (produced < pixels.inflatedSize) {
            state_->next_out = out.data();
            state_->avail_out = std::uint32_t(out.size());
            if (isal_inflate(state_.get()) != ISAL_DECOMP_OK) {
                state.SkipWithError("ISA-L failed");
                return;
            }
            const std::size_t made = out.size() - state_->avail_out;
            // No output means the stream ended or the input ran out. Breaking here avoids an
            // endless loop, and the check below turns the shortfall into an error.
            if (made == 0)
                break;
            produced += made;
        }
        if (produced != pixels.inflatedSize) {
            state.SkipWithError("ISA-L stopped short");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * pixels.inflatedSize));
}

} // namespace

int main(int argc, char** argv)
{
    QString folder;
    std::vector<char*> rest;
    // --images and its value are taken out of argv so Initialize never sees a flag it does not
    // know. argv[0] stays first.
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--images") == 0 && i + 1 < argc)
            folder = QString::fromLocal8Bit(argv[++i]);
        else
            rest.push_back(argv[i]);
    }
    int restCount = int(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    // Filled completely before the registration loop takes pointers into it. Growing it afterwards
    // could reallocate and leave the captured pointers dangling.
    static std::vector<std::pair<std::string, PixelData>> images;
    for (const QString& name : QDir(folder).entryList({"*.png"}, QDir::Files, QDir::Name)) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        PixelData pixels = pixelDataOf(file.readAll());
        // Files that are not PNG, are interlaced or have no IDAT data give empty compressed data,
        // and they are left out.
        if (!pixels.compressed.empty())
            images.emplace_back(name.toStdString(), std::move(pixels));
    }
    // Registers three benchmarks per image, named by variant and file name, for example
    // isal_rows/a.png.
    for (const auto& [name, pixels] : images) {
        const PixelData* p = &pixels;
        benchmark::RegisterBenchmark(("libdeflate_whole/" + name).c_str(), [p](benchmark::State& s) { libdeflateWhole(s, *p); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("isal_whole/" + name).c_str(), [p](benchmark::State& s) { isal(s, *p, true); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("isal_rows/" + name).c_str(), [p](benchmark::State& s) { isal(s, *p, false); })
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
