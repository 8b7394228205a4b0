// Raw EMF+ bitmap pixels in the pixel formats of GDI+, to a bitmap.

#include <algorithm>
#include <cmath>

#include "graphics/metafile/emf_plus_images.hpp"
#include "util/errors.hpp"
#include "util/limits.hpp"

namespace zelkar::graphics::metafile {

namespace {

// In these GDI+ values the second lowest byte is the number of bits per pixel: k24bppRgb has 0x18
// there, which is 24.
struct PixelFormat {
    static constexpr int32_t k1bppIndexed = 0x00030101;
    static constexpr int32_t k4bppIndexed = 0x00030402;
    static constexpr int32_t k8bppIndexed = 0x00030803;
    static constexpr int32_t k16bppGray = 0x00101004;
    static constexpr int32_t k16bppRgb555 = 0x00021005;
    static constexpr int32_t k16bppRgb565 = 0x00021006;
    static constexpr int32_t k16bppArgb1555 = 0x00061007;
    static constexpr int32_t k24bppRgb = 0x00021808;
    static constexpr int32_t k32bppRgb = 0x00022009;
    static constexpr int32_t k32bppArgb = 0x0026200A;
    static constexpr int32_t k32bppPargb = 0x000E200B;
    static constexpr int32_t k48bppRgb = 0x0010300C;
    static constexpr int32_t k64bppArgb = 0x0034400D;
    static constexpr int32_t k64bppPargb = 0x001A400E;
};

// Nothing is masked, so each channel must be at most 255 or it would spill into its neighbour.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// The top bits are repeated at the bottom so that the full range is reached: 31 becomes 255, not
// 248, and 16 becomes 132.
uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }
uint32_t Expand6(uint32_t v) { return (v << 2) | (v >> 4); }

// Adding a / 2 rounds to nearest: alpha 128 and channel 64 give (16320 + 64) / 128 = 128. A
// channel above its alpha is held at 255, and alpha 0 gives 0 instead of a division by zero.
uint32_t Unpremultiply(uint32_t a, uint32_t c) { return a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a); }

// Channels of the 16-bit formats are linear, 0 to 8192.
uint32_t LinearToSrgb(uint16_t v) {
    // Values above 8192 count as full intensity. The sRGB curve then brightens the middle: 4096 is
    // 0.5 and becomes 188.
    const double c = std::min(1.0, v / 8192.0);
    const double s = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    return static_cast<uint32_t>(std::lround(s * 255));
}
// Alpha is a coverage and not a light level, so it skips the curve: 4096 becomes 128.
uint32_t LinearAlpha(uint16_t v) { return static_cast<uint32_t>(std::lround(std::min(1.0, v / 8192.0) * 255)); }

// Built from single bytes, low one first, so neither the alignment of the row nor the byte order
// of the machine matters.
uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

class RowDecoder {
public:
    // The palette is a view, so its colours must outlive the decoder.
    RowDecoder(int32_t format, std::span<const ArgbColor> palette) : format_(format), palette_(palette) {}

    // Gives the pixel as ARGB that is not premultiplied, whatever the source format. Nothing is
    // checked against the row's length here; Decode makes sure beforehand that the row holds x.
    uint32_t Pixel(const uint8_t* row, int32_t x) const {
        switch (format_) {
            // The leftmost pixel is in the highest bit: x = 10 is byte 1, shifted right by 5.
            case PixelFormat::k1bppIndexed: return Indexed((row[x / 8] >> (7 - x % 8)) & 1);
            // Even pixels are in the high half of a byte: x = 3 is the low half of byte 1.
            case PixelFormat::k4bppIndexed: return Indexed((row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF);
            case PixelFormat::k8bppIndexed: return Indexed(row[x]);
            case PixelFormat::k16bppGray: {
                // The high byte is kept: 0xABCD becomes 0xAB.
                const uint32_t g = Word(row + 2 * x) >> 8;
                return Argb(255, g, g, g);
            }
            case PixelFormat::k16bppRgb555:
            case PixelFormat::k16bppArgb1555: {
                const uint32_t v = Word(row + 2 * x);
                // In the 555 format the top bit is ignored and the pixel is opaque. In 1555 that
                // bit is the whole alpha, 255 or 0.
                const uint32_t a = format_ == PixelFormat::k16bppRgb555 || (v & 0x8000) != 0 ? 255 : 0;
                return Argb(a, Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31));
            }
            case PixelFormat::k16bppRgb565: {
                const uint32_t v = Word(row + 2 * x);
                return Argb(255, Expand5(v >> 11), Expand6((v >> 5) & 63), Expand5(v & 31));
            }
            case PixelFormat::k24bppRgb: {
                const uint8_t* p = row + 3 * x;
                // The bytes are stored blue, green, red, so they are picked in reverse.
                return Argb(255, p[2], p[1], p[0]);
            }
            case PixelFormat::k32bppRgb:
            case PixelFormat::k32bppArgb:
            case PixelFormat::k32bppPargb: {
                const uint8_t* p = row + 4 * x;
                if (format_ == PixelFormat::k32bppRgb) return Argb(255, p[2], p[1], p[0]);
                if (format_ == PixelFormat::k32bppArgb) return Argb(p[3], p[2], p[1], p[0]);
                return Argb(p[3], Unpremultiply(p[3], p[2]), Unpremultiply(p[3], p[1]), Unpremultiply(p[3], p[0]));
            }
            case PixelFormat::k48bppRgb: {
                const uint8_t* p = row + 6 * x;
                return Argb(255, LinearToSrgb(Word(p + 4)), LinearToSrgb(Word(p + 2)), LinearToSrgb(Word(p)));
            }
            // Reached by the two 64-bit formats alone, because Decode turns away unknown formats
            // through IsKnown.
            default: {  // 64-bit ARGB, plain or premultiplied
                const uint8_t* p = row + 8 * x;
                const uint16_t a = Word(p + 6);
                auto channel = [&](uint16_t c) {
                    // The alpha is divided out while the values are still linear, before the curve
                    // is applied: alpha 4096 and channel 2048 give 4096. The product stays below
                    // 2^30, so it fits an int.
                    if (format_ == PixelFormat::k64bppPargb) c = a == 0 ? 0 : static_cast<uint16_t>(std::min(8192, c * 8192 / a));
                    return LinearToSrgb(c);
                };
                return Argb(LinearAlpha(a), channel(Word(p + 4)), channel(Word(p + 2)), channel(Word(p)));
            }
        }
    }

private:
    // An index past the palette is opaque black.
    uint32_t Indexed(uint32_t index) const {
        return index < palette_.size() ? palette_[index].Value() : 0xFF000000u;
    }
    int32_t format_;
    std::span<const ArgbColor> palette_;
};

// Must list just the formats that Pixel handles: one added here without a case there would be read
// as 64-bit pixels.
bool IsKnown(int32_t format) {
    switch (format) {
        case PixelFormat::k1bppIndexed:
        case PixelFormat::k4bppIndexed:
        case PixelFormat::k8bppIndexed:
        case PixelFormat::k16bppGray:
        case PixelFormat::k16bppRgb555:
        case PixelFormat::k16bppRgb565:
        case PixelFormat::k16bppArgb1555:
        case PixelFormat::k24bppRgb:
        case PixelFormat::k32bppRgb:
        case PixelFormat::k32bppArgb:
        case PixelFormat::k32bppPargb:
        case PixelFormat::k48bppRgb:
        case PixelFormat::k64bppArgb:
        case PixelFormat::k64bppPargb: return true;
        default: return false;
    }
}

}  // namespace

// The format, size, stride and data length are checked before anything is allocated, because the
// decoding loop relies on them and checks nothing itself.
std::unique_ptr<raster::Bitmap> EmfPlusPixels::Decode(int32_t width, int32_t height, int32_t stride, int32_t format,
                                                      std::span<const uint8_t> pixels,
                                                      std::span<const ArgbColor> palette) {
    if (!IsKnown(format)) ThrowArgumentOutOfRange("format", "Unknown EMF+ pixel format " + std::to_string(format) + ".");
    if (!limits::DecodeSizeAllowed(width, height)) throw FormatException("The EMF+ bitmap exceeds the picture limits.");
    // Rounded up to whole bytes and computed in 64 bits so that a wide row does not overflow: 10
    // pixels of 1 bit need 2 bytes.
    const int64_t rowBytes = (int64_t{width} * BitsPerPixel(format) + 7) / 8;
    if (stride < rowBytes) throw FormatException("The EMF+ bitmap's stride does not hold a row.");
    // Every row, the last one too, must be there with its full stride: stride 16 and height 10
    // need 160 bytes.
    if (int64_t{stride} * height > static_cast<int64_t>(pixels.size())) {
        throw FormatException("The EMF+ bitmap holds fewer pixels than it declares.");
    }
    auto bitmap = raster::Bitmap::Make(
        raster::ImageInfo::Make(width, height, raster::ColorType::Rgba8888, raster::AlphaType::Premul));
    if (!bitmap) throw FormatException("The EMF+ bitmap cannot be allocated.");
    std::vector<uint32_t> argb(static_cast<size_t>(width) * static_cast<size_t>(height));
    const RowDecoder decoder(format, palette);
    size_t k = 0;
    for (int32_t y = 0; y < height; ++y) {
        // Rows are found by stride, which skips any padding at their end, while argb is filled
        // without gaps.
        const uint8_t* row = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(stride);
        for (int32_t x = 0; x < width; ++x) argb[k++] = decoder.Pixel(row, x);
    }
    bitmap->WritePixels(argb);
    return bitmap;
}

}  // namespace zelkar::graphics::metafile
