/*
 * Routes picture bytes to a format-specific decoder by their leading signature, and bitmaps to an
 * encoder by the requested format. DecodeBitmap, DecodeGray and Codec::Make all depend on
 * DetectFormat, so bytes with no known signature give no picture. A Codec decodes once, in Make,
 * and later only copies the held bitmap into the description asked for. NewDecodeTarget and
 * TagOpaqueIfNoAlpha are shared with the decoders: one allocates within the size limits, the other
 * settles the alpha type once the pixels are in.
 */
#include "platform/raster/codec.hpp"

#include <algorithm>
#include <cstring>

#include "platform/raster/codec_internal.hpp"
#include "util/limits.hpp"

namespace zelkar::raster {

namespace detail {
bool EncodePng(const Bitmap& bitmap, MemoryStream& out);
bool EncodeJpeg(const Bitmap& bitmap, int quality, MemoryStream& out);
bool EncodeWebp(const Bitmap& bitmap, int quality, MemoryStream& out);

std::unique_ptr<Bitmap> NewDecodeTarget(int64_t width, int64_t height, bool hasAlpha) {
    // Checked on the 64-bit sizes, before the narrowing casts, so the limits see the true size and
    // not a wrapped one.
    if (!limits::DecodeSizeAllowed(width, height)) return nullptr;
    return Bitmap::Make(ImageInfo::Make(static_cast<int32_t>(width), static_cast<int32_t>(height), kNative32,
                                        hasAlpha ? AlphaType::Premul : AlphaType::Opaque));
}

void TagOpaqueIfNoAlpha(Bitmap& bitmap) {
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        const uint32_t* row = bitmap.Row(y);
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            // One pixel below full alpha settles it: the bitmap keeps the alpha type it came with.
            if ((row[x] >> 24) != 0xFF) return;
        }
    }
    bitmap.SetAlphaType(AlphaType::Opaque);
}
}  // namespace detail

EncodedFormat DetectFormat(std::span<const uint8_t> b) {
    auto starts = [&](const char* magic, size_t n) { return b.size() >= n && std::memcmp(b.data(), magic, n) == 0; };
    if (starts("\x89PNG\r\n\x1a\n", 8)) return EncodedFormat::Png;
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return EncodedFormat::Jpeg;
    if (starts("GIF87a", 6) || starts("GIF89a", 6)) return EncodedFormat::Gif;
    // 18 bytes are the 14-byte file header plus the 4-byte size that opens the DIB header, both of
    // which DecodeBmp reads.
    if (starts("BM", 2) && b.size() >= 18) return EncodedFormat::Bmp;
    // Bytes 4 to 7 hold the RIFF length and are not compared.
    if (b.size() >= 12 && starts("RIFF", 4) && std::memcmp(b.data() + 8, "WEBP", 4) == 0) return EncodedFormat::Webp;
    // An icon has no magic text, only a zero word, type 1 or 2 and a nonzero count, so this weak
    // test comes after the others.
    if (b.size() >= 6 && b[0] == 0 && b[1] == 0 && (b[2] == 1 || b[2] == 2) && b[3] == 0 && (b[4] | b[5]) != 0) {
        return EncodedFormat::Ico;
    }
    return EncodedFormat::Unknown;
}

std::unique_ptr<Bitmap> DecodeBitmap(std::span<const uint8_t> bytes) {
    switch (DetectFormat(bytes)) {
        case EncodedFormat::Png: return detail::DecodePng(bytes);
        case EncodedFormat::Jpeg: return detail::DecodeJpeg(bytes);
        case EncodedFormat::Gif: return detail::DecodeGif(bytes);
        case EncodedFormat::Bmp: return detail::DecodeBmp(bytes);
        case EncodedFormat::Ico: return detail::DecodeIco(bytes);
        case EncodedFormat::Webp: return detail::DecodeWebp(bytes);
        case EncodedFormat::Unknown: break;
    }
    return nullptr;
}

std::optional<GrayPixels> DecodeGray(std::span<const uint8_t> bytes) {
    switch (DetectFormat(bytes)) {
        case EncodedFormat::Png: return detail::DecodePngGray(bytes);
        case EncodedFormat::Jpeg: return detail::DecodeJpegGray(bytes);
        default: return std::nullopt;
    }
}

std::unique_ptr<Codec> Codec::Make(std::span<const uint8_t> bytes) {
    auto decoded = DecodeBitmap(bytes);
    if (!decoded) return nullptr;
    std::unique_ptr<Codec> c(new Codec());
    c->format_ = DetectFormat(bytes);
    // Taken from the bitmap before the move below leaves the local pointer null.
    c->info_ = ImageInfo::Make(decoded->Width(), decoded->Height(), kNative32,
                               decoded->IsOpaque() ? AlphaType::Opaque : AlphaType::Unpremul);
    c->decoded_ = std::move(decoded);
    return c;
}

std::unique_ptr<Bitmap> Codec::Decode(const ImageInfo& target) const {
    // There is no scaling or cropping here, so a different size is refused.
    if (target.width != info_.width || target.height != info_.height || !target.IsValid()) return nullptr;
    if (!decoded_->CanCopyTo(target.colorType)) return nullptr;
    return decoded_->CopyTo(target);
}

bool EncodeImage(const Bitmap& bitmap, EncodedFormat format, int quality, MemoryStream& out) {
    quality = std::clamp(quality, 0, 100);
    switch (format) {
        case EncodedFormat::Png: return detail::EncodePng(bitmap, out);
        case EncodedFormat::Jpeg: return detail::EncodeJpeg(bitmap, quality, out);
        case EncodedFormat::Webp: return detail::EncodeWebp(bitmap, quality, out);
        default: return false;
    }
}

}  // namespace zelkar::raster
