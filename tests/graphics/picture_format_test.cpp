/*
 * Checks that in-memory picture bytes are given the right format code, metafile kind and header
 * facts. Input comes either from the shared PictureCorpus or from small headers assembled by the
 * builders below, which patch fields in with PutU16 and PutU32. Detect passes bytes straight to
 * the sniffer, while StreamOf wraps them in a stream for the tests that also check the position,
 * which has to come back to where it was. Header reading takes the format code as an argument, so
 * those tests do not depend on detection.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "graphics/bmp_headers.hpp"
#include "graphics/image.hpp"
#include "graphics/metafile/metafile_player.hpp"
#include "graphics/tiff_header_reader.hpp"
#include "picture_corpus.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics {
namespace {

using testing::PictureCorpus;
using Bytes = std::vector<uint8_t>;

// Each call builds a separate stream, so a test that checks the position afterwards has to keep
// the returned pointer.
std::shared_ptr<MemoryStream> StreamOf(const Bytes& bytes) { return std::make_shared<MemoryStream>(bytes); }

int32_t Detect(const Bytes& bytes) { return ImageFormatSniffer::DetectFormat(bytes); }

// Stores v little-endian and grows the buffer with zero bytes if the field ends past it. Writing
// at size() therefore appends, and writing further on leaves a zeroed gap.
void PutU32(Bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutU16(Bytes& b, size_t at, uint16_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// An EMF header record of 108 bytes; optionally followed by one record.
Bytes MakeEmf(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t nextType = 14,
              uint16_t plusFlags = 0) {
    // The result is 152 bytes long when nextType is 70 (108 + 44) and 128 bytes long otherwise
    // (108 + 20).
    Bytes b(108, 0);
    PutU32(b, 0, 1);
    PutU32(b, 4, 108);
    PutU32(b, 8, static_cast<uint32_t>(left));
    PutU32(b, 12, static_cast<uint32_t>(top));
    PutU32(b, 16, static_cast<uint32_t>(right));
    PutU32(b, 20, static_cast<uint32_t>(bottom));
    PutU32(b, 40, 0x464D4520);
    // 1920 pixels over 508 mm (20 inches) is 96 dpi, but 1080 over 254 mm (10 inches) is 108 dpi,
    // so the axes differ.
    PutU32(b, 72, 1920);  // device pixels
    PutU32(b, 76, 1080);
    PutU32(b, 80, 508);  // device millimetres
    PutU32(b, 84, 254);
    if (nextType == 70) {
        PutU32(b, 108, 70);
        PutU32(b, 112, 44);
        // The data size is the record size less the three 4-byte fields before the data: 44 - 12 =
        // 32.
        PutU32(b, 116, 32);
        PutU32(b, 120, 0x2B464D45);
        PutU16(b, 124, 0x4001);
        // MetafileKinds turns on this word: 1 is expected to give kEmfPlusDual and 0 to give
        // kEmfPlusOnly.
        PutU16(b, 126, plusFlags);
        b.resize(152, 0);
    } else {
        PutU32(b, 108, nextType);
        PutU32(b, 112, 20);
        b.resize(128, 0);
    }
    return b;
}

// Only the first three words are filled in. The 9 counts 16-bit words, which matches the 18 bytes
// of the buffer; the remaining fields stay zero and the header is still accepted for types 0 and
// 1.
Bytes MakeWmf(int16_t type) {
    Bytes b(18, 0);
    PutU16(b, 0, static_cast<uint16_t>(type));
    PutU16(b, 2, 9);
    PutU16(b, 4, 0x300);
    return b;
}

TEST(PictureFormat, CorpusIsIdentified) {
    const auto& corpus = PictureCorpus::Get();
    ASSERT_TRUE(corpus.ok) << "the corpus tools failed";
    const std::pair<const char*, int32_t> cases[] = {
        {"jfif_cm.jpg", ImageFormatCode::kJpeg}, {"phys.png", ImageFormatCode::kPng},
        {"gif.gif", ImageFormatCode::kGif},      {"bmp3.bmp", ImageFormatCode::kBmp},
        {"bmp4.bmp", ImageFormatCode::kBmp},     {"icon.ico", ImageFormatCode::kIcon},
        {"t_none.tif", ImageFormatCode::kTiff},  {"t_lzw.tif", ImageFormatCode::kTiff},
        {"t_zip.tif", ImageFormatCode::kTiff},   {"t_jpeg.tif", ImageFormatCode::kTiff},
        {"t_packbits.tif", ImageFormatCode::kTiff}, {"t_msb.tif", ImageFormatCode::kTiff},
        {"zint.emf", ImageFormatCode::kEmf},     {"zint.svg", ImageFormatCode::kMarkedText},
    };
    for (const auto& [name, code] : cases) {
        auto s = StreamOf(corpus[name]);
        // Moving away and back makes detection run on a stream that has already been repositioned.
        s->SetPosition(3);
        s->SetPosition(0);
        EXPECT_EQ(ImageFormatSniffer::DetectFormat(s.get()), code) << name;
        EXPECT_EQ(s->Position(), 0) << name;
        EXPECT_TRUE(ImageFormatSniffer::IsLoadable(code));
    }
    // Dropping the 14-byte file header leaves a bare DIB. DetectFormat does not report it, so a
    // caller that accepts such data must ask IsHeaderlessDib as well.
    Bytes dib(corpus["bmp3.bmp"].begin() + 14, corpus["bmp3.bmp"].end());
    EXPECT_EQ(Detect(dib), ImageFormatCode::kUnknown);
    EXPECT_TRUE(ImageFormatSniffer::IsHeaderlessDib(*StreamOf(dib)));
    EXPECT_EQ(ImageFormatSniffer::DetectMetafileType(*StreamOf(corpus["zint.emf"])), MetafileKind::kEmf);
}

TEST(PictureFormat, SignatureEdgeCases) {
    // One byte 0xFF: the TIFF test runs out of data and ends detection.
    auto one = StreamOf({0xFF});
    EXPECT_EQ(ImageFormatSniffer::DetectFormat(one.get()), 0);
    EXPECT_EQ(one->Position(), 0);
    // A null stream and an empty buffer both give 0 instead of throwing.
    EXPECT_EQ(ImageFormatSniffer::DetectFormat(nullptr), 0);
    EXPECT_EQ(Detect({}), 0);
    EXPECT_EQ(Detect({0x49, 0x49, 0x2A, 0x00}), ImageFormatCode::kTiff);
    // The byte-order letters decide: 49 49 passes with 0x07 where a classic TIFF has 0x2A, and 4D
    // 4D passes with nothing after it.
    EXPECT_EQ(Detect({0x49, 0x49, 0x07}), ImageFormatCode::kTiff);
    EXPECT_EQ(Detect({0x4D, 0x4D}), ImageFormatCode::kTiff);
    EXPECT_EQ(Detect({'%', 'P', 'D', 'F', '-', '1'}), ImageFormatCode::kPdf);
    // Being recognised and being loadable are separate answers: PDF has a code of its own but is
    // refused for loading.
    EXPECT_FALSE(ImageFormatSniffer::IsLoadable(ImageFormatCode::kPdf));

    EXPECT_EQ(Detect(MakeWmf(1)), ImageFormatCode::kWmf);
    EXPECT_EQ(Detect(MakeWmf(0)), ImageFormatCode::kWmf);
    EXPECT_FALSE(ImageFormatSniffer::IsWmfHeader(MakeWmf(2)));  // disk metafile type

    Bytes placeable(22, 0);
    // Only the key is set. The checksum field stays 0 although the XOR of the ten words before it
    // is 0x5711, so acceptance here does not depend on the checksum.
    PutU32(placeable, 0, 0x9AC6CDD7);
    EXPECT_TRUE(ImageFormatSniffer::IsPlaceableWmf(placeable));
    EXPECT_EQ(ImageFormatSniffer::DetectMetafileType(*StreamOf(placeable)), MetafileKind::kPlaceableWmf);
    // A non-zero word right after the key is enough to reject the header.
    PutU16(placeable, 4, 7);
    EXPECT_FALSE(ImageFormatSniffer::IsPlaceableWmf(placeable));

    // The EMF signature is looked for at absolute byte 40.
    const Bytes emf = MakeEmf(0, 0, 10, 10);
    EXPECT_EQ(Detect(emf), ImageFormatCode::kEmf);
    Bytes shifted(100, 0x20);
    shifted.insert(shifted.end(), emf.begin(), emf.end());
    auto s = StreamOf(shifted);
    // The EMF data starts exactly at the stream position, yet byte 40 of the whole stream lies in
    // the 0x20 filler, so the result is not kEmf. The position must return to 100, not to 0.
    s->SetPosition(100);
    EXPECT_NE(ImageFormatSniffer::DetectFormat(s.get()), ImageFormatCode::kEmf);
    EXPECT_EQ(s->Position(), 100);

    // BMP: a bits offset beyond the stated size is no BMP; size 0 is not checked.
    Bytes bmp = PictureCorpus::Get()["bmp3.bmp"];
    PutU32(bmp, 10, static_cast<uint32_t>(bmp.size() + 1));
    EXPECT_NE(Detect(bmp), ImageFormatCode::kBmp);
    // The bits offset is still size + 1 here; changing the stated size to 0 is what makes
    // detection succeed.
    PutU32(bmp, 2, 0);
    EXPECT_EQ(Detect(bmp), ImageFormatCode::kBmp);

    // PICT version 2 and version 1 openings.
    Bytes pict2(16, 0);
    // Bytes 0 to 9 are the size word and the frame. They stay zero, so an empty frame does not
    // prevent detection.
    pict2[10] = 0x00, pict2[11] = 0x11, pict2[12] = 0x02, pict2[13] = 0xFF;
    EXPECT_EQ(Detect(pict2), ImageFormatCode::kPict);
    Bytes pict1(24, 0);
    pict1[10] = 0x01, pict1[11] = 0x11, pict1[22] = 0x11, pict1[23] = 0x01;
    EXPECT_EQ(Detect(pict1), ImageFormatCode::kPict);

    Bytes tagged = {0, 0, 0, 0x1C, 'f', 't', 'y', 'p', 'a', 'v', 'i', 'f', 0, 0, 0, 0};
    // The box states a length of 0x1C, or 28 bytes, but only 16 are present; the type is still
    // found.
    EXPECT_EQ(Detect(tagged), ImageFormatCode::kTaggedBinary);
    EXPECT_FALSE(ImageFormatSniffer::IsLoadable(ImageFormatCode::kTaggedBinary));
}

TEST(PictureFormat, MarkedTextNeedsTheMainMarker) {
    const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg'/>";
    EXPECT_EQ(Detect(Bytes(svg.begin(), svg.end())), ImageFormatCode::kMarkedText);
    // The declaration and a long comment push the root element past the first sample.
    std::string late = "<?xml version='1.0'?><!--" + std::string(700, 'x') + "--><svg/>";
    // The root element starts at offset 21 + 4 + 700 + 3 = 728.
    EXPECT_EQ(Detect(Bytes(late.begin(), late.end())), ImageFormatCode::kMarkedText);
    std::string plain = "<?xml version='1.0'?><html/>";
    // The same XML declaration with another root gives kUnknown, so the declaration alone decides
    // nothing.
    EXPECT_EQ(Detect(Bytes(plain.begin(), plain.end())), ImageFormatCode::kUnknown);
}

TEST(PictureFormat, MetafileKinds) {
    EXPECT_EQ(ImageFormatSniffer::DetectMetafileType(*StreamOf(MakeEmf(0, 0, 9, 9, 70, 1))), MetafileKind::kEmfPlusDual);
    EXPECT_EQ(ImageFormatSniffer::DetectMetafileType(*StreamOf(MakeEmf(0, 0, 9, 9, 70, 0))), MetafileKind::kEmfPlusOnly);
    EXPECT_EQ(ImageFormatSniffer::DetectMetafileType(*StreamOf(MakeEmf(0, 0, 9, 9, 14))), MetafileKind::kEmf);
    EXPECT_EQ(ImageFormatSniffer::DetectMetafileType(*StreamOf(MakeWmf(1))), MetafileKind::kWmf);
    // Three bytes are too short for a metafile header and give kNone, not an exception.
    EXPECT_EQ(ImageFormatSniffer::DetectMetafileType(*StreamOf({1, 2, 3})), MetafileKind::kNone);
}

struct HeaderCase {
    const char* file;
    int32_t code;
    int32_t width, height;
    double dpiX, dpiY;
    // Tells a filled-in 96 dpi from a real one: icon.ico and zint.svg expect 96 with false, so the
    // value alone cannot show it.
    bool defaulted;
};

TEST(PictureFormat, HeaderFactsOfTheCorpus) {
    const auto& corpus = PictureCorpus::Get();
    ASSERT_TRUE(corpus.ok);
    // PNG and BMP densities are per metre, hence the division by inches per metre: 5905 / 39.37 is
    // about 149.99 dpi. The 299.72 is 118 dots per centimetre times 2.54.
    const HeaderCase cases[] = {
        {"jfif_cm.jpg", ImageFormatCode::kJpeg, 37, 23, 299.72, 299.72, false},
        {"jfif_in.jpg", ImageFormatCode::kJpeg, 37, 23, 300, 300, false},
        {"phys.png", ImageFormatCode::kPng, 37, 23, 5905 / 39.37007874015748, 5905 / 39.37007874015748, false},
        {"phys_unit0.png", ImageFormatCode::kPng, 37, 23, 96, 96, true},
        {"nophys.png", ImageFormatCode::kPng, 37, 23, 96, 96, true},
        {"gif.gif", ImageFormatCode::kGif, 37, 23, 96, 96, true},
        {"bmp3.bmp", ImageFormatCode::kBmp, 37, 23, 96, 96, true},
        {"bmp4.bmp", ImageFormatCode::kBmp, 37, 23, 4724 / 39.37007874015748, 4724 / 39.37007874015748, false},
        {"icon.ico", ImageFormatCode::kIcon, 16, 10, 96, 96, false},
        {"t_none.tif", ImageFormatCode::kTiff, 37, 23, 200, 200, false},
        {"t_msb.tif", ImageFormatCode::kTiff, 37, 23, 96, 96, true},
        {"zint.svg", ImageFormatCode::kMarkedText, 100, 100, 96, 96, false},
    };
    for (const HeaderCase& c : cases) {
        auto s = StreamOf(corpus[c.file]);
        const ImageHeaderInfo h = ImageFormatSniffer::ReadHeaderInfo(s, c.code);
        EXPECT_EQ(s->Position(), 0) << c.file;
        EXPECT_EQ(h.Width(), c.width) << c.file;
        EXPECT_EQ(h.Height(), c.height) << c.file;
        // The tolerance absorbs rounding but still keeps 299.72 apart from 300, so a mixed-up
        // density unit would fail.
        EXPECT_NEAR(h.HorizontalResolution(), c.dpiX, 0.02) << c.file;
        EXPECT_NEAR(h.VerticalResolution(), c.dpiY, 0.02) << c.file;
        EXPECT_EQ(h.ResolutionDefaulted(), c.defaulted) << c.file;
    }
}

TEST(PictureFormat, HeaderEdgeCases) {
    // A TIFF whose x resolution is 193/2: integer quotient 96.
    Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 3, 0};
    // Appends one 12-byte directory entry. The offset is taken first because each write grows the
    // buffer.
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        const size_t at = tiff.size();
        PutU16(tiff, at, tag);
        PutU16(tiff, at + 2, type);
        PutU32(tiff, at + 4, count);
        PutU32(tiff, at + 8, value);
    };
    entry(256, 3, 1, 640);
    entry(282, 5, 1, 50);
    entry(283, 5, 1, 58);
    // The entries start at 10 and end at 46, and the four bytes up to 50 become the zero
    // next-directory offset. The two rationals then sit at 50 and 58, as the entries state.
    PutU32(tiff, 50, 193);
    PutU32(tiff, 54, 2);
    PutU32(tiff, 58, 7);
    PutU32(tiff, 62, 0);  // a zero denominator gives 0
    auto s = StreamOf(tiff);
    MemoryStream raw(tiff);
    // The reader parses in its constructor, so its fields can be read straight away.
    const TiffHeaderReader reader(raw);
    EXPECT_EQ(reader.width, 640u);
    EXPECT_EQ(reader.xResolution, 96);
    EXPECT_EQ(reader.yResolution, 0);
    // The reader shows plain tag values; this call fills the missing height with 100 and flags the
    // resolution as defaulted.
    const ImageHeaderInfo h = ImageFormatSniffer::ReadHeaderInfo(s, ImageFormatCode::kTiff);
    EXPECT_EQ(h.Width(), 640);
    EXPECT_EQ(h.Height(), 100);  // no length tag
    EXPECT_TRUE(h.ResolutionDefaulted());

    // A damaged JPEG falls back to the empty header.
    const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00};
    // The data breaks off inside the first segment's length field. Unlike the truncated PNG below,
    // this does not throw.
    const ImageHeaderInfo j = ImageFormatSniffer::ReadHeaderInfo(StreamOf(jpeg), ImageFormatCode::kJpeg);
    EXPECT_EQ(j.Width(), 0);
    EXPECT_TRUE(j.ResolutionDefaulted());

    // An icon with no entries names the index and the count.
    const Bytes icon = {0, 0, 1, 0, 0, 0};
    EXPECT_THROW(ImageFormatSniffer::ReadHeaderInfo(StreamOf(icon), ImageFormatCode::kIcon), ArgumentException);

    // PICT frames: 72 dpi when not empty, defaulted 96 when empty.
    Bytes pict(16, 0);
    pict[6] = 0, pict[7] = 40, pict[8] = 0, pict[9] = 80;  // bottom 40, right 80
    const ImageHeaderInfo p = ImageFormatSniffer::ReadHeaderInfo(StreamOf(pict), ImageFormatCode::kPict);
    // The frame is stored big-endian as top, left, bottom, right from byte 2. Top and left are 0,
    // so the size is 80 - 0 by 40 - 0.
    EXPECT_EQ(p.Width(), 80);
    EXPECT_EQ(p.Height(), 40);
    EXPECT_DOUBLE_EQ(p.HorizontalResolution(), 72);
    Bytes emptyPict(16, 0);
    EXPECT_TRUE(ImageFormatSniffer::ReadHeaderInfo(StreamOf(emptyPict), ImageFormatCode::kPict).ResolutionDefaulted());

    // A truncated PNG header reaches the caller.
    Bytes png(PictureCorpus::Get()["phys.png"].begin(), PictureCorpus::Get()["phys.png"].begin() + 12);
    // Twelve bytes hold the 8-byte signature and the first chunk's length, so reading runs out at
    // the chunk type.
    EXPECT_THROW(ImageFormatSniffer::ReadHeaderInfo(StreamOf(png), ImageFormatCode::kPng), EndOfDataException);
}

}  // namespace
}  // namespace zelkar::graphics
