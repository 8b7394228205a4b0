// Hot paths of the utilities: bounds-safe gray pixel reads over a
// 10-megapixel image, and hash map lookups.

#include <benchmark/benchmark.h>

#include <random>
#include <unordered_map>

#include "recognition/core/gray_image.hpp"
#include "util/grids.hpp"
#include "util/hash_map.hpp"

using namespace zelkar;

namespace {

// Values wrap at 256, and as 31 is odd, 256 consecutive pixels take every gray level once. A row
// of 4000 shifts the pattern by 96, so neighbouring rows differ.
recognition::GrayImage MakeImage() {
    recognition::GrayImage image(4000, 2500);
    for (size_t i = 0; i < image.Pixels.size(); ++i) image.Pixels[i] = static_cast<uint8_t>(i * 31);
    return image;
}

void BM_GrayPixelRowScan(benchmark::State& state) {
    const auto image = MakeImage();
    for (auto _ : state) {
        uint64_t sum = 0;
        for (int32_t y = 0; y < image.Height; ++y) {
            for (int32_t x = 0; x < image.Width; ++x) sum += recognition::GrayPixelAccess::GetPixel(image, x, y);
        }
        // Without this use of the sum the compiler could drop the reads being timed.
        benchmark::DoNotOptimize(sum);
    }
    // Counts pixels, 10,000,000 per iteration, so the report gives pixels per second. The
    // iteration count comes first, which keeps the product in 64 bits.
    state.SetItemsProcessed(state.iterations() * image.Width * image.Height);
}
BENCHMARK(BM_GrayPixelRowScan)->Unit(benchmark::kMillisecond);

// Column walks that run past the border, as the readers' scan lines do.
void BM_GrayPixelColumnScanWithBorder(benchmark::State& state) {
    const auto image = MakeImage();
    for (auto _ : state) {
        uint64_t sum = 0;
        // Two extra columns and rows on each side make 4004 x 2504 = 10,026,016 reads per
        // iteration, matching the item count below. GetPixel has to accept coordinates outside the
        // image here.
        for (int32_t x = -2; x < image.Width + 2; x += 1) {
            for (int32_t y = -2; y < image.Height + 2; ++y) sum += recognition::GrayPixelAccess::GetPixel(image, x, y);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (image.Width + 4) * (image.Height + 4));
}
BENCHMARK(BM_GrayPixelColumnScanWithBorder)->Unit(benchmark::kMillisecond);

// The fixed seed gives both map benchmarks the same keys for the same n. Keys cover the whole
// signed range and may repeat.
std::vector<int32_t> Keys(size_t n) {
    std::mt19937 rng(1);
    std::vector<int32_t> keys(n);
    for (auto& k : keys) k = static_cast<int32_t>(rng());
    return keys;
}

// Filling happens before the timed loop, and every probe is a key that was inserted, so only hits
// are measured. The index wraps by comparison instead of a division, which would add to the timed
// cost.
void BM_IntIntMapLookup(benchmark::State& state) {
    const auto keys = Keys(static_cast<size_t>(state.range(0)));
    IntIntMap map;
    for (size_t i = 0; i < keys.size(); ++i) map.Insert(keys[i], static_cast<int32_t>(i));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.GetValueOrMin(keys[i]));
        if (++i == keys.size()) i = 0;
    }
}
// Each Arg arrives as state.range(0), the number of keys; it must not be 0, since the loop reads
// keys[0] first.
BENCHMARK(BM_IntIntMapLookup)->Arg(1000)->Arg(1000000);

// Baseline for BM_IntIntMapLookup with the same keys, sizes and probe order; keep the two loops
// alike or their times stop being comparable.
void BM_UnorderedMapLookup(benchmark::State& state) {
    const auto keys = Keys(static_cast<size_t>(state.range(0)));
    std::unordered_map<int32_t, int32_t> map;
    for (size_t i = 0; i < keys.size(); ++i) map[keys[i]] = static_cast<int32_t>(i);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(keys[i]));
        if (++i == keys.size()) i = 0;
    }
}
BENCHMARK(BM_UnorderedMapLookup)->Arg(1000)->Arg(1000000);

void BM_StringObjectMapLookupIgnoreCase(benchmark::State& state) {
    StringObjectMap<Object> map(KeyCase::IgnoreCase);
    std::vector<std::u16string> names;
    for (int i = 0; i < 500; ++i) {
        std::string s = "Font Family " + std::to_string(i);
        // Copies each char into one UTF-16 unit, which is correct because the names are plain
        // ASCII.
        names.emplace_back(s.begin(), s.end());
        map.Insert(names.back(), std::make_shared<Object>());
    }
    std::vector<std::u16string> probes;
    for (const auto& n : names) {
        std::u16string upper = n;
        // Upper-cases only a to z, so "Font Family 7" is probed as "FONT FAMILY 7" and can match
        // only if case is ignored. The probes are built ahead so that this work is not timed.
        for (auto& c : upper) c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
        probes.push_back(upper);
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.FindEntry(probes[i]));
        if (++i == probes.size()) i = 0;
    }
}
BENCHMARK(BM_StringObjectMapLookupIgnoreCase);

}  // namespace
