/*
 * Checks the conversion of device-independent bitmaps (DIBs), which have no file header, into
 * complete BMP files. The helpers build a DIB byte by byte in little-endian order, Source puts a
 * reader over it, and the converter's result is compared at fixed offsets. A result consists of a
 * 14-byte file header, a 40-byte information header or a 108-byte V4 one, then masks or a palette
 * if there are any, then the pixel bits. The last test feeds the same readers cut and damaged
 * input and accepts either a consistent file or a library error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "graphics/bmp_headers.hpp"
#include "util/errors.hpp"
#include "util/stream.hpp"

using namespace zelkar;
using namespace zelkar::graphics;

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Does no bounds check of its own, so the tests assert the buffer's size before they read fields
// from it.
uint32_t Get32(const Bytes& b, size_t at) {
    return uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) | (uint32_t{b[at + 3]} << 24);
}
uint16_t Get16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// A bitmap information header of the given size (40 and more), extra bytes zero.
Bytes InfoHeader(uint32_t size, int32_t w, int32_t h, uint16_t bits, uint32_t compression, uint32_t colorsUsed = 0) {
    Bytes b;
    Put32(b, size);
    // The cast keeps the two's complement bits, so a negative width or height is stored unchanged.
    Put32(b, static_cast<uint32_t>(w));
    Put32(b, static_cast<uint32_t>(h));
    Put16(b, 1);
    Put16(b, bits);
    Put32(b, compression);
    Put32(b, 0);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, colorsUsed);
    Put32(b, 0);
    // Masks inside a larger header start out as zero too; a test that needs them writes them at
    // offset 40.
    b.resize(size, 0);
    return b;
}

// Steps of 7 modulo 256 do not repeat within 256 bytes, and each block gets its own seed, so
// shifted or swapped blocks show up in a comparison.
Bytes Pattern(size_t n, uint8_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
    return b;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The stream must be declared before the reader: members are initialised in declaration order, and
// the reader is built from *stream.
struct Source {
    std::shared_ptr<MemoryStream> stream;
    BinaryReader reader;
    explicit Source(const Bytes& data) : stream(std::make_shared<MemoryStream>(data, false)), reader(*stream) {}
};

Bytes Tail(const Bytes& b, size_t from) { return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.end()); }

}  // namespace

TEST(DibHeader, PaletteSizes) {
    struct Case {
        uint16_t bits;
        uint32_t compression, colorsUsed;
        int64_t size;
    };
    // Without a colour count, 8 bits give 256 entries of four bytes, 1024 in all; a count of 3
    // gives 12. Compression 3 at 16 or 32 bits counts three four-byte masks instead. The last case
    // needs a 64-bit result, as 0xFFFFFFFF * 4 does not fit in 32 bits.
    const Case cases[] = {{8, 0, 0, 1024}, {4, 0, 3, 12}, {24, 0, 0, 0}, {32, 3, 0, 12},
                          {16, 0, 0, 0},   {16, 3, 0, 12}, {1, 0, 0, 8},  {8, 0, 0xFFFFFFFF, int64_t{0xFFFFFFFF} * 4}};
    for (const Case& c : cases) {
        DibHeader h;
        h.bitCount = c.bits;
        h.compression = c.compression;
        h.colorsUsed = c.colorsUsed;
        EXPECT_EQ(h.GetPaletteSize(), c.size) << c.bits << " bits";
    }
}

TEST(BmpHeaders, WrittenLayouts) {
    MemoryStream out;
    BinaryWriter w(out);
    BitmapFileHeader fh;
    fh.fileSize = 70;
    fh.bitsOffset = 54;
    fh.Write(w);
    DibHeader h;
    h.headerSize = 124;  // written as 40 whatever was read
    h.width = 2;
    h.height = -3;
    h.planes = 1;
    h.bitCount = 24;
    h.Write(w);
    const Bytes b = out.ToArray();
    ASSERT_EQ(b.size(), 54u);
    EXPECT_EQ(Get16(b, 0), 0x4D42);
    EXPECT_EQ(Get32(b, 2), 70u);
    EXPECT_EQ(Get32(b, 10), 54u);
    EXPECT_EQ(Get32(b, 14), 40u);
    // The sign of the height must survive writing, because a negative height marks rows stored
    // from the top down.
    EXPECT_EQ(static_cast<int32_t>(Get32(b, 22)), -3);
    EXPECT_EQ(Get16(b, 28), 24);

    // The V4 form does not keep the 24 bits of its source header: it states 32 bits with
    // compression 3 and carries its own masks.
    const DibHeaderV4 v4 = ImageFormatSniffer::MakeV4Header(h);
    MemoryStream out4;
    BinaryWriter w4(out4);
    v4.Write(w4);
    const Bytes c = out4.ToArray();
    ASSERT_EQ(c.size(), 108u);
    EXPECT_EQ(Get32(c, 0), 108u);
    EXPECT_EQ(Get16(c, 14), 32);
    EXPECT_EQ(Get32(c, 16), 3u);
    EXPECT_EQ(Get32(c, 40), 0x00FF0000u);
    EXPECT_EQ(Get32(c, 52), 0xFF000000u);
    EXPECT_EQ(Get32(c, 56), 0x57696E20u);

    const std::vector<ArgbColor> palette{ArgbColor::FromArgb(0xFF112233), ArgbColor::FromArgb(0x80445566)};
    // Entries are stored as blue, green, red and a zero byte, so 0xFF112233 becomes 33 22 11 00
    // and alpha is dropped.
    EXPECT_EQ(ImageFormatSniffer::PaletteToBytes(palette), (Bytes{0x33, 0x22, 0x11, 0, 0x66, 0x55, 0x44, 0}));
}

TEST(DibToBmp, InfoHeaderDibBecomesFile) {
    const Bytes bits = Pattern(16, 1);  // 2 x 2 at 24 bits: rows of 8 bytes
    Source src(Concat({InfoHeader(40, 2, 2, 24, 0), bits}));
    // The length covers header and bits, 40 + 16 = 56; the file header adds 14 to make 70.
    const Bytes bmp = ImageFormatSniffer::ReadDibAsBmp(src.reader, 56);
    ASSERT_EQ(bmp.size(), 70u);
    EXPECT_EQ(Get32(bmp, 2), 70u);
    EXPECT_EQ(Get32(bmp, 10), 54u);
    EXPECT_EQ(Tail(bmp, 54), bits);
    // The caller's stream stays open and usable.
    EXPECT_FALSE(src.stream->IsClosed());
    EXPECT_EQ(src.stream->Position(), 56);
}

TEST(DibToBmp, LargerHeadersAreWrittenAsInfoHeaders) {
    // A V5 header without bit fields: its extra bytes are skipped.
    const Bytes bits = Pattern(16, 3);
    Source src(Concat({InfoHeader(124, 2, 2, 24, 0), bits}));
    const Bytes bmp = ImageFormatSniffer::ReadDibAsBmp(src.reader, 140);
    // The 84 bytes beyond the first 40 of the V5 header are gone, so the file is as large as one
    // made from a plain 40-byte header.
    ASSERT_EQ(bmp.size(), 70u);
    EXPECT_EQ(Get32(bmp, 14), 40u);
    EXPECT_EQ(Tail(bmp, 54), bits);
}

TEST(DibToBmp, BitFieldMasksComeFromLargerHeaders) {
    for (uint32_t size : {52u, 56u, 108u, 124u}) {
        SCOPED_TRACE(size);
        Bytes header = InfoHeader(size, 2, 2, 32, 3);
        const uint32_t masks[3] = {0x0000F800, 0x000007E0, 0x0000001F};
        for (int i = 0; i < 3; ++i) std::memcpy(header.data() + 40 + 4 * i, &masks[i], 4);
        const Bytes bits = Pattern(16, 9);
        Source src(Concat({header, bits}));
        const Bytes bmp = ImageFormatSniffer::ReadDibAsBmp(src.reader, static_cast<int64_t>(size + 16));
        // The masks move from inside the header to just behind the new 40-byte one, which puts the
        // bits at 14 + 40 + 12 = 66 for all four header sizes.
        ASSERT_EQ(bmp.size(), 14u + 40 + 12 + 16);
        EXPECT_EQ(Get32(bmp, 10), 66u);
        EXPECT_EQ(Get32(bmp, 54), masks[0]);
        EXPECT_EQ(Get32(bmp, 58), masks[1]);
        EXPECT_EQ(Get32(bmp, 62), masks[2]);
        EXPECT_EQ(Tail(bmp, 66), bits);  // no pixel bytes taken as masks
    }
    // A 40-byte header keeps its masks after the header.
    const Bytes masks = Pattern(12, 50);
    const Bytes bits = Pattern(8, 70);
    Source src(Concat({InfoHeader(40, 2, 2, 16, 3), masks, bits}));
    const Bytes bmp = ImageFormatSniffer::ReadDibAsBmp(src.reader, 60);
    ASSERT_EQ(bmp.size(), 74u);
    EXPECT_EQ(Bytes(bmp.begin() + 54, bmp.begin() + 66), masks);
    EXPECT_EQ(Tail(bmp, 66), bits);
}

TEST(DibToBmp, CoreHeaderPaletteWidensToFourBytes) {
    // The 12-byte core header has 16-bit width and height, and its palette entries are three bytes
    // long.
    Bytes core;
    Put32(core, 12);
    Put16(core, 2);
    Put16(core, 2);
    Put16(core, 1);
    Put16(core, 1);
    const Bytes triples{0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
    const Bytes bits = Pattern(8, 5);
    Source src(Concat({core, triples, bits}));
    const Bytes bmp = ImageFormatSniffer::ReadDibAsBmp(src.reader, 26);
    // The input is 12 + 6 + 8 = 26 bytes. The two palette entries grow from 6 to 8 bytes, each
    // with a zero added, so the bits start at 62.
    ASSERT_EQ(bmp.size(), 14u + 40 + 8 + 8);
    EXPECT_EQ(Get32(bmp, 18), 2u);  // width as a 32-bit field
    EXPECT_EQ(Bytes(bmp.begin() + 54, bmp.begin() + 62), (Bytes{0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 0}));
    EXPECT_EQ(Tail(bmp, 62), bits);
}

TEST(DibToBmp, PaletteOutsideTheDibLengthIsLeftOut) {
    // An 8-bit DIB whose stated length does not cover its 1024-byte palette.
    const Bytes rest = Pattern(100, 2);
    Source src(Concat({InfoHeader(40, 4, 4, 8, 0), rest}));
    // 40 + 100 = 140 bytes cannot hold the palette, so all 100 bytes after the header are passed
    // on as bits and the bits offset stays at 54.
    const Bytes bmp = ImageFormatSniffer::ReadDibAsBmp(src.reader, 140);
    ASSERT_EQ(bmp.size(), 154u);
    EXPECT_EQ(Get32(bmp, 10), 54u);
    EXPECT_EQ(Tail(bmp, 54), rest);
}

TEST(DibToBmp, BitsAtAnOffsetAndTheV4Form) {
    const Bytes header = InfoHeader(40, 2, 1, 4, 0, 2);
    const Bytes palette = Pattern(8, 40);
    const Bytes gap(20, 0xEE);
    const Bytes bits = Pattern(4, 90);
    const Bytes data = Concat({header, palette, gap, bits});
    {
        Source src(data);
        // The bits start at 40 + 8 + 20 = 68. The palette is taken from behind the header and the
        // gap is skipped, so none of the 0xEE bytes reach the file.
        const Bytes bmp = ImageFormatSniffer::ReadDibAsBmpAt(src.reader, 68, 4);
        ASSERT_EQ(bmp.size(), 14u + 40 + 8 + 4);
        EXPECT_EQ(Get32(bmp, 10), 62u);
        EXPECT_EQ(Bytes(bmp.begin() + 54, bmp.begin() + 62), palette);
        EXPECT_EQ(Tail(bmp, 62), bits);
    }
    {
        Source src(data);
        const Bytes bmp = ImageFormatSniffer::ReadDibAsBmpV4(src.reader, 68, 4);
        ASSERT_EQ(bmp.size(), 14u + 108 + 8 + 4);
        // The longer header moves the bits to 14 + 108 + 8 = 130; the palette bytes are still
        // counted.
        EXPECT_EQ(Get32(bmp, 10), 130u);
        EXPECT_EQ(Get32(bmp, 14), 108u);
        EXPECT_EQ(Get16(bmp, 28), 32);
        EXPECT_EQ(Get32(bmp, 30), 3u);
        EXPECT_EQ(Tail(bmp, 130), bits);
    }
}

TEST(DibToBmp, ShortBitsArePaddedOnlyUpToThePicture) {
    const Bytes header = InfoHeader(40, 2, 2, 24, 0);  // needs 16 bytes of bits
    const Bytes some = Pattern(10, 4);
    {
        Source src(Concat({header, some}));
        const Bytes bmp = ImageFormatSniffer::ReadDibAsBmpAt(src.reader, 40, 16);
        ASSERT_EQ(bmp.size(), 70u);
        Bytes expected = some;
        // Ten of the sixteen bytes exist, so the last six must be zeros.
        expected.resize(16, 0);
        EXPECT_EQ(Tail(bmp, 54), expected);
    }
    {
        Source src(Concat({header, some}));
        // A request far beyond the 16 bytes the picture needs must fail, not be filled up with
        // zeros.
        EXPECT_THROW(ImageFormatSniffer::ReadDibAsBmpAt(src.reader, 40, 1 << 30), EndOfDataException);
    }
    {
        // A header longer than the stated DIB.
        Source src(Concat({InfoHeader(124, 2, 2, 24, 0), some}));
        EXPECT_THROW(ImageFormatSniffer::ReadDibAsBmp(src.reader, 60), FormatException);
    }
}

TEST(DibHeaderReader, MalformedSizesFail) {
    // The sizes are zero, negative, between the known header sizes, or larger than the data. The
    // buffer holds 100 bytes, so 5, 13 and 15 cannot fail merely for lack of input, while 200 runs
    // past the end.
    for (int32_t size : {0, 5, -1, 13, 15, 0x7FFFFFFF, 200}) {
        Bytes b = InfoHeader(40, 2, 2, 24, 0);
        std::memcpy(b.data(), &size, 4);
        b.resize(100, 0);
        Source src(b);
        EXPECT_THROW(DibHeaderReader::Read(src.reader), Error) << size;
    }
    // A 16-byte header has no compression or later fields.
    Bytes b16 = InfoHeader(40, 3, 4, 24, 3);
    // Changing the low byte is enough, as 40 fits in one byte. The compression value 3 now lies
    // just behind the 16-byte header, so reading 0 proves that the reader stopped in time.
    b16[0] = 16;
    Source src(b16);
    const DibHeader h = DibHeaderReader::Read(src.reader);
    EXPECT_EQ(h.width, 3);
    EXPECT_EQ(h.compression, 0u);
    EXPECT_EQ(src.stream->Position(), 16);

    // An OS/2 header of 24 bytes: its own fields are read, the palette after
    // it is not taken for the colour count; a DIB that ends there still reads.
    Bytes b24 = InfoHeader(40, 3, 4, 8, 0);
    b24[0] = 24;
    // In a 40-byte header the resolution and colour count would lie here, so a reader that went on
    // past byte 24 would return 0xEE bytes instead of zeros.
    std::fill(b24.begin() + 24, b24.end(), uint8_t{0xEE});
    Bytes shortDib(b24.begin(), b24.begin() + 24);
    for (const Bytes& data : {b24, shortDib}) {
        Source os2(data);
        const DibHeader o = DibHeaderReader::Read(os2.reader);
        EXPECT_EQ(o.bitCount, 8);
        EXPECT_EQ(o.imageSize, 0u);
        EXPECT_EQ(o.colorsUsed, 0u);
        EXPECT_EQ(o.xPelsPerMeter, 0);
        EXPECT_EQ(os2.stream->Position(), 24);
    }
}

// Every prefix and many random mutations of valid DIBs: each reader either
// builds a file or fails with a library failure, never reading out of bounds.
TEST(DibToBmp, TruncatedAndMutatedInputFailsCleanly) {
    Bytes v5 = InfoHeader(124, 3, 3, 32, 3);
    // One sample for each layout: a full 8-bit palette, masks behind a 40-byte header, a V5 header
    // with its masks inside, and a core header with 16 three-byte palette entries.
    const Bytes samples[] = {
        Concat({InfoHeader(40, 4, 4, 8, 0), Pattern(1024, 1), Pattern(16, 2)}),
        Concat({InfoHeader(40, 2, 2, 16, 3), Pattern(12, 3), Pattern(8, 4)}),
        Concat({v5, Pattern(36, 5)}),
        Concat({Bytes{12, 0, 0, 0, 2, 0, 2, 0, 1, 0, 4, 0}, Pattern(48, 6), Pattern(8, 7)}),
    };
    auto runAll = [](const Bytes& data, int64_t length) {
        // Offset 60 can fall inside a header or palette, and offset 0 points at the header itself,
        // so the readers also meet bits that overlap other parts.
        const int64_t bitsOffset = length > 60 ? 60 : 0;
        for (int which = 0; which < 3; ++which) {
            // Each reader gets a new stream, because the one before has moved the position or
            // stopped midway.
            Source src(data);
            // Only library errors are caught; any other exception leaves the lambda and fails the
            // test.
            try {
                Bytes out;
                if (which == 0) out = ImageFormatSniffer::ReadDibAsBmp(src.reader, length);
                if (which == 1) out = ImageFormatSniffer::ReadDibAsBmpAt(src.reader, bitsOffset, length / 2);
                if (which == 2) out = ImageFormatSniffer::ReadDibAsBmpV4(src.reader, bitsOffset, length / 2);
                // 54 bytes are the file header plus the smallest header written. The stated file
                // size must match the real one, and the bits offset may not lie past the end.
                ASSERT_GE(out.size(), 54u);
                ASSERT_EQ(Get32(out, 2), out.size());
                ASSERT_LE(Get32(out, 10), out.size());
            } catch (const Error&) {
            }
        }
    };
    for (const Bytes& sample : samples) {
        // The stated length stays that of the whole sample while the data is cut to n bytes, so
        // the readers are promised more than they can read. The last step is the intact sample.
        for (size_t n = 0; n <= sample.size(); ++n) {
            runAll(Bytes(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(n)),
                   static_cast<int64_t>(sample.size()));
        }
    }
    // The fixed seed makes the same mutations on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 4000; ++round) {
        Bytes data = samples[round % 4];
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int f = 0; f < flips; ++f) {
            // Changes stay within the first 60 bytes, where the sizes, counts and offsets that
            // steer the readers are found.
            const size_t at = rng() % std::min<size_t>(data.size(), 60);
            const uint32_t kind = rng() % 4;
            // Besides random bytes, 0xFF, 0x00 and 0x80 push fields to their extremes: 0xFF in the
            // top byte of a height of 2 makes it negative.
            data[at] = kind == 0 ? 0xFF : kind == 1 ? 0x00 : kind == 2 ? 0x80 : static_cast<uint8_t>(rng());
        }
        // Here the stated length is true and only the contents are damaged, the reverse of the
        // prefix loop.
        runAll(data, static_cast<int64_t>(data.size()));
    }
}
