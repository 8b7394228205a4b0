// The header facts of pictures: size, resolution and pixel format from JPEG,
// PNG and the other headers the sniffer reads.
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

// Converts pixels per metre to pixels per inch by division: 3780 per metre gives about 96.01.
constexpr double kInchesPerMetre = 39.37007874015748;

// Walks the segments until a frame header gives the size, collecting the resolution from APP0 and
// APP1 on the way. A stream without a frame header runs out of data, which ReadHeaderInfo turns
// into the empty result.
ImageHeaderInfo ReadJpegHeader(Stream& s) {
    Reader r(s);
    r.Skip(2);
    int32_t width = 0, height = 0;
    double resX = 0, resY = 0;
    auto nextMarker = [&]() -> uint16_t {
        uint8_t previous = r.U8();
        for (;;) {
            const uint8_t b = r.U8();
            // A marker is FF and a code. FF 00 is a stuffed data byte and a repeated FF is
            // padding, so FF FF C0 still yields 0xFFC0.
            if (previous == 0xFF && b != 0x00 && b != 0xFF) return static_cast<uint16_t>(0xFF00 | b);
            previous = b;
        }
    };
    uint16_t marker = nextMarker();
    for (;;) {
        const uint16_t length = r.U16BE();
        const int64_t e = s.Position();
        bool frame = false;
        // Frame headers share this range with C4, the Huffman tables, and CC, the arithmetic
        // coding conditions, which hold no picture size.
        if (marker >= 0xFFC0 && marker <= 0xFFCF && marker != 0xFFC4 && marker != 0xFFCC) {
            r.U8();
            // The frame header has a precision byte first and then the height before the width.
            height = r.U16BE();
            width = r.U16BE();
            frame = true;
        } else if (marker == 0xFFE0) {
            // Passes the five bytes of "JFIF" with its zero and the two version bytes, to reach
            // the unit.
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
            // All six identifier bytes are consumed, which leaves the position at the start of the
            // embedded TIFF data.
            uint8_t id[6];
            r.Read(id, 6);
            if (std::memcmp(id, "Exi", 3) == 0) {
                const TiffHeaderReader tiff(s);
                // The resolution found so far is replaced only when both values are positive; unit
                // 3 is the centimetre.
                if (tiff.xResolution > 0 && tiff.yResolution > 0) {
                    const double k = tiff.resolutionUnit == 3 ? 2.54 : 1.0;
                    resX = tiff.xResolution * k;
                    resY = tiff.yResolution * k;
                }
            }
        }
        if (frame) break;
        // The length counts its own two bytes and e lies behind them. With e = 6 and length 16 the
        // next segment starts at 20, however much of this one was read.
        r.Seek(e + length - 2);
        marker = nextMarker();
    }
    return ImageHeaderInfo::FromBounds(0, 0, width, height, static_cast<float>(resX), static_cast<float>(resY));
}

// Walks the chunks behind the 8-byte signature until pHYs, IEND or the end of the data.
// End-of-data failures go on to the caller, unlike those of the JPEG case.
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
            // Goes back to the start of the chunk data, because the step to the next chunk below
            // adds the whole length. An IHDR of 13 bytes at 16 leads to 16 + 13 + 4 = 33.
            r.Seek(s.Position() - 8);
        } else if (std::memcmp(type, "pHYs", 4) == 0) {
            const uint32_t x = r.U32BE();
            const uint32_t y = r.U32BE();
            // Unit 1 is the metre. With any other unit the values are only a ratio, and the
            // resolution stays 0.
            if (r.U8() == 1) {
                resX = x / kInchesPerMetre;
                resY = y / kInchesPerMetre;
            }
            last = true;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            last = true;
        }
        if (last) break;
        // The 4 is the checksum behind the data. The sum is made in 64 bits, so a length near the
        // 32-bit limit cannot wrap and send the walk backwards.
        const int64_t next = s.Position() + int64_t{length} + 4;
        // A chunk that claims to reach the end or beyond stops the walk quietly, and the facts
        // read so far are returned.
        if (next >= s.Length()) break;
        s.SetPosition(next);
    }
    return ImageHeaderInfo::FromBounds(0, 0, width, height, resX, resY);
}

// Clamps instead of wrapping: 2147483648 becomes 2147483647.
int32_t SaturatedInt32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

}  // namespace

// Expects the stream at byte 0: the PICT, JPEG and icon cases read on from the position, while
// PNG, BMP and GIF seek from the start. The position is restored afterwards, also when a case
// throws.
ImageHeaderInfo ImageFormatSniffer::ReadHeaderInfo(std::shared_ptr<Stream> stream, int32_t code) {
    if (!stream) ThrowArgumentNull("stream");
    Stream& s = *stream;
    return Restoring(s, [&]() -> ImageHeaderInfo {
        Reader r(s);
        switch (code) {
            case ImageFormatCode::kPict: {
                r.U16BE();
                // The declarators are initialised left to right, so their order must stay that of
                // the fields in the stream.
                const int16_t top = r.I16BE(), left = r.I16BE(), bottom = r.I16BE(), right = r.I16BE();
                // One unit is a point of 12700 EMU, so a frame 72 units wide is 914400 EMU, one
                // inch.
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
                // The DIB header follows the 14-byte file header.
                r.Seek(14);
                BinaryReader br(s);
                const DibHeader h = DibHeaderReader::Read(br);
                // A negative height marks rows stored from the top down; only its size is
                // reported. The absolute value is taken in 64 bits because that of -2147483648
                // does not fit into 32.
                const int32_t height = SaturatedInt32(std::llabs(int64_t{h.height}));
                return ImageHeaderInfo::FromBounds(0, 0, h.width, height, h.xPelsPerMeter / kInchesPerMetre,
                                                   h.yPelsPerMeter / kInchesPerMetre);
            }
            case ImageFormatCode::kTiff: {
                const TiffHeaderReader t(s);
                // A width or height of 0 is reported as 100, the side the default case uses as
                // well.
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
                // Right and bottom are summed in 64 bits and then clamped, so extreme bounds
                // cannot overflow.
                return ImageHeaderInfo::FromBounds(b.X, b.Y, SaturatedInt32(int64_t{b.X} + b.Width),
                                                   SaturatedInt32(int64_t{b.Y} + b.Height), document.GetDpiX(),
                                                   document.GetDpiY());
            }
            case ImageFormatCode::kIcon: {
                r.U16LE();
                r.U16LE();
                const uint16_t n = r.U16LE();
                // The size comes from the first directory entry, so an empty directory is a
                // failure that reaches the caller.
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

}  // namespace zelkar::graphics
