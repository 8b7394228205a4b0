#pragma once
// Decoders of the codec layer; each returns null on failure.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "platform/raster/bitmap.hpp"
#include "platform/raster/codec.hpp"

namespace zelkar::raster::detail {

// A new native 32-bit bitmap for a decoder (premultiplied, or opaque when
// the picture has no alpha); null beyond the picture limits.
std::unique_ptr<Bitmap> NewDecodeTarget(int64_t width, int64_t height, bool hasAlpha);
// Marks a decoded bitmap opaque when every pixel has alpha 255.
void TagOpaqueIfNoAlpha(Bitmap& bitmap);

std::unique_ptr<Bitmap> DecodePng(std::span<const uint8_t> data);
std::unique_ptr<Bitmap> DecodeJpeg(std::span<const uint8_t> data);
std::unique_ptr<Bitmap> DecodeGif(std::span<const uint8_t> data);
std::unique_ptr<Bitmap> DecodeBmp(std::span<const uint8_t> data);
std::unique_ptr<Bitmap> DecodeIco(std::span<const uint8_t> data);
std::unique_ptr<Bitmap> DecodeWebp(std::span<const uint8_t> data);
std::optional<GrayPixels> DecodeJpegGray(std::span<const uint8_t> data);
std::optional<GrayPixels> DecodePngGray(std::span<const uint8_t> data);

// A device-independent bitmap (header, masks, palette, pixels) as found in
// a BMP file after its file header or inside an icon. pixelOffset 0 means
// the pixels follow the palette. With iconMask, the height counts twice and
// a 1-bit AND mask follows the pixels.
std::unique_ptr<Bitmap> DecodeDib(std::span<const uint8_t> data, uint64_t pixelOffset, bool iconMask);

}  // namespace zelkar::raster::detail
