// Generation throughput: Code 128 PNGs through the public generator.
#include <benchmark/benchmark.h>

#include <memory>

#include "generation/api/bar_code_generator.hpp"
#include "generation/api/barcode_settings.hpp"

namespace {

using zelkar::generation::BarCodeGenerator;
using zelkar::generation::BarcodeSettings;

void BM_Code128Png(benchmark::State& state) {
    auto settings = std::make_shared<BarcodeSettings>();
    settings->Type = 9;
    settings->SetData(u"Hello123");
    // Settings and generator are built once, outside the loop, so the timing covers image
    // generation and not the setup.
    BarCodeGenerator generator(settings);
    // Sums the PNG sizes over all iterations; SetBytesProcessed expects this total, not the size
    // of one image.
    size_t bytes = 0;
    for (auto _ : state) {
        const auto png = generator.GenerateImageBytes();
        bytes += png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_Code128Png);

void BM_Code128SizedPixels(benchmark::State& state) {
    auto settings = std::make_shared<BarcodeSettings>();
    settings->Type = 9;
    settings->SetData(u"Hello123");
    // With unit 2, the pixel unit, the lengths in the settings are in pixels. The requested 400 by
    // 200 size goes through the overload that returns raw pixels, so no PNG is made here.
    settings->Unit = 2;
    BarCodeGenerator generator(settings);
    for (auto _ : state) {
        const auto pixels = generator.GenerateImageBytes(zelkar::Size{400, 200});
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Code128SizedPixels);

}  // namespace
