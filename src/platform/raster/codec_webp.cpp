// WebP through libwebp (still pictures).

#include <webp/decode.h>
#include <webp/encode.h>

#include <bit>
#include <vector>

#include "platform/raster/codec.hpp"
#include "platform/raster/codec_internal.hpp"
#include "util/limits.hpp"

namespace zelkar::raster {

namespace {

std::unique_ptr<Bitmap> DecodeStill(const uint8_t* data, size_t size) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK) return nullptr;
    if (!limits::PictureSizeAllowed(features.width, features.height)) return nullptr;
    auto bitmap = detail::NewDecodeTarget(features.width, features.height, features.has_alpha != 0);
    if (!bitmap) return nullptr;
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return nullptr;
    // Unpremultiplied words in native order, straight into the bitmap, then
    // premultiplied here (libwebp's own premultiplication rounds differently).
    config.output.colorspace = std::endian::native == std::endian::little ? MODE_BGRA : MODE_ARGB;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = reinterpret_cast<uint8_t*>(bitmap->Pixels());
    config.output.u.RGBA.stride = bitmap->Stride();
    config.output.u.RGBA.size = size_t(bitmap->Stride()) * size_t(bitmap->Height());
    const VP8StatusCode status = WebPDecode(data, size, &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) return nullptr;
    for (int32_t y = 0; y < bitmap->Height(); ++y) {
        uint32_t* row = bitmap->Row(y);
        for (int32_t x = 0; x < bitmap->Width(); ++x) row[x] = Premultiply(row[x]);
    }
    bitmap->NotifyPixelsChanged();
    return bitmap;
}

}  // namespace

std::unique_ptr<Bitmap> detail::DecodeWebp(std::span<const uint8_t> data) {
    if (data.size() < 12) return nullptr;
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data.data(), data.size(), &features) != VP8_STATUS_OK) return nullptr;
    if (features.has_animation) return nullptr;  // animations are not decoded
    return DecodeStill(data.data(), data.size());
}

namespace detail {
bool EncodeWebp(const Bitmap& bitmap, int quality, MemoryStream& out);
}

bool detail::EncodeWebp(const Bitmap& bitmap, int quality, MemoryStream& out) {
    const int w = bitmap.Width(), h = bitmap.Height();
    if (w > WEBP_MAX_DIMENSION || h > WEBP_MAX_DIMENSION) return false;
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t* in = bitmap.Row(y);
        uint8_t* o = rgba.data() + size_t(y) * size_t(w) * 4;
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t v = bitmap.FromStored(in[x]);
            o[4 * x] = static_cast<uint8_t>(v >> 16);
            o[4 * x + 1] = static_cast<uint8_t>(v >> 8);
            o[4 * x + 2] = static_cast<uint8_t>(v);
            o[4 * x + 3] = static_cast<uint8_t>(v >> 24);
        }
    }
    uint8_t* encoded = nullptr;
    // Quality 100 asks for the pixels as they are: lossless.
    const size_t size = quality >= 100 ? WebPEncodeLosslessRGBA(rgba.data(), w, h, w * 4, &encoded)
                                       : WebPEncodeRGBA(rgba.data(), w, h, w * 4, static_cast<float>(quality), &encoded);
    if (size == 0 || !encoded) {
        WebPFree(encoded);
        return false;
    }
    out.Write(std::span<const uint8_t>(encoded, size));
    WebPFree(encoded);
    return true;
}

}  // namespace zelkar::raster
