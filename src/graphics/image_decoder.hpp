#pragma once
// Picture decoding: a stream of known format code into a raster bitmap.
// Raster formats go to the raster codecs, TIFF to libtiff, metafiles to the
// metafile player and the display-list renderer. Raster pictures that cannot
// be decoded become the placeholder picture.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/raster/bitmap.hpp"
#include "util/stream.hpp"
#include "util/value_types.hpp"

namespace zelkar::graphics {

class MetafileDocument;

struct DecodedPicture {
    std::unique_ptr<raster::Bitmap> bitmap;
    bool reduced = false;
};

struct ImageDecoder {
    // Metafiles are rasterised at most this many pixels wide (and high).
    static constexpr int32_t kMaxMetafileSide = 2048;

    // Decodes from byte 0. Code 0 is an argument failure.
    static DecodedPicture Decode(const std::shared_ptr<Stream>& stream, int32_t code, bool flag);
    // As Decode without the reduced report; raster formats through BitmapLoader.
    static std::unique_ptr<raster::Bitmap> DecodeUnreduced(const std::shared_ptr<Stream>& stream, int32_t code);
    static DecodedPicture RasteriseMetafile(const std::shared_ptr<MetafileDocument>& document, int32_t code, bool flag);
    // Null when no bitmap comes out.
    static std::unique_ptr<raster::Bitmap> DecodeWithSkia(Stream* stream, int32_t code);
    static std::unique_ptr<raster::Bitmap> DecodeJpegWithCodec(std::span<const uint8_t> data);
    // Null when libtiff cannot open or read the picture, or it exceeds the
    // picture limits; a picture without width or length tag is a format failure.
    static std::unique_ptr<raster::Bitmap> DecodeTiff(Stream& stream);
    static std::unique_ptr<raster::Bitmap> DecodePlaceholder();

    // Absolute sizes; 0 on either side, or the same size, gives the bitmap back.
    static std::unique_ptr<raster::Bitmap> Resize(std::unique_ptr<raster::Bitmap> bitmap, int32_t width,
                                                  int32_t height);
    // Draws the source rectangle into the destination rectangle of the
    // target (a new bitmap of the destination size when absent), cleared to
    // the background first when it is present and not 0.
    static std::unique_ptr<raster::Bitmap> CopyRegion(const raster::Bitmap& source, Rectangle sourceRect,
                                                      std::unique_ptr<raster::Bitmap> target, Rectangle destination,
                                                      std::optional<uint32_t> background);
    static raster::ColorType ColorTypeForPixelFormat(int32_t pixelFormat);
    // Names of the codes 0-9; any other code is an argument failure.
    static std::u16string FormatName(int32_t code);
    // The code's name for messages: FormatName's, or a name of the other codes.
    static std::string CodeName(int32_t code);
};

}  // namespace zelkar::graphics
