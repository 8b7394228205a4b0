// Identification of pictures by content and the header facts they state.

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "graphics/binary_helpers.hpp"
#include "graphics/bitmap_codec.hpp"
#include "graphics/bmp_headers.hpp"
#include "graphics/image.hpp"
#include "graphics/metafile/metafile_player.hpp"
#include "graphics/tiff_header_reader.hpp"
#include "util/encoding.hpp"
#include "util/errors.hpp"
#include "util/stream_text_reader.hpp"

#include "graphics/image_sniffer_reader.hpp"

namespace zelkar::graphics {

using detail::Reader;
using detail::Restoring;

namespace {

// Marked text: SVG, found by its root element, with the XML declaration as
// the second marker that asks for a longer sample.
constexpr std::u16string_view kMainMarker = u"<svg";
constexpr std::u16string_view kSecondMarker = u"<?xml";
// Tagged binary: the ISO media file type box of AVIF ("ftypavif", "ftypavis").
constexpr char kBinaryTag[] = "ftypav";

// Wants 18 readable bytes: a type word of 0 or 1, the header size of 9 words, 12 bytes passed
// over, and a closing zero word at offset 16. The length guard comes first, so a short stream is a
// plain miss and not a failure.
bool WmfHeaderAt(Stream& s) {
    if (s.Length() < 18) return false;
    Reader r(s);
    const int16_t type = r.I16LE();
    if (type != 0 && type != 1) return false;
    if (r.I16LE() != 9) return false;
    r.Skip(2 + 4 + 2 + 4);
    return r.I16LE() == 0;
}

// Six bytes decide: the placeable key, stored low byte first, and the zero word after it. The
// ordinary WMF header that follows is not looked at.
bool PlaceableWmfAt(Stream& s) {
    Reader r(s);
    if (r.Remaining() < 6) return false;
    if (r.U32LE() != 0x9AC6CDD7u) return false;
    return r.I16LE() == 0;
}

// An EMF opens with a record of type 1 and carries the characters " EMF" at offset 40, so 44 bytes
// are needed. Seek counts from the start of the stream, not from the position.
bool EmfAt(Stream& s) {
    Reader r(s);
    if (r.Remaining() < 44) return false;
    if (r.U32LE() != 1) return false;
    r.Seek(40);
    return r.U32LE() == 0x464D4520u;
}

// The file starts with FF D8, which reads as 0xD8FF low byte first.
bool JpegAt(Stream& s) { return Reader(s).U16LE() == 0xD8FF; }

// The eight signature bytes 89 50 4E 47 0D 0A 1A 0A are compared as two little-endian words. The
// second is read only if the first matches.
bool PngAt(Stream& s) {
    Reader r(s);
    return r.U32LE() == 0x474E5089u && r.U32LE() == 0x0A1A0A0Du;
}

// Two letters are weak evidence, so the fields after "BM" must be plausible too: the pixel offset,
// the header size, one plane and a known bit depth.
bool BmpAt(Stream& s) {
    Reader r(s);
    if (r.U16LE() != 0x4D42) return false;
    const uint32_t size = r.U32LE();
    r.U32LE();
    const uint32_t offset = r.U32LE();
    // A file size of 0 is tolerated and then says nothing about the offset; any other size must
    // reach at least to the pixels.
    if (size != 0 && offset > size) return false;
    const uint32_t header = r.U32LE();
    // The 12-byte header stores width and height as 16-bit fields, 4 bytes together, while longer
    // ones use 32 bits each, 8 bytes. Passing the right amount puts the next read on the plane
    // count.
    if (header == 12) {
        r.U32LE();
    } else if (header < 16) {
        return false;
    } else {
        r.U32LE();
        r.U32LE();
    }
    if (r.U16LE() != 1) return false;
    const uint16_t bits = r.U16LE();
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

bool PictAt(Stream& s) {
    if (s.Length() <= 12) return false;
    Reader r(s);
    // The first ten bytes are a size word and the four words of the frame; the version opcode
    // comes after them.
    r.Skip(10);
    const uint16_t op = r.U16BE();
    if (op == 0x0011) return r.U16BE() == 0x02FF;
    if (op != 0x0111) return false;
    r.Skip(10);
    return r.U8() == 0x11 && r.U8() == 0x01;
}

// The mask drops the fourth byte, so "GIF" matches whatever version follows.
bool GifAt(Stream& s) {
    Reader r(s);
    if (r.Remaining() < 4) return false;
    return (r.U32LE() & 0xFFFFFFu) == 0x464947u;
}

// Only the byte order mark, "II" or "MM", is compared. Both repeat one byte, so the order in which
// the word is read does not matter.
bool TiffAt(Stream& s) {
    const uint16_t order = Reader(s).U16LE();
    return order == 0x4949 || order == 0x4D4D;
}

bool PdfAt(Stream& s) {
    const std::vector<uint8_t> head = StreamHelpers::PeekBytes(s, 4);
    return std::memcmp(head.data(), "%PDF", 4) == 0;
}

bool MarkedTextAt(Stream& s) {
    // The reader keeps a reference to the stream for its own lifetime only.
    std::shared_ptr<Stream> borrowed(&s, [](Stream*) {});
    StreamTextReader reader(borrowed, Encodings::Utf8());
    reader.Rewind();
    if (reader.Contains(kMainMarker)) return true;
    // A long prolog can push the root element out of the first sample. More is read only when an
    // XML declaration was seen, so other data costs one sample.
    if (!reader.Contains(kSecondMarker)) return false;
    reader.ReadMore();
    return reader.Contains(kMainMarker);
}

bool TaggedBinaryAt(Stream& s) {
    Reader r(s);
    if (r.Remaining() < 16) return false;
    uint8_t head[16];
    r.Read(head, 16);
    // Bytes 0 to 3 hold the box size, so the tag is compared at 4. Its six characters cover both
    // brands.
    return std::memcmp(head + 4, kBinaryTag, 6) == 0;
}

// Accepts the directory 0, 1, count and then walks all its 16-byte entries, each with a zero
// reserved byte and at most one plane. A count larger than the data runs into the reader's
// end-of-data failure.
bool IconAt(Stream& s) {
    Reader r(s);
    if (r.U16LE() != 0 || r.U16LE() != 1) return false;
    const uint16_t count = r.U16LE();
    if (count == 0) return false;
    for (uint16_t i = 0; i < count; ++i) {
        r.U8();
        r.U8();
        r.U8();
        if (r.U8() != 0) return false;
        const uint16_t planes = r.U16LE();
        if (planes > 1) return false;
        r.U16LE();
        r.U32LE();
        r.U32LE();
    }
    return true;
}

// Copies the bytes into a stream of their own. The three tests used with it check the length
// before reading, so short input gives false.
bool OnBytes(std::span<const uint8_t> bytes, bool (*test)(Stream&)) {
    MemoryStream s(std::vector<uint8_t>(bytes.begin(), bytes.end()), false);
    return test(s);
}

}  // namespace

// ---- ImageFormatSniffer

bool ImageFormatSniffer::IsWmfHeader(Stream& s) { return Restoring(s, [&] { return WmfHeaderAt(s); }); }
bool ImageFormatSniffer::IsWmfHeader(std::span<const uint8_t> b) { return OnBytes(b, WmfHeaderAt); }
bool ImageFormatSniffer::IsPlaceableWmf(Stream& s) { return Restoring(s, [&] { return PlaceableWmfAt(s); }); }
bool ImageFormatSniffer::IsPlaceableWmf(std::span<const uint8_t> b) { return OnBytes(b, PlaceableWmfAt); }
bool ImageFormatSniffer::IsEmf(Stream& s) { return Restoring(s, [&] { return EmfAt(s); }); }
bool ImageFormatSniffer::IsEmf(std::span<const uint8_t> b) { return OnBytes(b, EmfAt); }

// Runs the tests in table order and returns the code of the first match. Null, empty or unreadable
// streams give kUnknown instead of a failure.
int32_t ImageFormatSniffer::DetectFormat(Stream* stream) {
    try {
        if (stream == nullptr || stream->Length() == 0) return ImageFormatCode::kUnknown;
    } catch (const Error&) {
        return ImageFormatCode::kUnknown;
    }
    struct Test {
        bool (*at)(Stream&);
        int32_t code;
        bool missIsNoMatch;  // running out of data only fails this test
    };
    // The flag decides what an Error means. A one-byte stream runs out in the JPEG, PNG and BMP
    // tests, which are passed over, and then in the TIFF test, which ends the search with
    // kUnknown.
    static constexpr std::array<Test, 13> kTests = {{
        {WmfHeaderAt, ImageFormatCode::kWmf, false},
        {PlaceableWmfAt, ImageFormatCode::kWmf, false},
        {EmfAt, ImageFormatCode::kEmf, false},
        {JpegAt, ImageFormatCode::kJpeg, true},
        {PngAt, ImageFormatCode::kPng, true},
        {BmpAt, ImageFormatCode::kBmp, true},
        {PictAt, ImageFormatCode::kPict, false},
        {GifAt, ImageFormatCode::kGif, false},
        {TiffAt, ImageFormatCode::kTiff, false},
        {PdfAt, ImageFormatCode::kPdf, false},
        {MarkedTextAt, ImageFormatCode::kMarkedText, false},
        {TaggedBinaryAt, ImageFormatCode::kTaggedBinary, false},
        {IconAt, ImageFormatCode::kIcon, false},
    }};
    Stream& s = *stream;
    for (const Test& test : kTests) {
        try {
            // Each test moves the position, so it is put back before the next one starts.
            if (Restoring(s, [&] { return test.at(s); })) return test.code;
        } catch (const Error&) {
            if (!test.missIsNoMatch) return ImageFormatCode::kUnknown;
        }
    }
    return ImageFormatCode::kUnknown;
}

int32_t ImageFormatSniffer::DetectFormat(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return ImageFormatCode::kUnknown;
    MemoryStream s(std::vector<uint8_t>(bytes.begin(), bytes.end()), false);
    return DetectFormat(&s);
}

// A bitmap without its file header starts with the 32-bit header size; 40 and 0 are the low bytes
// of the common 40-byte one. Byte 0 is examined whatever the position was.
bool ImageFormatSniffer::IsHeaderlessDib(Stream& s) {
    const int64_t p = s.Position();
    s.SetPosition(0);
    if (s.Length() < 2) return false;
    uint8_t b[2];
    const size_t n = s.ReadFully(b);
    s.SetPosition(p);
    return n == 2 && b[0] == 40 && b[1] == 0;
}

bool ImageFormatSniffer::IsLoadable(int32_t code) {
    // The range test leans on the numeric order of the codes: a new code placed between kEmf and
    // kGif becomes loadable.
    return (code >= ImageFormatCode::kEmf && code <= ImageFormatCode::kGif) || code == ImageFormatCode::kMarkedText ||
           code == ImageFormatCode::kIcon;
}

// The first 512 bytes settle the WMF kinds and whether this is an EMF at all. Only an EMF is read
// further, from the stream itself, and running out there fails to the caller.
int32_t ImageFormatSniffer::DetectMetafileType(Stream& s) {
    return Restoring(s, [&]() -> int32_t {
        s.SetPosition(0);
        const std::vector<uint8_t> head = StreamHelpers::PeekBytes(s, 512);
        if (IsWmfHeader(head)) return MetafileKind::kWmf;
        if (IsPlaceableWmf(head)) return MetafileKind::kPlaceableWmf;
        if (!IsEmf(head)) return MetafileKind::kNone;
        Reader r(s);
        r.U32LE();
        const uint32_t headerSize = r.U32LE();
        // The header states its own size, which is where the second record begins. An EMF+ file
        // has a comment record there, type 70, whose data starts with "EMF+" and the EMF+ header
        // record 0x4001.
        r.Seek(headerSize);
        if (r.U32LE() != 70) return MetafileKind::kEmf;
        r.I32LE();
        r.I32LE();
        if (r.U32LE() != 0x2B464D45u || r.U16LE() != 0x4001) return MetafileKind::kEmf;
        // Bit 0 of the header flags marks a file that also holds plain EMF records. The sum needs
        // the constant for that kind to be kEmfPlusOnly + 1.
        return MetafileKind::kEmfPlusOnly + (r.U16LE() & 1);
    });
}

std::vector<uint8_t> ImageFormatSniffer::PlaceholderBytes() { return PlaceholderPicture::Bytes(); }

}  // namespace zelkar::graphics
