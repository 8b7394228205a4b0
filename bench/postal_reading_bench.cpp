// Postal reading: the library's own Intelligent Mail, RM4SCC and POSTNET
// pictures at 300 dpi, alone and pasted into a 12-megapixel page, scanned
// for their own type and for every type through the C exports, at 1 and 8
// threads. No installed reader reads postal symbols, so nothing runs beside.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "generation/api/bar_code_generator.hpp"
#include "generation/api/barcode_settings.hpp"
#include "reading_bench_support.hpp"
#include "util/text.hpp"
#include "zelkar_barcode.h"

namespace zelkar::bench {
namespace {

// The library's PNG of a symbology at the resolution.
EncodedPicture Generated(int32_t type, const char* data, float dpi) {
    auto settings = std::make_shared<generation::BarcodeSettings>();
    settings->Type = type;
    settings->SetData(Utf8ToUtf16(data));
    settings->ResolutionType = 1;
    settings->DpiX = dpi;
    settings->DpiY = dpi;
    return {std::string("postal/") + std::to_string(type), generation::BarCodeGenerator(settings).GenerateImageBytes()};
}

void ScanAll(benchmark::State& state, const std::vector<EncodedPicture>& pictures, int32_t type) {
    int64_t found = 0;
    for (auto _ : state)
        for (const EncodedPicture& p : pictures) found += ScanThroughExports(p, type);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pictures.size()));
    state.counters["results"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}

const bool kRegistered = [] {
    const struct {
        const char* label;
        int32_t type;
        const char* data;
    } symbols[] = {
        {"imail", ZELKAR_TYPE_USPS, "0123456709498765432101234567891"},
        {"rm4scc", ZELKAR_TYPE_ROYAL_MAIL_4STATE, "SN34RD1A"},
        {"postnet", ZELKAR_TYPE_POSTNET, "12345678901"},
    };
    for (const auto& s : symbols) {
        const EncodedPicture picture = Generated(s.type, s.data, 300);
        if (picture.bytes.empty()) continue;
        const EncodedPicture page = Enlarged(picture, 4000, 3000, 1.0, 1500, 1200);
        for (const auto& [size, pictures] :
             {std::pair{std::string("300dpi"), std::vector{picture}}, std::pair{std::string("12MP"), std::vector{page}}}) {
            for (const auto& [scan, type] : {std::pair{std::string("own"), s.type}, std::pair{std::string("every"), 0}}) {
                const std::string name = std::string("postal/") + s.label + "/" + size + "/" + scan;
                for (int threads : {1, 8})
                    benchmark::RegisterBenchmark(name.c_str(), [pictures, type](benchmark::State& st) {
                        ScanAll(st, pictures, type);
                    })->Threads(threads)->UseRealTime()->Unit(benchmark::kMillisecond);
            }
        }
    }
    return true;
}();

}  // namespace
}  // namespace zelkar::bench
