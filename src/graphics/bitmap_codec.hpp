#pragma once
// Picture bytes to and from bitmaps, and the built-in placeholder picture
// that stands in for a picture that cannot be decoded.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/raster/bitmap.hpp"
#include "platform/raster/codec.hpp"
#include "util/stream.hpp"

namespace zelkar::graphics {

class ImageBase;

struct PlaceholderPicture {
    // A fresh copy of the placeholder's PNG bytes (32 x 32: a bevelled frame
    // with a red cross on white).
    static std::vector<uint8_t> Bytes();
    // A new bitmap decoded from them.
    static std::unique_ptr<raster::Bitmap> Decode();
};

struct BitmapLoader {
    // An absent or empty stream gives the placeholder; otherwise all bytes
    // are decoded (the stream is put back to 0). Null when decoding fails.
    static std::unique_ptr<raster::Bitmap> Load(Stream* stream);
};

struct BitmapEncoder {
    // Appends the encoded bitmap of the image at the stream's position; an
    // image without bitmap writes the placeholder's bytes. A failed encode
    // is an I/O failure.
    static void Encode(const ImageBase& image, raster::EncodedFormat format, int32_t quality, Stream& stream);
    // PNG bytes of a bitmap.
    static std::vector<uint8_t> ToPngBytes(const raster::Bitmap& bitmap);
};

}  // namespace zelkar::graphics
