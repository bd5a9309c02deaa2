/*
 * Checks the fast PNG reader against Qt's general reader. PngSource writes PNG bytes by hand from
 * raw samples, and makeSource fills one with random samples plus any PLTE and tRNS chunks. Each
 * test decodes the same bytes with PngReader::read and ImageInput::readWithImageReader and
 * compares the results byte for byte in expectSameImage. Most comparisons run twice, with
 * maxWholeInflate at PngReader::kMaxWholeInflate and at 0, so both inflate paths see identical
 * files. The last test checks that cut, corrupted or overpromising files are either declined by
 * the fast reader or refused with decodingFailed and no image.
 */
#include "PngCrc.h"

#include "../src/PngReader_p.h"

#include "Hueprobe/ImageInput.h"

#include <QByteArray>
#include <QColorSpace>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace Hueprobe;

namespace {

// Writes the low `bytes` bytes of value, most significant first, and drops any higher bytes:
// bigEndian(258) gives 00 00 01 02, and bigEndian(0x0102, 2) gives 01 02.
QByteArray bigEndian(std::uint32_t value, int bytes = 4)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char(value >> (8 * i)));
    return out;
}

// The length field counts only the data, while the CRC covers the four type bytes plus the data;
// type must point at four readable characters.
QByteArray chunk(const char* type, const QByteArray& data)
{
    const QByteArray typed = QByteArray(type, 4) + data;
    return bigEndian(std::uint32_t(data.size())) + typed + bigEndian(pngCrc32(typed));
}

// Compresses at level 9; the bare zlib stream is what IDAT and iCCP chunks carry.
QByteArray zlibStream(const QByteArray& data)
{
    return qCompress(data, 9).mid(4); // qCompress puts the length in front of a zlib stream
}

// Colour type 2 (RGB) has 3 samples, 4 (grey+alpha) has 2 and 6 (RGBA) has 4; grey and palette
// images fall to 1, a palette pixel being a single index.
int channelsOf(int colorType)
{
    return colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1;
}

// A PNG written sample by sample: any colour type and depth, rows filtered with each filter in
// turn, optionally Adam7-interlaced, the pixel data split over several chunks.
struct PngSource {
    int width = 1;
    int height = 1;
    int depth = 8;
    int colorType = 2;
    // Filled channel by channel, row-major, so sample c of pixel (x, y) sits at (y * width + x) *
    // channels + c.
    std::vector<std::uint16_t> samples; // width x height x channels
    // Raw chunk bytes placed between IHDR and the first IDAT, such as PLTE, tRNS or colour-space
    // chunks.
    QByteArray chunksBeforePixels;
    // Chooses Adam7 when encoding; makeSource leaves it false and callers set it.
    bool interlaced = false;

    // pixelChunks is how many IDAT chunks the zlib stream is cut into; the cut size is rounded up,
    // so a 10-byte stream with 3 chunks gives parts of 4, 4 and 2.
    QByteArray encoded(int pixelChunks = 2) const
    {
        const int channels = channelsOf(colorType);
        // The filters' distance to the left neighbour, at least one byte for sub-byte depths: RGB
        // 16-bit gives 6, and grey 4-bit gives 0, raised to 1.
        const int pixelBytes = std::max(1, channels * depth / 8);
        QByteArray filtered;
        int rowNumber = 0;
        // Encodes one subimage starting at (x0, y0) and stepping by (dx, dy). previous is reset
        // for each pass, so each pass's first row filters against zeros. rowNumber is shared
        // across passes, so the filter types keep cycling through every pass.
        const auto addImage = [&](int x0, int y0, int dx, int dy) {
            QByteArray previous;
            for (int y = y0; y < height; y += dy) {
                QByteArray row;
                std::uint32_t bits = 0;
                int bitCount = 0;
                for (int x = x0; x < width; x += dx) {
                    for (int c = 0; c < channels; ++c) {
                        const std::uint16_t s = samples[std::size_t((y * width + x) * channels + c)];
                        if (depth == 16) {
                            row.append(char(s >> 8)).append(char(s & 0xff));
                        } else {
                            // Packs samples most significant bit first. Depths 1, 2, 4 and 8
                            // divide 8, so bitCount reaches exactly 8 before each flush.
                            bits = bits << depth | s;
                            bitCount += depth;
                            if (bitCount == 8) {
                                row.append(char(bits));
                                bits = 0;
                                bitCount = 0;
                            }
                        }
                    }
                }
                // A pass whose start column lies past the width yields no bytes and is left out
                // entirely, as Adam7 requires; for a width of 1, the pass starting at x = 4 ends
                // here.
                if (row.isEmpty() && bitCount == 0)
                    return; // an empty pass
                // Pads the last partial byte with zero bits on the right: three 1-bit samples 1,
                // 0, 1 become 10100000.
                if (bitCount > 0)
                    row.append(char(bits << (8 - bitCount)));
                if (previous.isEmpty())
                    previous = QByteArray(row.size(), '\0');
                // Types 0 to 4 are none, sub, up, average and Paeth, taken in turn, so every
                // filter is exercised in every kind.
                const int type = rowNumber++ % 5;
                filtered.append(char(type));
                for (int i = 0; i < row.size(); ++i) {
                    // a is the byte one pixel to the left, b the byte above and c the byte
                    // above-left; positions before the first pixel count as 0.
                    const int a = i >= pixelBytes ? std::uint8_t(row[i - pixelBytes]) : 0;
                    const int b = std::uint8_t(previous[i]);
                    const int c = i >= pixelBytes ? std::uint8_t(previous[i - pixelBytes]) : 0;
                    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                    // Paeth picks the neighbour closest to a + b - c, preferring a, then b, on
                    // ties: a = 10, b = 20, c = 15 gives pa = 5, pb = 5 and pc = 0, so c.
                    const int paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                    const int predictor[] = {0, a, b, (a + b) / 2, paeth};
                    // The difference is stored modulo 256 through the char conversion, matching
                    // the decoder's wrapping addition.
                    filtered.append(char(std::uint8_t(row[i]) - predictor[type]));
                }
                previous = row;
            }
        };
        if (interlaced) {
            // Each entry is {x start, y start, x step, y step} for the seven Adam7 passes, in
            // order.
            const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
            for (const auto& p : passes)
                addImage(p[0], p[1], p[2], p[3]);
        } else {
            addImage(0, 0, 1, 1);
        }
        const QByteArray stream = zlibStream(filtered);
        QByteArray png("\x89PNG\r\n\x1a\n", 8);
        // IHDR holds width, height, bit depth and colour type, then compression and filter method
        // 0, then the interlace flag.
        png += chunk("IHDR", bigEndian(std::uint32_t(width)) + bigEndian(std::uint32_t(height)) + char(depth)
                                 + char(colorType) + QByteArray(2, '\0') + char(interlaced ? 1 : 0));
        png += chunksBeforePixels;
        // With the part size rounded up, the loop writes at most pixelChunks IDAT chunks, and
        // fewer when the stream is short.
        const qsizetype part = (stream.size() + pixelChunks - 1) / pixelChunks;
        for (qsizetype at = 0; at < stream.size(); at += part)
            png += chunk("IDAT", stream.mid(at, part));
        return png + chunk("IEND", {});
    }
};

// One sample format to test, named for the test traces.
struct Kind {
    const char* name;
    int colorType;
    int depth;
    bool transparentColor; // tRNS: a palette's alphas, or the one transparent grey or RGB value
};

// Random samples; for a transparent colour, a good share of the pixels has it.
PngSource makeSource(const Kind& kind, int width, int height, std::mt19937& random)
{
    // Starts non-interlaced with no extra chunks; samples are appended below.
    PngSource png{width, height, kind.depth, kind.colorType, {}, {}, false};
    const int channels = channelsOf(kind.colorType);
    // The largest sample value: 1 at 1 bit, 65535 at 16 bits.
    const int maxSample = (1 << kind.depth) - 1;
    // Palette length, 2^depth minus one above 1 bit and capped at 256: 1-bit gives 2 entries,
    // 2-bit 3, 4-bit 15 and 8-bit 255.
    const int paletteSize = kind.colorType == 3 ? std::min(256, (1 << kind.depth) - (kind.depth > 1 ? 1 : 0)) : 0;
    // One random value per channel, used as the transparent colour for grey and RGB kinds.
    std::vector<std::uint16_t> key(static_cast<std::size_t>(channels));
    for (auto& k : key)
        k = std::uint16_t(random() % (maxSample + 1));
    for (int p = 0; p < width * height; ++p) {
        // About one pixel in three takes the key on every channel. Palette kinds never do, since
        // their transparency comes from per-entry alphas.
        const bool keyed = kind.transparentColor && kind.colorType != 3 && random() % 3 == 0;
        for (int c = 0; c < channels; ++c) {
            // Palette indices stay below paletteSize, so each one refers to a written PLTE entry.
            const std::uint16_t s = std::uint16_t(random() % (kind.colorType == 3 ? paletteSize : maxSample + 1));
            png.samples.push_back(keyed ? key[std::size_t(c)] : s);
        }
    }
    if (kind.colorType == 3) {
        QByteArray palette, alphas;
        for (int i = 0; i < paletteSize; ++i) {
            for (int c = 0; c < 3; ++c)
                palette.append(char(random() % 256));
            if (i < paletteSize - 1) // the last entry keeps the implicit 255
                alphas.append(char(i % 4 == 0 ? 0 : random() % 256));
        }
        png.chunksBeforePixels += chunk("PLTE", palette);
        // tRNS is written only for transparent kinds and only when it would hold at least one
        // alpha.
        if (kind.transparentColor && !alphas.isEmpty())
            png.chunksBeforePixels += chunk("tRNS", alphas);
    } else if (kind.transparentColor) {
        QByteArray trns;
        // For grey and RGB, each channel's key is stored as two big-endian bytes, whatever the bit
        // depth.
        for (std::uint16_t k : key)
            trns += bigEndian(k, 2);
        png.chunksBeforePixels += chunk("tRNS", trns);
    }
    return png;
}

// Every colour type at several depths; the kinds marked true carry a tRNS chunk.
const Kind kKinds[] = {
    {"grey 1-bit", 0, 1, false},     {"grey 2-bit", 0, 2, true},      {"grey 4-bit", 0, 4, false},
    {"grey 8-bit", 0, 8, false},     {"grey 8-bit tRNS", 0, 8, true}, {"grey 16-bit", 0, 16, false},
    {"grey 16-bit tRNS", 0, 16, true}, {"RGB 8-bit", 2, 8, false},    {"RGB 8-bit tRNS", 2, 8, true},
    {"RGB 16-bit", 2, 16, false},    {"palette 1-bit", 3, 1, true},
    {"palette 2-bit", 3, 2, true},   {"palette 4-bit", 3, 4, false},  {"palette 8-bit", 3, 8, true},
    {"grey+alpha 8-bit", 4, 8, false}, {"grey+alpha 16-bit", 4, 16, false}, {"RGBA 8-bit", 6, 8, false},
    {"RGBA 16-bit", 6, 16, false},
};

// Both images must be RGBA8888 of one size. Only width * 4 bytes of each scan line are compared,
// leaving out padding. Only the first differing byte is reported, and the total count is checked
// after. The ASSERTs return from this helper only, not from the calling test.
void expectSameImage(const QImage& fast, const QImage& general)
{
    ASSERT_EQ(fast.size(), general.size());
    ASSERT_EQ(fast.format(), QImage::Format_RGBA8888);
    ASSERT_EQ(general.format(), QImage::Format_RGBA8888);
    EXPECT_EQ(fast.colorSpace(), general.colorSpace());
    int differing = 0;
    for (int y = 0; y < fast.height(); ++y) {
        for (int x = 0; x < fast.width() * 4; ++x) {
            if (fast.constScanLine(y)[x] != general.constScanLine(y)[x] && differing++ == 0) {
                ADD_FAILURE() << "first difference at (" << x / 4 << ", " << y << ") channel " << x % 4 << ": "
                              << int(fast.constScanLine(y)[x]) << " against " << int(general.constScanLine(y)[x]);
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

// PngReader::read gives nullopt when it leaves a file to the general reader. That counts as a
// failure here, and the decodingFailed result returned also fails the callers' error checks.
ImageInput::Result fastRead(const QByteArray& png, QSize maxSize = ImageInput::kThumbnailSize,
                            std::uint64_t maxWholeInflate = PngReader::kMaxWholeInflate)
{
    const std::optional<ImageInput::Result> result = PngReader::read(png, "test.png", maxSize, maxWholeInflate);
    EXPECT_TRUE(result.has_value()) << "left to the general reader";
    return result.value_or(ImageInput::Result{{}, ImageInput::Error::decodingFailed, "left to the general reader"});
}

} // namespace

TEST(PngReader, GivesTheSameImageAsTheGeneralReaderForEveryKind)
{
    // A fixed seed makes every run see the same files. The one generator is shared by all loops,
    // so each combination still gets different samples.
    std::mt19937 random(7);
    // Whole (1 x 1, odd sizes) and reduced (wider than tall, taller than wide, and large enough to
    // be averaged on several threads); interlaced or not, which sizes below 8 leave passes empty.
    const QSize sizes[] = {{1, 1}, {3, 2}, {37, 53}, {403, 211}, {9, 517}, {1100, 250}};
    for (const Kind& kind : kKinds) {
        for (const QSize size : sizes) {
            for (const bool interlaced : {false, true}) {
                SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(size.width()) + "x" + std::to_string(size.height())
                             + (interlaced ? " interlaced" : ""));
                PngSource source = makeSource(kind, size.width(), size.height(), random);
                source.interlaced = interlaced;
                const QByteArray png = source.encoded();
                // The general reader's result is the reference the fast reader must match.
                const ImageInput::Result general = ImageInput::readWithImageReader(png, "test.png");
                ASSERT_EQ(general.error, ImageInput::Error::none) << general.errorText.toStdString();
                // Inflated at once, and a batch of rows at a time (on a thread of its own) as larger
                // images are: the same pixels.
                for (const std::uint64_t maxWholeInflate : {PngReader::kMaxWholeInflate, std::uint64_t(0)}) {
                    SCOPED_TRACE(maxWholeInflate);
                    const ImageInput::Result fast = fastRead(png, ImageInput::kThumbnailSize, maxWholeInflate);
                    ASSERT_EQ(fast.error, ImageInput::Error::none) << fast.errorText.toStdString();
                    expectSameImage(fast.image, general.image);
                }
            }
        }
    }
}

// Qt's reader scrambles the channels of 16-bit RGB with a transparent colour; this reader gives
// what the same pixels give with an alpha channel (0 for the transparent colour).
TEST(PngReader, SixteenBitRgbWithATransparentColorIsReadRight)
{
    std::mt19937 random(13);
    for (const QSize size : {QSize(1, 1), QSize(37, 53), QSize(403, 211)}) {
        SCOPED_TRACE(size.width());
        // The tRNS chunk is the only chunk before the pixels here, so its data starts 8 bytes in,
        // after the length and type fields.
        const PngSource keyed = makeSource({"RGB 16-bit tRNS", 2, 16, true}, size.width(), size.height(), random);
        // The six bytes are the red, green and blue keys, each two bytes big-endian.
        const QByteArray trns = keyed.chunksBeforePixels.mid(8, 6);
        // The same pixels as RGBA 16-bit: alpha 0 where all three channels equal the key, and
        // 0xffff elsewhere.
        PngSource withAlpha = keyed;
        withAlpha.colorType = 6;
        withAlpha.chunksBeforePixels.clear();
        withAlpha.samples.clear();
        for (std::size_t p = 0; p < keyed.samples.size(); p += 3) {
            bool transparent = true;
            for (int c = 0; c < 3; ++c) {
                withAlpha.samples.push_back(keyed.samples[p + std::size_t(c)]);
                transparent &= keyed.samples[p + std::size_t(c)]
                    == (std::uint8_t(trns[2 * c]) << 8 | std::uint8_t(trns[2 * c + 1]));
            }
            withAlpha.samples.push_back(transparent ? 0 : 0xffff);
        }
        const ImageInput::Result expected = ImageInput::readWithImageReader(withAlpha.encoded(), "test.png");
        ASSERT_EQ(expected.error, ImageInput::Error::none);
        // Goes through ImageInput::read, the public entry, rather than PngReader directly, so the
        // result is whatever that entry picks.
        expectSameImage(ImageInput::read(keyed.encoded(), "test.png").image, expected.image);
    }
}

TEST(PngReader, KeepsTheColorSpaceTheGeneralReaderFinds)
{
    // An iCCP chunk holds a name, its null terminator and compression method 0, then the
    // zlib-compressed profile; these are the two zero bytes added in the case below.
    const QByteArray profile = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    const struct {
        const char* name;
        QByteArray chunks;
    } cases[] = {
        {"none", {}},
        {"sRGB", chunk("sRGB", QByteArray(1, '\0'))},
        {"gamma 1.0", chunk("gAMA", bigEndian(100000))},
        {"gamma 2.2 and primaries",
         chunk("gAMA", bigEndian(45455))
             + chunk("cHRM", bigEndian(31270) + bigEndian(32900) + bigEndian(64000) + bigEndian(33000) + bigEndian(30000)
                                 + bigEndian(60000) + bigEndian(15000) + bigEndian(6000))},
        {"ICC profile", chunk("iCCP", QByteArray("Display P3") + QByteArray(2, '\0') + zlibStream(profile))},
    };
    std::mt19937 random(11);
    for (const auto& c : cases) {
        for (const QSize size : {QSize(20, 10), QSize(300, 150)}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(size.width()));
            PngSource source = makeSource({"RGB", 2, 8, false}, size.width(), size.height(), random);
            source.chunksBeforePixels = c.chunks;
            const QByteArray png = source.encoded();
            const ImageInput::Result general = ImageInput::readWithImageReader(png, "test.png");
            ASSERT_EQ(general.error, ImageInput::Error::none);
            expectSameImage(fastRead(png).image, general.image);
        }
    }
    // Beyond matching the general reader, the fast reader must itself turn this embedded profile
    // into Display P3.
    PngSource icc = makeSource({"RGB", 2, 8, false}, 4, 4, random);
    icc.chunksBeforePixels = cases[4].chunks;
    EXPECT_EQ(fastRead(icc.encoded()).image.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
}

// An interlaced image reduced (on several threads) or whole gives the bytes the same image gives
// without interlacing, whichever way that one is inflated.
TEST(PngReader, InterlacedImagesGiveTheSameImageAsNonInterlaced)
{
    std::mt19937 random(3);
    for (const QSize size : {QSize(1, 1), QSize(13, 7), QSize(450, 97), QSize(1500, 1300)}) {
        // The thumbnail size reduces the image; QSize() is the whole-image case named in the test
        // comment.
        for (const QSize maxSize : {ImageInput::kThumbnailSize, QSize()}) {
            SCOPED_TRACE(std::to_string(size.width()) + " " + std::to_string(maxSize.width()));
            PngSource source = makeSource({"RGBA", 6, 8, false}, size.width(), size.height(), random);
            source.interlaced = true;
            // The interlaced file is read once, then compared against the plain file read under
            // both inflate limits.
            const ImageInput::Result read = fastRead(source.encoded(), maxSize);
            ASSERT_EQ(read.error, ImageInput::Error::none) << read.errorText.toStdString();
            source.interlaced = false;
            for (const std::uint64_t maxWholeInflate : {PngReader::kMaxWholeInflate, std::uint64_t(0)})
                expectSameImage(read.image, fastRead(source.encoded(), maxSize, maxWholeInflate).image);
        }
    }
}

TEST(PngReader, DamagedFilesAreRefused)
{
    std::mt19937 random(5);
    const PngSource source = makeSource({"RGB", 2, 8, false}, 640, 360, random);
    // A single IDAT, so the pixel data's offsets can be found from the one chunk.
    const QByteArray png = source.encoded(1);
    // The first byte of the IDAT data, just after its type.
    const qsizetype pixelsAt = png.indexOf("IDAT") + 4;
    const qsizetype pixelsLength = png.indexOf("IEND") - 8 - pixelsAt - 4;

    QByteArray flippedPixelByte = png;
    // Flips bit 0x10 of a byte in the middle of the pixel data, leaving the chunk's checksum as
    // written.
    flippedPixelByte[pixelsAt + pixelsLength / 2] = char(flippedPixelByte[pixelsAt + pixelsLength / 2] ^ 0x10);
    // The same flip with the chunk's checksum made to match: the inflated data is then wrong.
    QByteArray flippedWithChecksum = flippedPixelByte;
    flippedWithChecksum.replace(pixelsAt + pixelsLength, 4, bigEndian(pngCrc32(flippedWithChecksum.mid(pixelsAt - 4, pixelsLength + 4))));
    // A filter type that does not exist, in otherwise sound data.
    QByteArray raw;
    // Four rows of 640 RGB pixels, each byte 0x40, with every filter byte 0 except row 2, which
    // gets type 7, beyond the five PNG defines.
    for (int y = 0; y < 4; ++y)
        raw.append(char(y == 2 ? 7 : 0)).append(QByteArray(source.width * 3, '\x40'));
    // The header says 640 x 4, depth 8, colour type 2, no interlacing, so only the filter byte is
    // wrong.
    const QByteArray badFilterPng = QByteArray("\x89PNG\r\n\x1a\n", 8)
        + chunk("IHDR", bigEndian(640) + bigEndian(4) + QByteArray("\x08\x02\x00\x00\x00", 5))
        + chunk("IDAT", zlibStream(raw)) + chunk("IEND", {});
    // Pixel data that stops short of the rows the header promises, in a whole file.
    const QByteArray shortPixels = QByteArray("\x89PNG\r\n\x1a\n", 8)
        + chunk("IHDR", bigEndian(640) + bigEndian(360) + QByteArray("\x08\x02\x00\x00\x00", 5))
        + chunk("IDAT", zlibStream(raw)) + chunk("IEND", {});
    // The same four rows under a 640 x 360 header with the interlace flag set.
    const QByteArray interlacedShortPixels = QByteArray("\x89PNG\r\n\x1a\n", 8)
        + chunk("IHDR", bigEndian(640) + bigEndian(360) + QByteArray("\x08\x02\x00\x00\x01", 5))
        + chunk("IDAT", zlibStream(raw)) + chunk("IEND", {});
    // An interlaced image whose inflated data is wrong in its last pass, with every checksum right.
    PngSource interlacedSource = source;
    interlacedSource.interlaced = true;
    QByteArray interlacedFlipped = interlacedSource.encoded(1);
    const qsizetype lastPassByte = interlacedFlipped.indexOf("IEND") - 8 - 4 - 40;
    interlacedFlipped[lastPassByte] = char(interlacedFlipped[lastPassByte] ^ 0x01);
    {
        const qsizetype at = interlacedFlipped.indexOf("IDAT") + 4;
        const qsizetype length = interlacedFlipped.indexOf("IEND") - 8 - at - 4;
        interlacedFlipped.replace(at + length, 4, bigEndian(pngCrc32(interlacedFlipped.mid(at - 4, length + 4))));
    }
    // A header promising far more than the data: refused without allocating the whole of it.
    const QByteArray promisesMore = QByteArray("\x89PNG\r\n\x1a\n", 8)
        + chunk("IHDR", bigEndian(8000) + bigEndian(8000) + QByteArray("\x08\x06\x00\x00\x00", 5))
        + chunk("IDAT", zlibStream(raw)) + chunk("IEND", {});

    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"cut in the pixel data", png.left(pixelsAt + pixelsLength / 3)},
        {"cut before the end chunk", png.left(png.size() - 12)},
        {"header only", png.left(33)},
        {"pixel byte flipped", flippedPixelByte},
        {"pixel byte flipped, checksum matching", flippedWithChecksum},
        {"unknown filter", badFilterPng},
        {"fewer rows than the header says", shortPixels},
        {"interlaced, fewer rows than its passes hold", interlacedShortPixels},
        {"interlaced, last pass damaged, checksums matching", interlacedFlipped},
        {"header promises 8000 x 8000", promisesMore},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::uint64_t maxWholeInflate : {PngReader::kMaxWholeInflate, std::uint64_t(0)}) {
            const std::optional<ImageInput::Result> fast
                = PngReader::read(c.bytes, "bad.png", ImageInput::kThumbnailSize, maxWholeInflate);
            // Declining the file (nullopt) is accepted, since the general reader then takes it.
            // Any result the fast reader does give must be decodingFailed with a null image.
            EXPECT_TRUE(!fast || (fast->error == ImageInput::Error::decodingFailed && fast->image.isNull()))
                << "the fast reader took a damaged file, inflating up to " << maxWholeInflate << " at once";
            // The general reader refuses it too.
            EXPECT_NE(ImageInput::readWithImageReader(c.bytes, "bad.png").error, ImageInput::Error::none);
        }
        // The full entry point must refuse every case and name the file, in curly quotes, in its
        // error text.
        const ImageInput::Result read = ImageInput::read(c.bytes, "bad.png");
        EXPECT_NE(read.error, ImageInput::Error::none);
        EXPECT_TRUE(read.image.isNull());
        EXPECT_TRUE(read.errorText.contains("“bad.png”")) << read.errorText.toStdString();
    }
}
