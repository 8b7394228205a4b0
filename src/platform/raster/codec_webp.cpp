// WebP through libwebp: still pictures, and the first frame of animations.

#include <webp/decode.h>
#include <webp/encode.h>

#include <bit>
#include <cstring>
#include <vector>

#include "platform/raster/codec.hpp"
#include "platform/raster/codec_internal.hpp"
#include "util/binary_io.hpp"
#include "util/errors.hpp"
#include "util/limits.hpp"

namespace zelkar::raster {

namespace {

std::unique_ptr<Bitmap> DecodeStill(const uint8_t* data, size_t size) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK) return nullptr;
    // The dimensions come from the file's own header, so the limit is applied before any pixel
    // memory is allocated for them.
    if (!limits::DecodeSizeAllowed(features.width, features.height)) return nullptr;
    auto bitmap = detail::NewDecodeTarget(features.width, features.height, features.has_alpha != 0);
    if (!bitmap) return nullptr;
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return nullptr;
    // Unpremultiplied words in native order, straight into the bitmap, then
    // premultiplied here (libwebp's own premultiplication rounds differently).
    config.output.colorspace = std::endian::native == std::endian::little ? MODE_BGRA : MODE_ARGB;
    // libwebp writes straight into the bitmap's rows, so the bitmap has to stay alive through
    // WebPDecode. WebPFreeDecBuffer leaves external memory alone, which is why it can run before
    // the pixels are used.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = reinterpret_cast<uint8_t*>(bitmap->Pixels());
    config.output.u.RGBA.stride = bitmap->Stride();
    config.output.u.RGBA.size = size_t(bitmap->Stride()) * size_t(bitmap->Height());
    const VP8StatusCode status = WebPDecode(data, size, &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) return nullptr;
    // Runs only after a successful decode and once per pixel, in place. Each word reads as
    // 0xAARRGGBB: on a little-endian machine the bytes 30 20 10 80 form 0x80102030.
    for (int32_t y = 0; y < bitmap->Height(); ++y) {
        uint32_t* row = bitmap->Row(y);
        for (int32_t x = 0; x < bitmap->Width(); ++x) row[x] = Premultiply(row[x]);
    }
    bitmap->NotifyPixelsChanged();
    return bitmap;
}

// Does no bounds check of its own: the caller must know that b holds at least at + 3 bytes. The
// bytes 7F 02 00 give 0x27F, which is 639.
uint32_t U24LE(std::span<const uint8_t> b, size_t at) {
    return uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16);
}

// Appends an eight-byte chunk header: four tag characters without a terminator, then the size, low
// byte first, so 10 becomes 0A 00 00 00. The size counts the payload only.
void PutTag(std::vector<uint8_t>& out, const char* tag, uint32_t size) {
    out.insert(out.end(), tag, tag + 4);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(size >> (8 * i)));
}

// The first frame of an animation: its chunks rewrapped as a still picture,
// decoded, and placed on the animation's canvas (transparent elsewhere).
std::unique_ptr<Bitmap> DecodeFirstFrame(std::span<const uint8_t> data) {
    try {
        ByteCursor c(data);
        // Passes the RIFF tag, the file size and the WEBP tag. DecodeWebp has already turned away
        // anything shorter than these 12 bytes.
        c.Skip(12);
        int64_t canvasW = 0, canvasH = 0;
        while (c.Remaining() >= 8) {
            const auto tag = c.Bytes(4);
            const uint32_t size = c.U32LE();
            const auto body = c.Bytes(size);
            // Chunks are padded to an even length and the pad byte is not in size: a 5-byte
            // payload takes 6 bytes. A last chunk without its pad byte is accepted.
            if (size & 1 && !c.AtEnd()) c.Skip(1);
            if (std::memcmp(tag.data(), "VP8X", 4) == 0 && size >= 10) {
                canvasW = int64_t{U24LE(body, 4)} + 1;
                canvasH = int64_t{U24LE(body, 7)} + 1;
                continue;
            }
            if (std::memcmp(tag.data(), "ANMF", 4) != 0) continue;
            // The 16 bytes are the frame header ahead of the frame's own chunks. Checking them
            // here keeps the U24LE reads and subspan(16) below within body.
            if (size < 16 || !limits::DecodeSizeAllowed(canvasW, canvasH)) return nullptr;
            // Frame offsets are stored halved, so a stored 5 places the frame at pixel 10.
            const int64_t x = int64_t{U24LE(body, 0)} * 2, y = int64_t{U24LE(body, 3)} * 2;
            const uint32_t fw = U24LE(body, 6) + 1, fh = U24LE(body, 9) + 1;
            const auto frame = body.subspan(16);
            bool alpha = false;
            for (size_t i = 0; i + 4 <= frame.size(); ++i) alpha = alpha || std::memcmp(frame.data() + i, "ALPH", 4) == 0;
            std::vector<uint8_t> still;
            std::vector<uint8_t> chunks;
            // A separate alpha chunk is only read in the extended format, so a VP8X header has to
            // come first. Its sizes are stored less one: a width of 640 is written as 639, or 7F
            // 02 00.
            if (alpha) {
                PutTag(chunks, "VP8X", 10);
                const uint32_t w1 = fw - 1, h1 = fh - 1;
                chunks.insert(chunks.end(), {0x10, 0, 0, 0, uint8_t(w1), uint8_t(w1 >> 8), uint8_t(w1 >> 16), uint8_t(h1),
                                             uint8_t(h1 >> 8), uint8_t(h1 >> 16)});
            }
            chunks.insert(chunks.end(), frame.begin(), frame.end());
            // The RIFF size covers the four bytes of the WEBP tag and the chunks, but not the RIFF
            // tag and size field themselves.
            PutTag(still, "RIFF", static_cast<uint32_t>(chunks.size() + 4));
            still.insert(still.end(), {'W', 'E', 'B', 'P'});
            still.insert(still.end(), chunks.begin(), chunks.end());
            auto picture = DecodeStill(still.data(), still.size());
            if (!picture) return nullptr;
            auto canvas = detail::NewDecodeTarget(canvasW, canvasH, true);
            if (!canvas) return nullptr;
            for (int32_t py = 0; py < picture->Height(); ++py) {
                // Parts of the frame beyond the canvas are dropped: a picture 50 wide at x = 80 on
                // a canvas 100 wide contributes 20 columns.
                if (y + py >= canvasH) break;
                const uint32_t* in = picture->Row(py);
                uint32_t* out = canvas->Row(static_cast<int32_t>(y + py));
                for (int32_t px = 0; px < picture->Width() && x + px < canvasW; ++px) out[x + px] = in[px];
            }
            canvas->NotifyPixelsChanged();
            detail::TagOpaqueIfNoAlpha(*canvas);
            return canvas;
        }
    } catch (const Error&) {
    }
    return nullptr;
}

}  // namespace

// Animations are split off here because WebPDecode handles only still pictures; null stands for
// every kind of failure.
std::unique_ptr<Bitmap> detail::DecodeWebp(std::span<const uint8_t> data) {
    if (data.size() < 12) return nullptr;
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data.data(), data.size(), &features) != VP8_STATUS_OK) return nullptr;
    if (features.has_animation) return DecodeFirstFrame(data);
    return DecodeStill(data.data(), data.size());
}

namespace detail {
// A definition with a qualified name, as below, needs an earlier declaration in that namespace.
bool EncodeWebp(const Bitmap& bitmap, int quality, MemoryStream& out);
}

// Nothing reaches out until encoding has succeeded, so a false return leaves it as it was.
bool detail::EncodeWebp(const Bitmap& bitmap, int quality, MemoryStream& out) {
    const int w = bitmap.Width(), h = bitmap.Height();
    if (w > WEBP_MAX_DIMENSION || h > WEBP_MAX_DIMENSION) return false;
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t* in = bitmap.Row(y);
        uint8_t* o = rgba.data() + size_t(y) * size_t(w) * 4;
        for (int32_t x = 0; x < w; ++x) {
            // The shifts give bytes in R, G, B, A order whatever the machine's byte order:
            // 0x80FF4020 becomes FF 40 20 80.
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
    // The span only views libwebp's buffer, so the write has to come before WebPFree.
    out.Write(std::span<const uint8_t>(encoded, size));
    WebPFree(encoded);
    return true;
}

}  // namespace zelkar::raster
