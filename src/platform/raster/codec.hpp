#pragma once
// Picture decoding (PNG, JPEG, GIF first frame, BMP, ICO, WebP) and encoding
// (PNG, JPEG, WebP) for the raster layer.
//
// Decoding never throws for bad input: a picture that cannot be decoded
// gives no bitmap. Sizes obey the picture limits (util/limits.hpp). A
// picture whose data ends early, or breaks down after some rows, keeps the
// rows decoded so far (the rest transparent) when at least one row came out.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/raster/bitmap.hpp"
#include "util/stream.hpp"

namespace zelkar::raster {

enum class EncodedFormat : uint8_t { Unknown, Bmp, Gif, Ico, Jpeg, Png, Webp };

// The format by its leading bytes.
EncodedFormat DetectFormat(std::span<const uint8_t> bytes);

// Decodes by content into a bitmap of the native 32-bit type, premultiplied
// (opaque when the picture has no alpha). Null on failure.
std::unique_ptr<Bitmap> DecodeBitmap(std::span<const uint8_t> bytes);

// The gray levels of a decoded picture, row-major, a byte a pixel.
struct GrayPixels {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Pixels;
};

// The gray levels of a picture read without its colour bitmap: each pixel
// the integer mean (R + G + B) / 3 of the pixel DecodeBitmap gives, a
// one-channel JPEG's levels as they are. Only a whole, opaque JPEG (not
// CMYK) or an opaque, non-interlaced PNG; none for anything else (DecodeBitmap
// still decodes it).
std::optional<GrayPixels> DecodeGray(std::span<const uint8_t> bytes);

// A decoder bound to one picture. Its description is the picture's size, the
// native 32-bit colour type, and unpremultiplied alpha (opaque when the
// picture has no alpha). The picture is decoded when the codec is made.
class Codec {
public:
    // Null when the bytes are no decodable picture.
    static std::unique_ptr<Codec> Make(std::span<const uint8_t> bytes);

    const ImageInfo& Info() const { return info_; }
    EncodedFormat Format() const { return format_; }
    // The picture in the requested description, which must have the codec's
    // width and height and a valid colour and alpha type; null otherwise.
    std::unique_ptr<Bitmap> Decode(const ImageInfo& target) const;

private:
    Codec() = default;
    ImageInfo info_;
    EncodedFormat format_ = EncodedFormat::Unknown;
    std::unique_ptr<Bitmap> decoded_;
};

// Appends the encoded bitmap to the stream at its position. Quality 0-100
// (clamped) serves JPEG (4:4:4 from 90 up, else 4:2:0) and WebP (lossy
// below 100, lossless at 100); PNG is lossless, in the smallest exact
// colour type (1-bit gray for black and white, palettes of up to 256
// colours, else gray or RGB, with alpha only when some pixel is translucent).
// JPEG drops alpha (colours as if over black).
// False when the format cannot be written or encoding fails.
bool EncodeImage(const Bitmap& bitmap, EncodedFormat format, int quality, MemoryStream& out);

}  // namespace zelkar::raster
