/*
 * Decodes picture bytes into bitmaps, encodes bitmaps, and falls back to a built-in picture when
 * there is no source. The placeholder is drawn as pixels, encoded through ToPngBytes and kept as
 * PNG bytes; loading decodes those bytes when the stream is absent or empty, and encoding writes
 * them out when an image has no bitmap.
 */
#include "graphics/bitmap_codec.hpp"

#include "graphics/image.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics {

namespace {

// Drawn from its description once, then encoded as PNG.
std::vector<uint8_t> BuildPlaceholder() {
    constexpr uint32_t kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u, kGrey = 0xFF808080u, kSilver = 0xFFC0C0C0u,
                       kRed = 0xFFFF0000u;
    constexpr int kSide = 32;
    std::vector<uint32_t> px(kSide * kSide, kWhite);
    auto set = [&](int x, int y, uint32_t c) { px[static_cast<size_t>(y) * kSide + x] = c; };
    for (int x = 9; x <= 22; ++x) set(x, 7, kGrey);   // top row
    for (int y = 7; y <= 22; ++y) set(9, y, kGrey);   // left column
    for (int y = 8; y <= 21; ++y) set(21, y, kSilver);  // inner right column
    for (int x = 10; x <= 21; ++x) set(x, 21, kSilver); // inner bottom row
    for (int y = 8; y <= 22; ++y) set(22, y, kBlack);   // outer right column
    // The order of these lines settles the shared corners: (9, 22) is first grey and ends black,
    // while (22, 7) stays grey because the black column starts at y = 8.
    for (int x = 9; x <= 22; ++x) set(x, 22, kBlack);   // outer bottom row
    for (int y : {12, 16}) {
        for (int x : {13, 14, 17, 18}) set(x, y, kRed);
    }
    for (int y : {13, 15}) {
        for (int x = 14; x <= 17; ++x) set(x, y, kRed);
    }
    set(15, 14, kRed);
    set(16, 14, kRed);
    // The colours used above all have alpha 255, which is what the opaque alpha type requires.
    auto bitmap = raster::Bitmap::Make(
        raster::ImageInfo::Make(kSide, kSide, raster::ColorType::Rgba8888, raster::AlphaType::Opaque));
    if (!bitmap || !bitmap->WritePixels(px)) throw InvalidOperationException("The placeholder picture cannot be built.");
    return BitmapEncoder::ToPngBytes(*bitmap);
}

}  // namespace

std::vector<uint8_t> PlaceholderPicture::Bytes() {
    // Built on the first call, with later calls waiting for it if they come from other threads. If
    // building throws, the next call tries again.
    static const std::vector<uint8_t> bytes = BuildPlaceholder();
    return bytes;
}

std::unique_ptr<raster::Bitmap> PlaceholderPicture::Decode() {
    const std::vector<uint8_t> bytes = Bytes();
    return raster::DecodeBitmap(bytes);
}

std::unique_ptr<raster::Bitmap> BitmapLoader::Load(Stream* stream) {
    if (stream == nullptr || stream->Length() == 0) return PlaceholderPicture::Decode();
    stream->SetPosition(0);
    const std::vector<uint8_t> bytes = stream->ReadToEnd();
    // Put back before decoding, so the stream is at 0 even when the decode fails and null is
    // returned.
    stream->SetPosition(0);
    return raster::DecodeBitmap(bytes);
}

void BitmapEncoder::Encode(const ImageBase& image, raster::EncodedFormat format, int32_t quality, Stream& stream) {
    const raster::Bitmap* bitmap = image.GetBitmap();
    if (bitmap == nullptr) {
        // These are PNG bytes whatever format and quality were asked for.
        const std::vector<uint8_t> bytes = PlaceholderPicture::Bytes();
        stream.Write(bytes);
        return;
    }
    // Encoding goes to memory first, so a failed encode leaves the caller's stream without partial
    // output.
    MemoryStream encoded;
    if (!raster::EncodeImage(*bitmap, format, quality, encoded)) throw IOException("The picture could not be encoded.");
    encoded.Flush();
    stream.Write(encoded.View());
}

std::vector<uint8_t> BitmapEncoder::ToPngBytes(const raster::Bitmap& bitmap) {
    MemoryStream encoded;
    if (!raster::EncodeImage(bitmap, raster::EncodedFormat::Png, 100, encoded)) {
        throw IOException("The picture could not be encoded as PNG.");
    }
    return encoded.ToArray();
}

}  // namespace zelkar::graphics
