// First use of the font registry: the folder scan and the descriptor reads
// (measured on a fresh scan each iteration, as the first lookup of a process
// pays it), and a cached family lookup afterwards.

#include <benchmark/benchmark.h>

#include "fonts/font_collection.hpp"

namespace {

using namespace zelkar::fonts;

void BM_RegistryFolderListing(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(FontFolderSet(0).ListFontFiles());
}
BENCHMARK(BM_RegistryFolderListing)->Unit(benchmark::kMillisecond);

void BM_RegistryFirstUseScan(benchmark::State& state) {
    const std::vector<FontFolderSet> sets{FontFolderSet(0)};
    for (auto _ : state) benchmark::DoNotOptimize(FontCollection::ScanFolderSets(&sets));
}
BENCHMARK(BM_RegistryFirstUseScan)->Unit(benchmark::kMillisecond);

void BM_RegistryFirstLookup(benchmark::State& state) {
    // One process-wide scan happens on the first iteration only; later
    // iterations are fresh registries over the built family cache.
    for (auto _ : state) {
        FontCollection registry;
        benchmark::DoNotOptimize(registry.FindFont(u"Arial", 0));
    }
}
BENCHMARK(BM_RegistryFirstLookup)->Unit(benchmark::kMicrosecond);

}  // namespace
