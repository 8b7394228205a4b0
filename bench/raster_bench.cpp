// Raster back end: PNG encoding of a barcode-sized picture and decoding of a
// 12-megapixel JPEG.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/raster/raster.hpp"

namespace zelkar::raster {
namespace {

// 2000 x 600 black bars of varying widths on white, with a text band left blank.
std::unique_ptr<Bitmap> BarcodeLike() {
    auto b = Bitmap::Make(ImageInfo::Make(2000, 600, ColorType::Rgba8888, AlphaType::Premul));
    Canvas c(*b);
    c.Clear(0xFFFFFFFFu);
    Paint bar;
    // The fixed seed gives the same bars on every run, so timings and png_bytes can be compared
    // between runs.
    uint32_t seed = 12345;
    float x = 40;
    while (x < 1960) {
        seed = seed * 1103515245u + 12345u;
        // Two bits of the seed pick a bar of 3, 6, 9 or 12 pixels, and two others pick the gap in
        // the same way. A bar starts before x = 1960 and is at most 12 wide, so it ends before
        // 1972, inside the 2000-pixel picture.
        const float w = 3.0f * float(1 + (seed >> 16) % 4);
        c.DrawRect({x, 20, x + w, 520}, bar);
        x += w + 3.0f * float(1 + (seed >> 20) % 4);
    }
    return b;
}

void BM_PngEncodeBarcode(benchmark::State& state) {
    // Drawn once outside the timed loop, so only encoding is measured.
    auto b = BarcodeLike();
    size_t bytes = 0;
    for (auto _ : state) {
        MemoryStream out;
        EncodeImage(*b, EncodedFormat::Png, 100, out);
        bytes = size_t(out.Length());
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["png_bytes"] = double(bytes);
}
BENCHMARK(BM_PngEncodeBarcode)->Unit(benchmark::kMillisecond);

void BM_JpegDecode12Mp(benchmark::State& state) {
    // A 4000 x 3000 photo-like picture: smooth ramps with some texture.
    auto b = Bitmap::Make(ImageInfo::Make(4000, 3000, ColorType::Rgba8888, AlphaType::Opaque));
    std::vector<uint32_t> px(size_t(4000) * 3000);
    uint32_t seed = 1;
    for (int y = 0; y < 3000; ++y) {
        for (int x = 0; x < 4000; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The top four bits give noise of 0 to 15. Added to the ramps it can pass 255: at x =
            // 3999, 249 + 15 = 264, which the mask wraps to 8 so that it can't spill into the next
            // channel.
            const uint32_t n = (seed >> 28);
            px[size_t(y) * 4000 + size_t(x)] = 0xFF000000u | (((x / 16 + n) & 0xFF) << 16) |
                                                (((y / 12 + n) & 0xFF) << 8) | (((x + y) / 28) & 0xFF);
        }
    }
    b->WritePixels(px);
    MemoryStream out;
    EncodeImage(*b, EncodedFormat::Jpeg, 90, out);
    // Encoding ends here; the loop below times decoding alone.
    const std::vector<uint8_t> jpeg = out.ToArray();
    for (auto _ : state) {
        auto decoded = DecodeBitmap(jpeg);
        benchmark::DoNotOptimize(decoded.get());
    }
    state.counters["jpeg_bytes"] = double(jpeg.size());
}
BENCHMARK(BM_JpegDecode12Mp)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelkar::raster
