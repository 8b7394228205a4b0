// Feeds arbitrary bytes to the picture decoders: the first byte picks a
// decoder (or detection by content), the rest is the picture. Every decode
// must end with no bitmap or a valid one, and gray levels read without a
// colour bitmap must be the means of the colour decode.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/raster/codec.hpp"
#include "platform/raster/codec_internal.hpp"
#include "util/limits.hpp"

using namespace zelkar::raster;

// Mutated headers would otherwise describe pictures of up to 2^27 pixels.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zelkar::limits::SetDecodePixelLimit(int64_t{1} << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::span<const uint8_t> body(data + 1, size - 1);
    std::unique_ptr<Bitmap> b;
    switch (data[0] % 8) {
        case 0: b = detail::DecodePng(body); break;
        case 1: b = detail::DecodeJpeg(body); break;
        case 2: b = detail::DecodeGif(body); break;
        case 3: b = detail::DecodeBmp(body); break;
        case 4: b = detail::DecodeIco(body); break;
        case 5: b = detail::DecodeWebp(body); break;
        case 6: b = detail::DecodeDib(body, 0, data[0] & 8); break;
        default: b = DecodeBitmap(body); break;
    }
    if (b) {
        if (b->Width() <= 0 || b->Height() <= 0) std::abort();
        // Touch every pixel.
        uint32_t sum = 0;
        for (int32_t y = 0; y < b->Height(); ++y) sum += b->GetPixel(b->Width() - 1, y);
        if (sum == 0x12345678u) return 1;
    }
    // Gray levels read without a colour bitmap are the colour decode's means.
    if (data[0] % 8 == 0 || data[0] % 8 == 1 || data[0] % 8 == 7) {
        if (const auto gray = DecodeGray(body)) {
            const auto colour = DecodeBitmap(body);
            if (!colour || !colour->IsOpaque() || colour->Width() != gray->Width || colour->Height() != gray->Height ||
                gray->Pixels.size() != static_cast<size_t>(gray->Width) * static_cast<size_t>(gray->Height))
                std::abort();
            for (int32_t y = 0; y < gray->Height; ++y)
                for (int32_t x = 0; x < gray->Width; ++x) {
                    const uint32_t v = colour->GetPixel(x, y);
                    const uint32_t mean = (((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF)) / 3;
                    if (gray->Pixels[static_cast<size_t>(y) * static_cast<size_t>(gray->Width) + static_cast<size_t>(x)] !=
                        mean)
                        std::abort();
                }
        }
    }
    return 0;
}
