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

namespace zelkar::graphics {

namespace {

constexpr double kInchesPerMetre = 39.37007874015748;
// Marked text: SVG, found by its root element, with the XML declaration as
// the second marker that asks for a longer sample.
constexpr std::u16string_view kMainMarker = u"<svg";
constexpr std::u16string_view kSecondMarker = u"<?xml";
// Tagged binary: the ISO media file type box of AVIF ("ftypavif", "ftypavis").
constexpr char kBinaryTag[] = "ftypav";

// Reads of the stream at its position; running out is an end-of-data failure.
class Reader {
public:
    explicit Reader(Stream& s, bool bigEndian = false) : s_(s), big_(bigEndian) {}
    Stream& S() { return s_; }
    void SetBigEndian(bool big) { big_ = big; }

    void Read(uint8_t* out, size_t n) { s_.ReadExactly(std::span<uint8_t>(out, n)); }
    uint8_t U8() {
        uint8_t b;
        Read(&b, 1);
        return b;
    }
    uint16_t U16() { return big_ ? U16BE() : U16LE(); }
    uint32_t U32() { return big_ ? U32BE() : U32LE(); }
    uint16_t U16LE() {
        uint8_t b[2];
        Read(b, 2);
        return static_cast<uint16_t>(b[0] | (b[1] << 8));
    }
    uint16_t U16BE() {
        uint8_t b[2];
        Read(b, 2);
        return static_cast<uint16_t>((b[0] << 8) | b[1]);
    }
    int16_t I16LE() { return static_cast<int16_t>(U16LE()); }
    int16_t I16BE() { return static_cast<int16_t>(U16BE()); }
    uint32_t U32LE() {
        uint8_t b[4];
        Read(b, 4);
        return uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
    }
    uint32_t U32BE() {
        uint8_t b[4];
        Read(b, 4);
        return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
    }
    int32_t I32LE() { return static_cast<int32_t>(U32LE()); }
    void Skip(int64_t n) { Seek(s_.Position() + n); }
    // Positions past the end are refused, so a walk cannot run away.
    void Seek(int64_t position) {
        if (position < 0 || position > s_.Length()) throw EndOfDataException("Offset beyond the end of the data.");
        s_.SetPosition(position);
    }
    int64_t Remaining() const { return s_.Length() - s_.Position(); }

private:
    Stream& s_;
    bool big_;
};

// Runs a test and puts the position back to where it was, also on failure.
template <typename F>
auto Restoring(Stream& s, F&& f) {
    const int64_t p0 = s.Position();
    struct Restore {
        Stream& s;
        int64_t p;
        ~Restore() {
            try {
                if (!s.IsClosed()) s.SetPosition(p);
            } catch (...) {
            }
        }
    } restore{s, p0};
    return f();
}

bool WmfHeaderAt(Stream& s) {
    if (s.Length() < 18) return false;
    Reader r(s);
    const int16_t type = r.I16LE();
    if (type != 0 && type != 1) return false;
    if (r.I16LE() != 9) return false;
    r.Skip(2 + 4 + 2 + 4);
    return r.I16LE() == 0;
}

bool PlaceableWmfAt(Stream& s) {
    Reader r(s);
    if (r.Remaining() < 6) return false;
    if (r.U32LE() != 0x9AC6CDD7u) return false;
    return r.I16LE() == 0;
}

bool EmfAt(Stream& s) {
    Reader r(s);
    if (r.Remaining() < 44) return false;
    if (r.U32LE() != 1) return false;
    r.Seek(40);
    return r.U32LE() == 0x464D4520u;
}

bool JpegAt(Stream& s) { return Reader(s).U16LE() == 0xD8FF; }

bool PngAt(Stream& s) {
    Reader r(s);
    return r.U32LE() == 0x474E5089u && r.U32LE() == 0x0A1A0A0Du;
}

bool BmpAt(Stream& s) {
    Reader r(s);
    if (r.U16LE() != 0x4D42) return false;
    const uint32_t size = r.U32LE();
    r.U32LE();
    const uint32_t offset = r.U32LE();
    if (size != 0 && offset > size) return false;
    const uint32_t header = r.U32LE();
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
    r.Skip(10);
    const uint16_t op = r.U16BE();
    if (op == 0x0011) return r.U16BE() == 0x02FF;
    if (op != 0x0111) return false;
    r.Skip(10);
    return r.U8() == 0x11 && r.U8() == 0x01;
}

bool GifAt(Stream& s) {
    Reader r(s);
    if (r.Remaining() < 4) return false;
    return (r.U32LE() & 0xFFFFFFu) == 0x464947u;
}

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
    if (!reader.Contains(kSecondMarker)) return false;
    reader.ReadMore();
    return reader.Contains(kMainMarker);
}

bool TaggedBinaryAt(Stream& s) {
    Reader r(s);
    if (r.Remaining() < 16) return false;
    uint8_t head[16];
    r.Read(head, 16);
    return std::memcmp(head + 4, kBinaryTag, 6) == 0;
}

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

bool OnBytes(std::span<const uint8_t> bytes, bool (*test)(Stream&)) {
    MemoryStream s(std::vector<uint8_t>(bytes.begin(), bytes.end()), false);
    return test(s);
}

ImageHeaderInfo ReadJpegHeader(Stream& s) {
    Reader r(s);
    r.Skip(2);
    int32_t width = 0, height = 0;
    double resX = 0, resY = 0;
    auto nextMarker = [&]() -> uint16_t {
        uint8_t previous = r.U8();
        for (;;) {
            const uint8_t b = r.U8();
            if (previous == 0xFF && b != 0x00 && b != 0xFF) return static_cast<uint16_t>(0xFF00 | b);
            previous = b;
        }
    };
    uint16_t marker = nextMarker();
    for (;;) {
        const uint16_t length = r.U16BE();
        const int64_t e = s.Position();
        bool frame = false;
        if (marker >= 0xFFC0 && marker <= 0xFFCF && marker != 0xFFC4 && marker != 0xFFCC) {
            r.U8();
            height = r.U16BE();
            width = r.U16BE();
            frame = true;
        } else if (marker == 0xFFE0) {
            r.Skip(7);
            const uint8_t unit = r.U8();
            const uint16_t x = r.U16BE();
            const uint16_t y = r.U16BE();
            if (unit == 1) {
                resX = x;
                resY = y;
            } else if (unit == 2) {
                resX = x * 2.54;
                resY = y * 2.54;
            }
        } else if (marker == 0xFFE1) {
            uint8_t id[6];
            r.Read(id, 6);
            if (std::memcmp(id, "Exi", 3) == 0) {
                const TiffHeaderReader tiff(s);
                if (tiff.xResolution > 0 && tiff.yResolution > 0) {
                    const double k = tiff.resolutionUnit == 3 ? 2.54 : 1.0;
                    resX = tiff.xResolution * k;
                    resY = tiff.yResolution * k;
                }
            }
        }
        if (frame) break;
        r.Seek(e + length - 2);
        marker = nextMarker();
    }
    return ImageHeaderInfo::FromBounds(0, 0, width, height, static_cast<float>(resX), static_cast<float>(resY));
}

ImageHeaderInfo ReadPngHeader(Stream& s) {
    Reader r(s);
    r.Seek(8);
    int32_t width = 0, height = 0;
    double resX = 0, resY = 0;
    while (s.Position() < s.Length()) {
        const uint32_t length = r.U32BE();
        uint8_t type[4];
        r.Read(type, 4);
        bool last = false;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            width = static_cast<int32_t>(r.U32BE());
            height = static_cast<int32_t>(r.U32BE());
            r.Seek(s.Position() - 8);
        } else if (std::memcmp(type, "pHYs", 4) == 0) {
            const uint32_t x = r.U32BE();
            const uint32_t y = r.U32BE();
            if (r.U8() == 1) {
                resX = x / kInchesPerMetre;
                resY = y / kInchesPerMetre;
            }
            last = true;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            last = true;
        }
        if (last) break;
        const int64_t next = s.Position() + int64_t{length} + 4;
        if (next >= s.Length()) break;
        s.SetPosition(next);
    }
    return ImageHeaderInfo::FromBounds(0, 0, width, height, resX, resY);
}

int32_t SaturatedInt32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

}  // namespace

// ---- TiffHeaderReader

TiffHeaderReader::TiffHeaderReader(Stream& stream) : basePosition(stream.Position()) { Parse(stream); }

void TiffHeaderReader::Parse(Stream& s) {
    Reader r(s);
    uint8_t order[2];
    r.Read(order, 2);
    r.SetBigEndian(order[0] == 'M' && order[1] == 'M');
    if (r.U16() != 42) return;
    const uint32_t ifd = r.U32();
    r.Seek(basePosition + ifd);
    const uint16_t count = r.U16();
    const int64_t first = s.Position();
    for (uint32_t i = 0; i < count; ++i) {
        r.Seek(first + 12 * int64_t{i});
        const uint16_t tag = r.U16();
        const uint16_t type = r.U16();
        const uint32_t n = r.U32();
        const bool outOfPlace = ((type == 1 || type == 2) && n > 4) || (type == 3 && n > 2) || (type == 4 && n > 1) ||
                                type == 5;
        if (outOfPlace) r.Seek(basePosition + r.U32());
        switch (tag) {
            case 256: width = type == 3 ? r.U16() : r.U32(); break;
            case 257: height = type == 3 ? r.U16() : r.U32(); break;
            case 258:
                if (int64_t{n} * 2 > r.Remaining()) throw EndOfDataException("The bits-per-sample values extend beyond the data.");
                bitsPerSample.assign(n, 0);
                for (uint32_t k = 0; k < n; ++k) bitsPerSample[k] = r.U16();
                break;
            case 259: compression = r.U16(); break;
            case 262: photometric = r.U16(); break;
            case 277: samplesPerPixel = r.U16(); break;
            case 284: planarConfiguration = r.U16(); break;
            case 296: resolutionUnit = r.U16(); break;
            case 332: inkSet = r.U16(); break;
            case 334: numberOfInks = r.U16(); break;
            case 282:
            case 283: {
                const uint32_t num = r.U32();
                const uint32_t den = r.U32();
                const double value = den == 0 ? 0.0 : static_cast<double>(num / den);
                (tag == 282 ? xResolution : yResolution) = value;
                break;
            }
            default: break;
        }
    }
}

// ---- ImageFormatSniffer

bool ImageFormatSniffer::IsWmfHeader(Stream& s) { return Restoring(s, [&] { return WmfHeaderAt(s); }); }
bool ImageFormatSniffer::IsWmfHeader(std::span<const uint8_t> b) { return OnBytes(b, WmfHeaderAt); }
bool ImageFormatSniffer::IsPlaceableWmf(Stream& s) { return Restoring(s, [&] { return PlaceableWmfAt(s); }); }
bool ImageFormatSniffer::IsPlaceableWmf(std::span<const uint8_t> b) { return OnBytes(b, PlaceableWmfAt); }
bool ImageFormatSniffer::IsEmf(Stream& s) { return Restoring(s, [&] { return EmfAt(s); }); }
bool ImageFormatSniffer::IsEmf(std::span<const uint8_t> b) { return OnBytes(b, EmfAt); }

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
    return (code >= ImageFormatCode::kEmf && code <= ImageFormatCode::kGif) || code == ImageFormatCode::kMarkedText ||
           code == ImageFormatCode::kIcon;
}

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
        r.Seek(headerSize);
        if (r.U32LE() != 70) return MetafileKind::kEmf;
        r.I32LE();
        r.I32LE();
        if (r.U32LE() != 0x2B464D45u || r.U16LE() != 0x4001) return MetafileKind::kEmf;
        return MetafileKind::kEmfPlusOnly + (r.U16LE() & 1);
    });
}

ImageHeaderInfo ImageFormatSniffer::ReadHeaderInfo(std::shared_ptr<Stream> stream, int32_t code) {
    if (!stream) ThrowArgumentNull("stream");
    Stream& s = *stream;
    return Restoring(s, [&]() -> ImageHeaderInfo {
        Reader r(s);
        switch (code) {
            case ImageFormatCode::kPict: {
                r.U16BE();
                const int16_t top = r.I16BE(), left = r.I16BE(), bottom = r.I16BE(), right = r.I16BE();
                const double ex = std::nearbyint((static_cast<double>(right) - left) * 12700.0);
                const double ey = std::nearbyint((static_cast<double>(bottom) - top) * 12700.0);
                return ImageHeaderInfo::FromEmuExtent(left, top, right, bottom, ex, ey);
            }
            case ImageFormatCode::kJpeg:
                try {
                    return ReadJpegHeader(s);
                } catch (const Error&) {
                    return ImageHeaderInfo::Empty();
                }
            case ImageFormatCode::kPng: return ReadPngHeader(s);
            case ImageFormatCode::kBmp: {
                r.Seek(14);
                BinaryReader br(s);
                const DibHeader h = DibHeaderReader::Read(br);
                const int32_t height = SaturatedInt32(std::llabs(int64_t{h.height}));
                return ImageHeaderInfo::FromBounds(0, 0, h.width, height, h.xPelsPerMeter / kInchesPerMetre,
                                                   h.yPelsPerMeter / kInchesPerMetre);
            }
            case ImageFormatCode::kTiff: {
                const TiffHeaderReader t(s);
                const int32_t w = t.width == 0 ? 100 : static_cast<int32_t>(t.width);
                const int32_t h = t.height == 0 ? 100 : static_cast<int32_t>(t.height);
                return ImageHeaderInfo::FromBounds(0, 0, w, h, t.xResolution, t.yResolution);
            }
            case ImageFormatCode::kGif: {
                r.Seek(6);
                const uint16_t w = r.U16LE();
                const uint16_t h = r.U16LE();
                return ImageHeaderInfo::FromBounds(0, 0, w, h, 0, 0);
            }
            case ImageFormatCode::kEmf:
            case ImageFormatCode::kWmf: {
                s.SetPosition(0);
                const MetafileDocument document(stream);
                const Rectangle& b = document.Bounds();
                return ImageHeaderInfo::FromBounds(b.X, b.Y, SaturatedInt32(int64_t{b.X} + b.Width),
                                                   SaturatedInt32(int64_t{b.Y} + b.Height), document.GetDpiX(),
                                                   document.GetDpiY());
            }
            case ImageFormatCode::kIcon: {
                r.U16LE();
                r.U16LE();
                const uint16_t n = r.U16LE();
                if (n == 0) {
                    throw ArgumentException("The icon entry index 0 is not below the entry count 0.");
                }
                const uint8_t w = r.U8();
                const uint8_t h = r.U8();
                return ImageHeaderInfo::FromBounds(0, 0, w, h, 96, 96);
            }
            default: return ImageHeaderInfo::FromBounds(0, 0, 100, 100, 96, 96);
        }
    });
}

std::vector<uint8_t> ImageFormatSniffer::PlaceholderBytes() { return PlaceholderPicture::Bytes(); }

}  // namespace zelkar::graphics
