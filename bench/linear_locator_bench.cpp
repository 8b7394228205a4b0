// The linear locator on 12-megapixel pictures beside zxing-cpp: several
// linear sample photos pasted into one picture (EAN-13, EAN-8, UPC-A and
// Code 128), scanned for one type and for every type; and two pictures
// that hold no symbol, one flat and two of dense texture (fine stripes in
// patches, random gravel), whose scans must end in bounded time. All pictures are made at start-up.
#include <ZXing/BarcodeFormat.h>

#include <random>

#include "platform/raster/codec.hpp"
#include "reading_bench_support.hpp"
#include "util/stream.hpp"
#include "zelkar_barcode.h"

namespace zelkar::bench {
namespace {

struct Paste {
    EncodedPicture photo;
    double scale;
    int32_t x, y;
};

// The photos scaled (nearest neighbour) and pasted into a picture filled by
// `fill(x, y)` (ARGB), encoded as JPEG.
template <class Fill>
EncodedPicture Composed(const std::string& name, const std::vector<Paste>& pastes, int32_t width, int32_t height,
                        Fill fill) {
    EncodedPicture out{name, {}};
    auto canvas = raster::Bitmap::Make({width, height, raster::kNative32, raster::AlphaType::Opaque});
    if (!canvas) return out;
    for (int32_t v = 0; v < height; ++v) {
        uint32_t* row = canvas->Row(v);
        for (int32_t u = 0; u < width; ++u) row[u] = fill(u, v) | 0xFF000000u;
    }
    for (const auto& p : pastes) {
        const auto source = raster::DecodeBitmap(p.photo.bytes);
        if (!source) return out;
        const int32_t sw = source->Width(), sh = source->Height();
        const int32_t dw = static_cast<int32_t>(sw * p.scale), dh = static_cast<int32_t>(sh * p.scale);
        for (int32_t v = std::max(0, p.y); v < std::min(height, p.y + dh); ++v) {
            uint32_t* row = canvas->Row(v);
            const uint32_t* from = source->Row(std::min(sh - 1, static_cast<int32_t>((v - p.y) / p.scale)));
            for (int32_t u = std::max(0, p.x); u < std::min(width, p.x + dw); ++u)
                row[u] = from[std::min(sw - 1, static_cast<int32_t>((u - p.x) / p.scale))] | 0xFF000000u;
        }
    }
    canvas->NotifyPixelsChanged();
    MemoryStream stream;
    if (!raster::EncodeImage(*canvas, raster::EncodedFormat::Jpeg, 92, stream)) return out;
    out.bytes = stream.ToArray();
    return out;
}

EncodedPicture Sample(const std::string& folder, const std::string& name) {
    for (auto& p : LoadSamples(folder))
        if (p.name == folder + "/" + name) return p;
    return {};
}

uint32_t Gray(uint32_t v) { return v * 0x010101u; }

const bool registered = [] {
    using F = ZXing::BarcodeFormat;
    const EncodedPicture ean13 = Sample("ean13-1", "10.png"), ean8 = Sample("ean8-1", "3.png");
    const EncodedPicture upca = Sample("upca-1", "2.png"), code128 = Sample("code128-1", "6.png");
    if (ean13.bytes.empty() || ean8.bytes.empty() || upca.bytes.empty() || code128.bytes.empty()) return false;
    const auto white = [](int32_t, int32_t) { return 0xFFFFFFu; };
    const EncodedPicture one = Composed("one-ean8", {{ean8, 2.0, 500, 800}}, 4000, 3000, white);
    RegisterFamily("linear-locator/one-symbol/12MP", {one}, ZELKAR_TYPE_EAN8, ZXing::BarcodeFormats(F::EAN8));
    const EncodedPicture several = Composed(
        "four-symbols", {{ean13, 1.0, 400, 300}, {ean8, 2.0, 2300, 300}, {upca, 1.0, 500, 1900}, {code128, 4.0, 2200, 1800}},
        4000, 3000, white);
    RegisterFamily("linear-locator/several-symbols/12MP", {several}, ZELKAR_TYPE_EAN13,
                   ZXing::BarcodeFormats(F::EAN13));
    // No symbol: bounded time.
    const EncodedPicture flat = Composed("flat", {}, 4000, 3000, [](int32_t, int32_t) { return Gray(128); });
    RegisterFamily("linear-locator/flat/12MP", {flat}, ZELKAR_TYPE_EAN13, ZXing::BarcodeFormats(F::EAN13));
    std::mt19937 random(11);
    std::vector<uint8_t> noise(4096);
    for (auto& n : noise) n = static_cast<uint8_t>(random());
    const EncodedPicture texture = Composed("texture", {}, 4000, 3000, [&](int32_t x, int32_t y) {
        // Fine stripes in patches of changing direction, with noise.
        const int32_t patch = (x / 97 + y / 89) % 3;
        const int32_t phase = patch == 0 ? x : patch == 1 ? y : x + y;
        const uint32_t base = (phase / 3) % 2 ? 40u : 210u;
        return Gray(std::min<uint32_t>(255, base + noise[static_cast<size_t>((x * 31 + y * 17) & 4095)] / 6));
    });
    RegisterFamily("linear-locator/stripes/12MP", {texture}, ZELKAR_TYPE_EAN13, ZXing::BarcodeFormats(F::EAN13));
    // Gravel: random gray blocks of 1 to 4 pixels, no direction.
    std::vector<uint8_t> blocks(1 << 16);
    for (auto& b : blocks) b = static_cast<uint8_t>(random());
    const EncodedPicture gravel = Composed("gravel", {}, 4000, 3000, [&](int32_t x, int32_t y) {
        const int32_t size = 1 + blocks[static_cast<size_t>((x / 16 + 251 * (y / 16)) & 0xFFFF)] % 4;
        return Gray(blocks[static_cast<size_t>((x / size * 7919 + y / size * 104729) & 0xFFFF)]);
    });
    RegisterFamily("linear-locator/gravel/12MP", {gravel}, ZELKAR_TYPE_EAN13, ZXing::BarcodeFormats(F::EAN13));
    return true;
}();

}  // namespace
}  // namespace zelkar::bench
