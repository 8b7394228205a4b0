#include "reading_bench_support.hpp"

#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/raster/codec.hpp"
#include "util/stream.hpp"
#include "zelkar_barcode.h"

namespace zelkar::bench {

namespace fs = std::filesystem;

std::string SamplesRoot() {
    if (const char* env = std::getenv("ZELKAR_SAMPLES"); env != nullptr && fs::is_directory(env)) return env;
    const fs::path beside = fs::path(ZELKAR_SOURCE_DIR) / ".." / "shared" / "samples";
    return fs::is_directory(beside) ? beside.lexically_normal().string() : std::string();
}

std::vector<EncodedPicture> LoadSamples(const std::string& folder) {
    std::vector<EncodedPicture> pictures;
    const std::string root = SamplesRoot();
    if (root.empty() || !fs::is_directory(fs::path(root) / folder)) return pictures;
    for (const auto& entry : fs::directory_iterator(fs::path(root) / folder)) {
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ext != ".png" && ext != ".jpg" && ext != ".jpeg" && ext != ".gif" && ext != ".bmp") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        EncodedPicture p{folder + "/" + entry.path().filename().string(),
                         std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})};
        pictures.push_back(std::move(p));
    }
    std::sort(pictures.begin(), pictures.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return pictures;
}

EncodedPicture Enlarged(const EncodedPicture& photo, int32_t width, int32_t height, double scale, int32_t x,
                        int32_t y) {
    EncodedPicture out{photo.name + "@" + std::to_string(width) + "x" + std::to_string(height), {}};
    const auto source = raster::DecodeBitmap(photo.bytes);
    if (!source) return out;
    auto canvas = raster::Bitmap::Make({width, height, raster::kNative32, raster::AlphaType::Opaque});
    if (!canvas) return out;
    canvas->EraseColor(0xFFFFFFFFu);
    const int32_t sw = source->Width(), sh = source->Height();
    const int32_t dw = static_cast<int32_t>(sw * scale), dh = static_cast<int32_t>(sh * scale);
    for (int32_t v = std::max(0, y); v < std::min(height, y + dh); ++v) {
        uint32_t* row = canvas->Row(v);
        const uint32_t* from = source->Row(std::min(sh - 1, static_cast<int32_t>((v - y) / scale)));
        for (int32_t u = std::max(0, x); u < std::min(width, x + dw); ++u) {
            row[u] = from[std::min(sw - 1, static_cast<int32_t>((u - x) / scale))] | 0xFF000000u;
        }
    }
    canvas->NotifyPixelsChanged();
    MemoryStream stream;
    if (!raster::EncodeImage(*canvas, raster::EncodedFormat::Jpeg, 92, stream)) return out;
    out.bytes = stream.ToArray();
    return out;
}

int ScanThroughExports(const EncodedPicture& picture, int32_t type) {
    char* error = nullptr;
    const ZelkarHandle stream = Zelkar_CreateStream(picture.bytes.data(), static_cast<int32_t>(picture.bytes.size()));
    const IntPtrArray texts = type == 0 ? BarcodeScanner_ScanS(stream, &error)
                                        : BarcodeScanner_ScanSBI(stream, type, 0, &error);
    const int count = texts.count;
    if (count > 0) {
        auto** list = reinterpret_cast<char**>(static_cast<intptr_t>(texts.data[0]));
        for (int i = 0; i < count; ++i) Zelkar_FreeHGlobal(list[i]);
        Zelkar_FreeHGlobal(list);
    }
    if (error != nullptr) Zelkar_FreeHGlobal(error);
    Zelkar_FreeHandle(stream);
    return count;
}

int ScanWithZxing(const EncodedPicture& picture, ZXing::BarcodeFormats formats) {
    const auto bitmap = raster::DecodeBitmap(picture.bytes);
    if (!bitmap) return 0;
    const ZXing::ImageView view(reinterpret_cast<const uint8_t*>(bitmap->Pixels()), bitmap->Width(), bitmap->Height(),
                                ZXing::ImageFormat::BGRX, bitmap->Stride());
    const auto results = ZXing::ReadBarcodes(view, ZXing::DecodeHints().setFormats(formats));
    return static_cast<int>(std::count_if(results.begin(), results.end(), [](const auto& r) { return r.isValid(); }));
}

void RegisterReadingPair(const std::string& label, std::vector<EncodedPicture> pictures, int32_t type,
                         ZXing::BarcodeFormats formats) {
    if (pictures.empty()) return;
    const auto shared = std::make_shared<const std::vector<EncodedPicture>>(std::move(pictures));
    const auto run = [shared](benchmark::State& state, auto scan) {
        int64_t found = 0;
        for (auto _ : state) {
            for (const EncodedPicture& p : *shared) found += scan(p);
        }
        state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(shared->size()));
        // Results per picture, averaged over the threads.
        state.counters["found/scan"] = benchmark::Counter(
            static_cast<double>(found) / static_cast<double>(std::max<int64_t>(1, state.iterations())) /
                static_cast<double>(shared->size()),
            benchmark::Counter::kAvgThreads);
    };
    benchmark::RegisterBenchmark((label + "/ours").c_str(),
                                 [run, type](benchmark::State& s) { run(s, [type](const EncodedPicture& p) { return ScanThroughExports(p, type); }); })
        ->Threads(1)->Threads(8)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((label + "/zxing").c_str(),
                                 [run, formats](benchmark::State& s) { run(s, [formats](const EncodedPicture& p) { return ScanWithZxing(p, formats); }); })
        ->Threads(1)->Threads(8)->UseRealTime()->Unit(benchmark::kMillisecond);
}

void RegisterFamily(const std::string& label, const std::vector<EncodedPicture>& pictures, int32_t type,
                    ZXing::BarcodeFormats formats) {
    RegisterReadingPair(label + "/one-type", pictures, type, formats);
    RegisterReadingPair(label + "/all-types", pictures, 0, ZXing::BarcodeFormats{});
}

bool RegisterCentredPages(const std::string& folder, const std::string& picture, std::span<const PageSize> sizes,
                          int32_t type, ZXing::BarcodeFormats formats, const char* dump_variable) {
    const std::vector<EncodedPicture> photos = LoadSamples(folder);
    const std::string name = folder + "/" + picture;
    const auto photo =
        std::find_if(photos.begin(), photos.end(), [&](const EncodedPicture& p) { return p.name == name; });
    if (photo == photos.end()) return false;
    const auto bitmap = raster::DecodeBitmap(photo->bytes);
    if (!bitmap) return false;
    for (const PageSize& s : sizes) {
        const int32_t x = static_cast<int32_t>((s.width - bitmap->Width() * s.scale) / 2);
        const int32_t y = static_cast<int32_t>((s.height - bitmap->Height() * s.scale) / 2);
        EncodedPicture page = Enlarged(*photo, s.width, s.height, s.scale, x, y);
        if (const char* dump = std::getenv(dump_variable)) {
            std::ofstream(std::string(dump) + "/" + std::to_string(s.width) + ".jpg", std::ios::binary)
                .write(reinterpret_cast<const char*>(page.bytes.data()), static_cast<std::streamsize>(page.bytes.size()));
        }
        RegisterFamily(s.label, {page}, type, formats);
    }
    return true;
}

}  // namespace zelkar::bench
