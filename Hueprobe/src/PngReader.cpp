#include "PngReader_p.h"

#include "Hueprobe/DominantColors.h"

#include "InBands_p.h"
#include "ThumbnailAccumulator_p.h"


#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QtEndian>

#include <isa-l/igzip_lib.h>
#include <libdeflate.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

namespace Hueprobe {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Deflate never expands data by more than about 1032 to 1; a header promising more pixels than
// the compressed data can hold is not worth allocating for.
constexpr std::uint64_t kMaxInflateRatio = 1032;
// From this many pixels on, the rows are averaged into the thumbnail on several threads.
constexpr qint64 kParallelPixels = 256 * 1024;

std::uint32_t bigEndian32(const std::uint8_t* p)
{
    return qFromBigEndian<quint32>(p);
}

std::uint16_t bigEndian16(const std::uint8_t* p)
{
    return qFromBigEndian<quint16>(p);
}

void putBigEndian32(QByteArray& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char(value >> shift));
}

constexpr std::uint32_t tag(const char (&name)[5])
{
    return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16
        | std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint8_t(name[3]);
}

// 16-bit samples become 8-bit as Qt's conversions round them: v / 257 to the nearest.
std::uint8_t eightBit(std::uint16_t v)
{
    return std::uint8_t((std::uint32_t(v) * 255 + 32895) >> 16);
}

struct Header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int depth = 0;
    int colorType = 0;
    int interlace = 0;

    int channels() const
    {
        switch (colorType) {
        case 2: return 3;
        case 4: return 2;
        case 6: return 4;
        default: return 1;
        }
    }
    bool valid() const
    {
        const bool depthFits = [this] {
            switch (colorType) {
            case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
            case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
            case 2:
            case 4:
            case 6: return depth == 8 || depth == 16;
            default: return false;
            }
        }();
        return depthFits && width > 0 && height > 0 && width <= 0x7fffffffu && height <= 0x7fffffffu;
    }
    std::size_t rowBytes() const { return (std::size_t(width) * channels() * depth + 7) / 8; }
    // The distance the filters look back: one whole pixel, at least a byte.
    std::size_t filterStep() const { return std::max<std::size_t>(1, std::size_t(channels()) * depth / 8); }
    // The inflated size of the rows, each with its filter byte.
    std::uint64_t filteredSize() const { return std::uint64_t(height) * (rowBytes() + 1); }
};

// An Adam7 pass: its first column and row in the image, and the steps between its pixels.
struct Pass {
    std::uint32_t x, y, dx, dy;
};
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// The pass as an image of its own; width and height 0 where it has no pixel (and no bytes in
// the stream).
Header passHeader(const Header& image, const Pass& pass)
{
    Header own = image;
    own.width = image.width > pass.x ? (image.width - pass.x + pass.dx - 1) / pass.dx : 0;
    own.height = image.height > pass.y ? (image.height - pass.y + pass.dy - 1) / pass.dy : 0;
    if (own.width == 0 || own.height == 0)
        own.width = own.height = 0;
    return own;
}

// What the pixel chunks inflate to: the rows of every pass, or of the one image.
std::uint64_t filteredSizeOf(const Header& header)
{
    if (header.interlace == 0)
        return header.filteredSize();
    std::uint64_t size = 0;
    for (const Pass& pass : kAdam7)
        size += passHeader(header, pass).filteredSize();
    return size;
}

// The transparent colour of a tRNS chunk in an image without an alpha channel, in its samples.
struct Transparency {
    bool present = false;
    std::array<std::uint16_t, 3> samples{};
};

#if defined(__SSE2__)
// The Paeth filter undone a whole pixel at a time, in 16-bit lanes.
template <std::size_t Step>
void paethPixels(std::uint8_t* row, const std::uint8_t* previous, std::size_t length)
{
    const __m128i zero = _mm_setzero_si128();
    const auto load = [zero](const std::uint8_t* p) {
        std::uint32_t word = 0;
        std::memcpy(&word, p, Step);
        return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(word)), zero);
    };
    const auto absolute = [zero](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
    const auto choose = [](__m128i mask, __m128i yes, __m128i no) {
        return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
    };
    __m128i a = zero;
    __m128i c = zero;
    for (std::size_t i = 0; i < length; i += Step) {
        const __m128i b = load(previous + i);
        const __m128i toB = _mm_sub_epi16(b, c);
        const __m128i toA = _mm_sub_epi16(a, c);
        const __m128i pa = absolute(toB);
        const __m128i pb = absolute(toA);
        const __m128i pc = absolute(_mm_add_epi16(toB, toA));
        const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
        const __m128i predictor
            = choose(_mm_cmpeq_epi16(pa, smallest), a, choose(_mm_cmpeq_epi16(pb, smallest), b, c));
        const __m128i sum = _mm_add_epi8(_mm_packus_epi16(predictor, zero), _mm_packus_epi16(load(row + i), zero));
        const std::uint32_t word = std::uint32_t(_mm_cvtsi128_si32(sum));
        std::memcpy(row + i, &word, Step);
        a = _mm_unpacklo_epi8(sum, zero);
        c = b;
    }
}
#endif

// The filters undone for one row, with the pixel to the left (and the one above it) kept in
// registers: Step bytes per pixel, length a multiple of it.
template <std::size_t Step>
bool unfilterRow(int type, std::uint8_t* row, const std::uint8_t* previous, std::size_t length)
{
    std::uint8_t left[Step] = {};
    std::uint8_t upperLeft[Step] = {};
    switch (type) {
    case 0:
        return true;
    case 1:
        for (std::size_t i = 0; i < length; i += Step) {
#pragma GCC unroll 8
            for (std::size_t k = 0; k < Step; ++k)
                left[k] = row[i + k] = std::uint8_t(row[i + k] + left[k]);
        }
        return true;
    case 2:
        for (std::size_t i = 0; i < length; ++i)
            row[i] = std::uint8_t(row[i] + previous[i]);
        return true;
    case 3:
        for (std::size_t i = 0; i < length; i += Step) {
#pragma GCC unroll 8
            for (std::size_t k = 0; k < Step; ++k)
                left[k] = row[i + k] = std::uint8_t(row[i + k] + ((left[k] + previous[i + k]) >> 1));
        }
        return true;
    case 4:
#if defined(__SSE2__)
        if constexpr (Step == 3 || Step == 4) {
            paethPixels<Step>(row, previous, length);
            return true;
        }
#endif
        for (std::size_t i = 0; i < length; i += Step) {
#pragma GCC unroll 8
            for (std::size_t k = 0; k < Step; ++k) {
                const int a = left[k];
                const int b = previous[i + k];
                const int c = upperLeft[k];
                const int pa = std::abs(b - c);
                const int pb = std::abs(a - c);
                const int pc = std::abs(a + b - 2 * c);
                const int predictor = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                left[k] = row[i + k] = std::uint8_t(row[i + k] + predictor);
                upperLeft[k] = std::uint8_t(b);
            }
        }
        return true;
    default:
        return false;
    }
}

bool unfilter(int type, std::uint8_t* row, const std::uint8_t* previous, std::size_t length, std::size_t step)
{
    switch (step) {
    case 1: return unfilterRow<1>(type, row, previous, length);
    case 2: return unfilterRow<2>(type, row, previous, length);
    case 3: return unfilterRow<3>(type, row, previous, length);
    case 4: return unfilterRow<4>(type, row, previous, length);
    case 6: return unfilterRow<6>(type, row, previous, length);
    default: return unfilterRow<8>(type, row, previous, length);
    }
}

// One unfiltered row as 8-bit RGBA, the way Qt's PNG reading and conversion give it. False where
// a palette index has no palette entry.
class RowConverter {
public:
    RowConverter(const Header& header, const std::array<std::uint8_t, 4 * 256>& palette, int paletteSize,
                 const Transparency& transparency)
        : m_header(header)
        , m_palette(palette)
        , m_paletteSize(paletteSize)
        , m_transparency(transparency)
    {
    }

    // Pixels [first, first + count) of the row, into out from its start.
    bool convert(const std::uint8_t* in, std::size_t first, std::size_t count, std::uint8_t* out) const
    {
        const std::size_t end = first + count;
        const int depth = m_header.depth;
        switch (m_header.colorType) {
        case 0:
            for (std::size_t x = first; x < end; ++x) {
                std::uint16_t sample;
                std::uint8_t grey;
                if (depth == 16) {
                    sample = bigEndian16(in + 2 * x);
                    grey = eightBit(sample);
                } else if (depth == 8) {
                    sample = in[x];
                    grey = in[x];
                } else {
                    sample = lowDepthSample(in, x, depth);
                    grey = std::uint8_t(sample * (255 / ((1 << depth) - 1)));
                }
                // As Qt gives it: the transparent grey cleared whole below 16 bits, its value kept at
                // 16 (and the transparent RGB colour keeps its value).
                if (m_transparency.present && sample == m_transparency.samples[0])
                    put(out + 4 * (x - first), depth == 16 ? grey : 0, depth == 16 ? grey : 0, depth == 16 ? grey : 0, 0);
                else
                    put(out + 4 * (x - first), grey, grey, grey, 255);
            }
            return true;
        case 2:
            for (std::size_t x = first; x < end; ++x) {
                std::array<std::uint16_t, 3> s;
                if (depth == 16) {
                    for (int i = 0; i < 3; ++i)
                        s[std::size_t(i)] = bigEndian16(in + 6 * x + 2 * i);
                    put(out + 4 * (x - first), eightBit(s[0]), eightBit(s[1]), eightBit(s[2]), 255);
                } else {
                    s = {in[3 * x], in[3 * x + 1], in[3 * x + 2]};
                    put(out + 4 * (x - first), in[3 * x], in[3 * x + 1], in[3 * x + 2], 255);
                }
                if (m_transparency.present && s == m_transparency.samples)
                    out[4 * (x - first) + 3] = 0;
            }
            return true;
        case 3: {
            bool inPalette = true;
            for (std::size_t x = first; x < end; ++x) {
                const int index = depth == 8 ? in[x] : lowDepthSample(in, x, depth);
                inPalette &= index < m_paletteSize;
                std::memcpy(out + 4 * (x - first), &m_palette[std::size_t(4 * index)], 4);
            }
            return inPalette;
        }
        case 4:
            for (std::size_t x = first; x < end; ++x) {
                if (depth == 16) {
                    const std::uint8_t grey = eightBit(bigEndian16(in + 4 * x));
                    put(out + 4 * (x - first), grey, grey, grey, eightBit(bigEndian16(in + 4 * x + 2)));
                } else {
                    put(out + 4 * (x - first), in[2 * x], in[2 * x], in[2 * x], in[2 * x + 1]);
                }
            }
            return true;
        default:
            if (depth == 8) {
                std::memcpy(out, in + 4 * first, 4 * count);
            } else {
                for (std::size_t i = 4 * first; i < 4 * end; ++i)
                    out[i - 4 * first] = eightBit(bigEndian16(in + 2 * i));
            }
            return true;
        }
    }

private:
    static int lowDepthSample(const std::uint8_t* in, std::size_t x, int depth)
    {
        const std::size_t bit = x * std::size_t(depth);
        return in[bit / 8] >> (8 - depth - int(bit % 8)) & ((1 << depth) - 1);
    }
    static void put(std::uint8_t* out, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
    {
        out[0] = r;
        out[1] = g;
        out[2] = b;
        out[3] = a;
    }

    const Header& m_header;
    const std::array<std::uint8_t, 4 * 256>& m_palette;
    int m_paletteSize;
    const Transparency& m_transparency;
};

// One row fed to a band, converted a piece at a time as the band asks. The function the band
// calls holds one reference, which std::function keeps without allocating: a thread that finds
// no arena of its own (memory short) would otherwise map and unmap memory for every row.
void addConvertedRow(ThumbnailAccumulator::Band& band, int y, const RowConverter& converter, const std::uint8_t* row,
                     std::atomic<bool>& inPalette)
{
    const struct {
        const RowConverter& converter;
        const std::uint8_t* row;
        std::atomic<bool>& inPalette;
    } source{converter, row, inPalette};
    band.addRow(y, [&source](int first, int count, std::uint8_t* scratch) {
        if (!source.converter.convert(source.row, std::size_t(first), std::size_t(count), scratch))
            source.inPalette = false;
        return scratch;
    });
}

// The colour space Qt gives the image, which comes from its colour chunks alone: taken from a
// 1 x 1 image with the same header and the same chunks before the pixels. Invalid if Qt cannot
// read even that.
std::optional<QColorSpace> colorSpaceOf(const Header& header, const QByteArray& chunksBeforePixels)
{
    QByteArray probe(reinterpret_cast<const char*>(kSignature), 8);
    const auto appendChunk = [&probe](const char (&type)[5], const QByteArray& data) {
        QByteArray typed = QByteArray(type, 4) + data;
        putBigEndian32(probe, std::uint32_t(data.size()));
        probe.append(typed);
        putBigEndian32(probe, std::uint32_t(libdeflate_crc32(0, typed.constData(), std::size_t(typed.size()))));
    };
    QByteArray ihdr;
    putBigEndian32(ihdr, 1);
    putBigEndian32(ihdr, 1);
    ihdr.append(char(header.depth)).append(char(header.colorType)).append(3, '\0');
    appendChunk("IHDR", ihdr);
    probe.append(chunksBeforePixels);
    // One row of zeros as a stored deflate block: zlib header, block header, length and its
    // complement, the bytes, their Adler-32.
    Header one = header;
    one.width = 1;
    const std::uint16_t length = std::uint16_t(1 + one.rowBytes());
    QByteArray idat("\x78\x01\x01", 3);
    idat.append(char(length & 0xff)).append(char(length >> 8)).append(char(~length & 0xff)).append(char(~length >> 8 & 0xff));
    idat.append(length, '\0');
    putBigEndian32(idat, std::uint32_t(length) << 16 | 1u);
    appendChunk("IDAT", idat);
    appendChunk("IEND", {});

    QBuffer buffer(&probe);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image.colorSpace();
}

struct DeflateDecompressor {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// The pixel chunks inflated one filtered row at a time and unfiltered, holding two rows. ISA-L
// streams about three times as fast as zlib, close to libdeflate on the whole buffer. Unlike
// those two it takes an over- or under-full distance code, where the data then inflates whole
// with its checksum right.
class RowStream {
public:
    // The rows of header's image, which starts skip bytes into the inflated data (an Adam7
    // pass after the ones before it).
    RowStream(const std::vector<std::pair<const std::uint8_t*, std::size_t>>& chunks, const Header& header,
              std::uint64_t skip = 0)
        : m_chunks(chunks)
        , m_skip(skip)
        , m_rowBytes(header.rowBytes())
        , m_step(header.filterStep())
        , m_buffers(2 * (m_rowBytes + 1), 0)
        , m_row(m_buffers.data())
        , m_previous(m_buffers.data() + m_rowBytes + 1)
        , m_state(std::make_unique<inflate_state>()) // some 85 KB: too large for a stack
    {
        isal_inflate_init(m_state.get());
        // The zlib header is parsed and the Adler-32 after the data checked.
        m_state->crc_flag = ISAL_ZLIB;
    }
    RowStream(const RowStream&) = delete;
    RowStream& operator=(const RowStream&) = delete;

    // The next row's pixels, unfiltered, valid until the next call; null where the data is
    // damaged or ends early.
    const std::uint8_t* next()
    {
        for (std::uint8_t scratch[16384]; m_skip > 0;) {
            const std::size_t length = std::size_t(std::min<std::uint64_t>(m_skip, sizeof scratch));
            if (!inflateInto(scratch, length))
                return nullptr;
            m_skip -= length;
        }
        // The row before the first is all zeros, as the buffers start.
        if (!inflateInto(m_row, m_rowBytes + 1) || !unfilter(m_row[0], m_row + 1, m_previous + 1, m_rowBytes, m_step))
            return nullptr;
        std::swap(m_row, m_previous);
        return m_previous + 1;
    }

    // Whether the stream ends right after the last row, with its checksum right and every byte
    // of the chunks used.
    bool endsWhole()
    {
        std::uint8_t extra = 0;
        if (!inflateInto(&extra, 1, true))
            return false;
        // ISA-L keeps whole bytes it read ahead in its bit buffer rather than giving them back
        // (fewer than eight bits there are the padding it passed): those are left over too.
        if (m_state->avail_in != 0 || m_state->read_in_length >= 8 || m_state->tmp_in_size != 0)
            return false;
        for (; m_next < m_chunks.size(); ++m_next) {
            if (m_chunks[m_next].second != 0)
                return false;
        }
        return true;
    }

private:
    // Fills out whole, or with toEnd, reaches the stream's end and its checksum without
    // filling it.
    bool inflateInto(std::uint8_t* out, std::size_t length, bool toEnd = false)
    {
        m_state->next_out = out;
        m_state->avail_out = std::uint32_t(length);
        for (;;) {
            if (m_state->avail_out == 0 && !toEnd)
                return true;
            if (m_state->block_state == ISAL_BLOCK_FINISH)
                return toEnd && m_state->avail_out == length;
            if (m_state->avail_out == 0)
                return false;
            if (m_state->avail_in == 0 && m_next < m_chunks.size()) {
                m_state->next_in = const_cast<std::uint8_t*>(m_chunks[m_next].first);
                m_state->avail_in = std::uint32_t(m_chunks[m_next].second);
                ++m_next;
                continue;
            }
            const Progress before = progress();
            const int status = isal_inflate(m_state.get());
            // Errors are negative; a preset dictionary, which PNG does not allow, is one too.
            if (status != ISAL_DECOMP_OK)
                return false;
            // Nothing more made of the input, and no more to give: the data ends early.
            if (progress() == before && (m_state->avail_in != 0 || m_next >= m_chunks.size()))
                return false;
        }
    }

    using Progress = std::tuple<std::uint32_t, std::uint32_t, std::int32_t, int, int, std::int32_t>;
    Progress progress() const
    {
        return {m_state->avail_in, m_state->avail_out, m_state->read_in_length, int(m_state->block_state),
                m_state->tmp_in_size, m_state->tmp_out_processed};
    }

    const std::vector<std::pair<const std::uint8_t*, std::size_t>>& m_chunks;
    std::uint64_t m_skip; // inflated bytes still to pass over before the first row
    std::size_t m_rowBytes;
    std::size_t m_step;
    std::vector<std::uint8_t> m_buffers; // two rows, each with its filter byte
    std::uint8_t* m_row;                 // the one inflated next
    std::uint8_t* m_previous;            // the one above it
    std::unique_ptr<inflate_state> m_state;
    std::size_t m_next = 0; // the next chunk to feed in
};

// The rows of an Adam7 image in order, each put together from the passes that hold its pixels.
// Every pass is inflated by a stream of its own, which passes over the passes before it: the
// data is inflated about twice over, and what is kept is a row of each pass, never a pass.
class InterlacedRows {
public:
    InterlacedRows(const std::vector<std::pair<const std::uint8_t*, std::size_t>>& chunks, const Header& header)
        : m_header(header)
        , m_row(header.rowBytes(), 0)
    {
        std::uint64_t before = 0;
        for (std::size_t p = 0; p < std::size(kAdam7); ++p) {
            const Header own = passHeader(header, kAdam7[p]);
            if (own.width == 0)
                continue;
            m_passes[p] = std::make_unique<RowStream>(chunks, own, before);
            m_passWidths[p] = own.width;
            m_last = p;
            before += own.filteredSize();
        }
    }

    // As RowStream::next().
    const std::uint8_t* next()
    {
        const std::uint32_t y = m_y++;
        for (std::size_t p = 0; p < std::size(kAdam7); ++p) {
            const Pass& pass = kAdam7[p];
            if (!m_passes[p] || y < pass.y || (y - pass.y) % pass.dy != 0)
                continue;
            const std::uint8_t* pixels = m_passes[p]->next();
            if (!pixels)
                return nullptr;
            scatter(pixels, pass, m_passWidths[p]);
        }
        return m_row.data();
    }

    // The last pass's stream inflates all of the data, so its end is the stream's.
    bool endsWhole() { return m_passes[m_last]->endsWhole(); }

private:
    template <std::size_t Bytes>
    static void scatterPixels(const std::uint8_t* in, std::uint8_t* out, const Pass& pass, std::uint32_t count)
    {
        out += std::size_t(pass.x) * Bytes;
        for (std::uint32_t i = 0; i < count; ++i, in += Bytes, out += std::size_t(pass.dx) * Bytes)
            std::memcpy(out, in, Bytes);
    }

    void scatter(const std::uint8_t* in, const Pass& pass, std::uint32_t count)
    {
        const int bits = m_header.channels() * m_header.depth;
        switch (bits) {
        case 8: return scatterPixels<1>(in, m_row.data(), pass, count);
        case 16: return scatterPixels<2>(in, m_row.data(), pass, count);
        case 24: return scatterPixels<3>(in, m_row.data(), pass, count);
        case 32: return scatterPixels<4>(in, m_row.data(), pass, count);
        case 48: return scatterPixels<6>(in, m_row.data(), pass, count);
        case 64: return scatterPixels<8>(in, m_row.data(), pass, count);
        default: break;
        }
        // 1, 2 or 4 bits a pixel, the first in a byte's high bits.
        const unsigned mask = (1u << bits) - 1;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t from = std::size_t(i) * bits;
            const std::size_t to = (std::size_t(pass.x) + std::size_t(i) * pass.dx) * bits;
            const unsigned value = in[from / 8] >> (8 - bits - from % 8) & mask;
            const unsigned shift = unsigned(8 - bits - to % 8);
            m_row[to / 8] = std::uint8_t((m_row[to / 8] & ~(mask << shift)) | value << shift);
        }
    }

    const Header& m_header;
    std::vector<std::uint8_t> m_row;
    std::unique_ptr<RowStream> m_passes[std::size(kAdam7)];
    std::uint32_t m_passWidths[std::size(kAdam7)] = {};
    std::size_t m_last = 0;
    std::uint32_t m_y = 0;
};

// The stream's rows in order, a batch at a time, as consume(first, count, bytes) takes them
// (count rows of rowBytes each, one after the other); false where the data is damaged or ends
// early, or where consume said stop by returning false. Inflating and unfiltering run on a thread
// of their own a batch ahead, so that the two halves take turns; where no thread can be had, or a
// row alone is larger than a batch, all runs here, a row at a time. What either half throws (short
// of memory) is thrown here once both have stopped.
template <class Rows, class Consume>
bool forEachBatch(Rows& rows, int height, std::size_t rowBytes, Consume&& consume)
{
    constexpr std::size_t kBatchBytes = std::size_t(8) << 20;
    const auto inOrder = [&] {
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = rows.next();
            if (!row || !consume(y, 1, row))
                return false;
        }
        return rows.endsWhole();
    };
    if (rowBytes > kBatchBytes)
        return inOrder();

    const int perBatch = int(std::max<std::size_t>(1, kBatchBytes / std::max<std::size_t>(rowBytes, 1)));
    struct Shared {
        std::mutex mutex; // guards every field but the batch bytes, which belong to whoever holds the slot
        std::condition_variable changed;
        std::vector<std::uint8_t> bytes[2];
        bool full[2] = {false, false};
        bool done = false;
        bool whole = false;
        std::exception_ptr failure; // the producer's
        bool stop = false;
    } shared;
    for (std::vector<std::uint8_t>& batch : shared.bytes)
        batch.resize(std::size_t(std::min(perBatch, height)) * rowBytes);

    const auto produce = [&] {
        bool whole = true;
        bool stopped = false;
        std::exception_ptr failure;
        try {
            for (int first = 0, index = 0; first < height && whole; first += perBatch, ++index) {
                const int slot = index % 2;
                {
                    std::unique_lock lock(shared.mutex);
                    shared.changed.wait(lock, [&] { return !shared.full[slot] || shared.stop; });
                    stopped = shared.stop;
                }
                if (stopped)
                    break;
                const int count = std::min(perBatch, height - first);
                for (int k = 0; k < count && whole; ++k) {
                    const std::uint8_t* row = rows.next();
                    if (row)
                        std::memcpy(shared.bytes[slot].data() + std::size_t(k) * rowBytes, row, rowBytes);
                    whole = row != nullptr;
                }
                if (whole) {
                    const std::lock_guard lock(shared.mutex);
                    shared.full[slot] = true;
                    shared.changed.notify_all();
                }
            }
            whole = whole && !stopped && rows.endsWhole();
        } catch (...) {
            whole = false;
            failure = std::current_exception();
        }
        const std::lock_guard lock(shared.mutex);
        shared.done = true;
        shared.whole = whole;
        shared.failure = failure;
        shared.changed.notify_all();
    };
    std::thread producer;
    try {
        producer = std::thread(produce);
    } catch (const std::system_error&) {
        return inOrder();
    }

    bool consumed = true;
    std::exception_ptr failure; // the consumer's
    int y = 0;
    for (int index = 0; consumed && y < height; ++index) {
        const int slot = index % 2;
        {
            std::unique_lock lock(shared.mutex);
            shared.changed.wait(lock, [&] { return shared.full[slot] || shared.done; });
            if (!shared.full[slot])
                break;
        }
        const int count = std::min(perBatch, height - y);
        try {
            consumed = consume(y, count, shared.bytes[slot].data());
        } catch (...) {
            failure = std::current_exception();
            consumed = false;
        }
        y += count;
        const std::lock_guard lock(shared.mutex);
        shared.full[slot] = false;
        shared.stop = !consumed;
        shared.changed.notify_all();
    }
    producer.join();
    if (failure)
        std::rethrow_exception(failure);
    if (shared.failure)
        std::rethrow_exception(shared.failure);
    return consumed && y == height && shared.whole;
}

} // namespace

std::optional<ImageInput::Result> PngReader::read(const QByteArray& bytes, const QString& displayName,
                                                 const ImageInput::TargetSize& targetSize, std::uint64_t maxWholeInflate)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const std::size_t size = std::size_t(bytes.size());
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0)
        return std::nullopt;

    Header header;
    std::array<std::uint8_t, 4 * 256> palette{};
    int paletteSize = 0;
    Transparency transparency;
    bool hasTransparencyChunk = false;
    bool hasColorChunks = false;
    QByteArray chunksBeforePixels; // every chunk between the header and the pixels, as it stands
    std::vector<std::pair<const std::uint8_t*, std::size_t>> pixelChunks;
    bool pixelsEnded = false;
    bool ended = false;

    // Anything out of the ordinary goes to the general reader, so that both agree on every file.
    // Damage that reader would refuse too is refused here, in words of its own: the general
    // reader's PNG library writes its errors straight to stderr, where no caller can place them.
    const auto damaged = [&displayName](const QString& why) {
        return ImageInput::Result{{}, ImageInput::Error::decodingFailed,
                                  ImageInput::tr("The image “%1” could not be decoded: %2").arg(displayName, why)};
    };
    const auto endsEarly = [&] { return damaged(ImageInput::tr("the file ends early.")); };
    const auto pixelsDamaged = [&] { return damaged(ImageInput::tr("its pixel data is damaged or incomplete.")); };
    std::size_t pos = 8;
    while (!ended) {
        if (size - pos < 12)
            return endsEarly();
        const std::uint32_t length = bigEndian32(data + pos);
        if (length > 0x7fffffffu)
            return std::nullopt;
        if (size - pos - 12 < length)
            return endsEarly();
        const std::uint32_t type = bigEndian32(data + pos + 4);
        const std::uint8_t* body = data + pos + 8;
        if (libdeflate_crc32(0, data + pos + 4, length + 4u) != bigEndian32(body + length)) {
            // A damaged ancillary chunk (lower-case first letter) is skipped by the general reader.
            if ((type >> 24 & 0x20) == 0)
                return damaged(ImageInput::tr("a chunk's checksum is wrong."));
            return std::nullopt;
        }
        const bool first = pos == 8;
        if (first != (type == tag("IHDR")))
            return std::nullopt;
        if (type != tag("IDAT") && !pixelChunks.empty())
            pixelsEnded = true;
        const bool beforePixels = pixelChunks.empty();
        if (beforePixels && !first && type != tag("IDAT"))
            chunksBeforePixels.append(reinterpret_cast<const char*>(data + pos), qsizetype(length) + 12);

        if (type == tag("IHDR")) {
            if (length != 13 || body[10] != 0 || body[11] != 0)
                return std::nullopt;
            header.width = bigEndian32(body);
            header.height = bigEndian32(body + 4);
            header.depth = body[8];
            header.colorType = body[9];
            header.interlace = body[12];
            if (!header.valid() || header.interlace > 1)
                return std::nullopt;
            // The size decides before anything is allocated, as for every other format.
            if (qint64(header.width) * header.height > ImageInput::kMaxDecodedPixels)
                return ImageInput::tooLarge(displayName, QSize(int(header.width), int(header.height)));
        } else if (type == tag("PLTE")) {
            if (header.colorType != 3 || paletteSize > 0 || !beforePixels || length == 0 || length % 3 != 0
                || length / 3 > (1u << header.depth))
                return std::nullopt;
            paletteSize = int(length / 3);
            for (int i = 0; i < paletteSize; ++i) {
                std::memcpy(&palette[std::size_t(4 * i)], body + 3 * i, 3);
                palette[std::size_t(4 * i + 3)] = 255;
            }
        } else if (type == tag("tRNS")) {
            if (hasTransparencyChunk || !beforePixels)
                return std::nullopt;
            hasTransparencyChunk = true;
            if (header.colorType == 3) {
                if (paletteSize == 0 || length == 0 || int(length) > paletteSize)
                    return std::nullopt;
                for (std::uint32_t i = 0; i < length; ++i)
                    palette[std::size_t(4 * i + 3)] = body[i];
            } else if ((header.colorType == 0 && length == 2) || (header.colorType == 2 && length == 6)) {
                transparency.present = true;
                for (std::uint32_t i = 0; i < length / 2; ++i)
                    transparency.samples[i] = bigEndian16(body + 2 * i);
            } else {
                return std::nullopt;
            }
        } else if (type == tag("IDAT")) {
            if (pixelsEnded || (header.colorType == 3 && paletteSize == 0))
                return std::nullopt;
            pixelChunks.emplace_back(body, length);
        } else if (type == tag("IEND")) {
            ended = true;
        } else if (type == tag("gAMA") || type == tag("cHRM") || type == tag("sRGB") || type == tag("iCCP")
                   || type == tag("cICP") || type == tag("mDCv") || type == tag("cLLi")) {
            hasColorChunks = hasColorChunks || beforePixels;
        } else if (type != tag("bKGD") && type != tag("pHYs") && type != tag("tEXt") && type != tag("zTXt")
                   && type != tag("iTXt") && type != tag("tIME") && type != tag("sBIT") && type != tag("hIST")
                   && type != tag("sPLT") && type != tag("oFFs") && type != tag("pCAL") && type != tag("sCAL")
                   && type != tag("vpAg")) {
            return std::nullopt;
        }
        pos += std::size_t(length) + 12;
    }
    if (pixelChunks.empty())
        return std::nullopt;

    std::size_t compressedSize = 0;
    for (const auto& [part, partLength] : pixelChunks)
        compressedSize += partLength;
    const std::size_t rowBytes = header.rowBytes();
    const std::uint64_t rawSize = filteredSizeOf(header);
    // The header's size was checked against the decoding budget; that budget, not Qt's allocation
    // limit, bounds what is inflated here.
    if (rawSize > compressedSize * kMaxInflateRatio + 1024)
        return pixelsDamaged();

    const QSize stored(int(header.width), int(header.height));
    QSize target = targetSize(stored).boundedTo(stored);
    if (target.isEmpty())
        target = stored;
    const RowConverter converter(header, palette, paletteSize, transparency);
    std::optional<ThumbnailAccumulator> accumulator;
    QImage whole;
    if (target == stored) {
        whole = QImage(stored, QImage::Format_RGBA8888);
        // Within the budget and still more than a QImage holds (a row of 2^26 pixels is one bit
        // past its limit), or more than memory does.
        if (whole.isNull()) {
            if (std::uint64_t(stored.width()) * 32 > std::uint64_t(std::numeric_limits<int>::max()))
                return ImageInput::Result{{}, ImageInput::Error::tooLarge,
                                          ImageInput::tr("The image “%1” (%2 × %3 pixels) could not be held in memory whole.")
                                              .arg(displayName)
                                              .arg(stored.width())
                                              .arg(stored.height())};
            return ImageInput::outOfMemory(displayName, stored);
        }
    } else {
        accumulator.emplace(stored, target, kCountedAlpha);
    }

    if (rawSize <= maxWholeInflate && header.interlace == 0) {
        std::vector<std::uint8_t> joined;
        const std::uint8_t* compressed = pixelChunks.front().first;
        if (pixelChunks.size() > 1) {
            joined.reserve(compressedSize);
            for (const auto& [part, partLength] : pixelChunks)
                joined.insert(joined.end(), part, part + partLength);
            compressed = joined.data();
        }
        // Left uninitialised: the inflated data fills it whole or it is not used.
        const std::unique_ptr<std::uint8_t[]> raw(new std::uint8_t[rawSize]);
        const std::unique_ptr<libdeflate_decompressor, DeflateDecompressor> decompressor(libdeflate_alloc_decompressor());
        if (!decompressor)
            throw std::bad_alloc();
        std::size_t consumed = 0;
        std::size_t produced = 0;
        if (libdeflate_zlib_decompress_ex(decompressor.get(), compressed, compressedSize, raw.get(), rawSize, &consumed,
                                          &produced)
                != LIBDEFLATE_SUCCESS
            || consumed != compressedSize || produced != rawSize)
            return pixelsDamaged();

        const std::vector<std::uint8_t> zeros(rowBytes, 0);
        const std::uint8_t* previous = zeros.data();
        for (std::uint32_t y = 0; y < header.height; ++y) {
            std::uint8_t* row = raw.get() + std::size_t(y) * (rowBytes + 1);
            if (!unfilter(row[0], row + 1, previous, rowBytes, header.filterStep()))
                return pixelsDamaged();
            previous = row + 1;
        }
        const auto rowAt = [&](int y) { return raw.get() + std::size_t(y) * (rowBytes + 1) + 1; };

        if (accumulator) {
            std::atomic<bool> inPalette = true;
            const int bands = qint64(header.width) * header.height < kParallelPixels ? 1 : std::clamp(target.height() / 8, 1, 16);
            inBands(bands, [&](int index) {
                ThumbnailAccumulator::Band band
                    = accumulator->band(target.height() * index / bands, target.height() * (index + 1) / bands);
                for (int y = band.firstSourceRow(); y < band.endSourceRow(); ++y)
                    addConvertedRow(band, y, converter, rowAt(y), inPalette);
            });
            if (!inPalette)
                return std::nullopt;
        } else {
            for (int y = 0; y < stored.height(); ++y) {
                if (!converter.convert(rowAt(y), 0, header.width, whole.scanLine(y)))
                    return std::nullopt;
            }
        }
    } else {
        // A batch of rows at a time, in order (an interlaced image's put together from its passes):
        // what is kept is two batches and the target's sums. Each destination row is a band of its
        // own, so that a batch is averaged on as many threads as it has destination rows.
        std::vector<ThumbnailAccumulator::Band> bands;
        if (accumulator) {
            bands.reserve(std::size_t(target.height()));
            for (int t = 0; t < target.height(); ++t)
                bands.push_back(accumulator->band(t, t + 1));
        }
        std::atomic<bool> inPalette = true;
        const auto consume = [&](int first, int count, const std::uint8_t* bytes) {
            const auto rowAt = [&](int y) { return bytes + std::size_t(y - first) * rowBytes; };
            if (!accumulator) {
                for (int y = first; y < first + count; ++y) {
                    if (!converter.convert(rowAt(y), 0, header.width, whole.scanLine(y)))
                        inPalette = false;
                }
                return bool(inPalette);
            }
            // The destination rows whose source rows this batch holds.
            const auto covers = [&](const ThumbnailAccumulator::Band& band) {
                return band.firstSourceRow() < first + count && band.endSourceRow() > first;
            };
            const auto begin = std::find_if(bands.begin(), bands.end(), covers);
            const auto end = std::find_if_not(begin, bands.end(), covers);
            inBands(int(end - begin), [&](int index) {
                ThumbnailAccumulator::Band& band = *(begin + index);
                const int from = std::max(first, band.firstSourceRow());
                const int to = std::min(first + count, band.endSourceRow());
                for (int y = from; y < to; ++y)
                    addConvertedRow(band, y, converter, rowAt(y), inPalette);
            });
            return bool(inPalette);
        };
        bool read = false;
        if (header.interlace == 0) {
            RowStream rows(pixelChunks, header);
            read = forEachBatch(rows, stored.height(), rowBytes, consume);
        } else {
            InterlacedRows rows(pixelChunks, header);
            read = forEachBatch(rows, stored.height(), rowBytes, consume);
        }
        if (!inPalette)
            return std::nullopt;
        if (!read)
            return pixelsDamaged();
    }

    QColorSpace colorSpace;
    if (hasColorChunks) {
        const std::optional<QColorSpace> probed = colorSpaceOf(header, chunksBeforePixels);
        if (!probed)
            return std::nullopt;
        colorSpace = *probed;
    }
    if (!accumulator) {
        whole.setColorSpace(colorSpace);
        return ImageInput::Result{whole, ImageInput::Error::none, {}};
    }
    return ImageInput::Result{accumulator->result(colorSpace), ImageInput::Error::none, {}};
}

} // namespace Hueprobe
