/*
 * Prepares sample photos as encoded pictures and registers benchmarks that scan them with this
 * library and with zxing-cpp side by side. Photos are loaded as file bytes, optionally pasted onto
 * a white page and re-encoded as JPEG, and given to the scan functions still encoded, so image
 * decoding is part of the measured time. RegisterCentredPages, RegisterFamily and
 * RegisterReadingPair each narrow down to RegisterReadingSides, which does the actual
 * registration. Missing samples and failed decoding show up as empty lists, empty bytes or a false
 * result, which callers test in order to skip a benchmark.
 */
#include "reading_bench_support.hpp"

#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/raster/codec.hpp"
#include "recognition/api/image_scanner.hpp"
#include "recognition/pipeline/scan_session.hpp"
#include "util/stream.hpp"
#include "zelkar_barcode.h"
#include "zxing3_oracle.hpp"

namespace zelkar::bench {

namespace fs = std::filesystem;

// The environment variable wins only if it names an existing directory; otherwise the folder
// beside the source tree is tried. An empty string means that neither exists.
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
        // The unsigned char parameter matters: passing a negative char to std::tolower is
        // undefined.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ext != ".png" && ext != ".jpg" && ext != ".jpeg" && ext != ".gif" && ext != ".bmp") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The name keeps the folder prefix, as in "qrcode-1/18.png", and callers look pictures up
        // by that full form.
        EncodedPicture p{folder + "/" + entry.path().filename().string(),
                         std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})};
        pictures.push_back(std::move(p));
    }
    // Directory iteration has no defined order; sorting makes the list the same on every machine.
    std::sort(pictures.begin(), pictures.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return pictures;
}

// Pastes the photo with its top left corner at (x, y) by nearest neighbour, cutting off whatever
// falls outside the page. On failure the result has its name but no bytes, so callers check
// bytes.empty().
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
        // Maps a page row back to a photo row: at scale 2.0, the fifth row below y reads photo row
        // 2. The clamp keeps a rounded quotient from passing the last row; columns are handled
        // alike.
        const uint32_t* from = source->Row(std::min(sh - 1, static_cast<int32_t>((v - y) / scale)));
        for (int32_t u = std::max(0, x); u < std::min(width, x + dw); ++u) {
            row[u] = from[std::min(sw - 1, static_cast<int32_t>((u - x) / scale))] | 0xFF000000u;
        }
    }
    // The rows were written through raw pointers, so the bitmap is told of the change before it is
    // encoded.
    canvas->NotifyPixelsChanged();
    MemoryStream stream;
    if (!raster::EncodeImage(*canvas, raster::EncodedFormat::Jpeg, 92, stream)) return out;
    out.bytes = stream.ToArray();
    return out;
}

// Decodes the whole picture to learn its size; one that can't be decoded gives 0 x 0.
void PictureSize(const EncodedPicture& picture, int32_t& width, int32_t& height) {
    const auto bitmap = raster::DecodeBitmap(picture.bytes);
    width = bitmap ? bitmap->Width() : 0;
    height = bitmap ? bitmap->Height() : 0;
}

// Returns the number of symbols found. Type 0 takes the export without a type argument, which
// stands for every type here.
int ScanThroughExports(const EncodedPicture& picture, int32_t type) {
    char* error = nullptr;
    const ZelkarHandle stream = Zelkar_CreateStream(picture.bytes.data(), static_cast<int32_t>(picture.bytes.size()));
    const IntPtrArray texts = type == 0 ? BarcodeScanner_ScanS(stream, &error)
                                        : BarcodeScanner_ScanSBI(stream, type, 0, &error);
    const int count = texts.count;
    if (count > 0) {
        // data[0] carries the address of a char* array as an integer, and is read only when count
        // is positive. Each string is freed before the array that holds its pointer.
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
    // The view borrows the bitmap's pixels without copying them, so the bitmap must outlive the
    // ReadBarcodes call.
    const ZXing::ImageView view(reinterpret_cast<const uint8_t*>(bitmap->Pixels()), bitmap->Width(), bitmap->Height(),
                                ZXing::ImageFormat::BGRX, bitmap->Stride());
    const auto results = ZXing::ReadBarcodes(view, ZXing::DecodeHints().setFormats(formats));
    return static_cast<int>(std::count_if(results.begin(), results.end(), [](const auto& r) { return r.isValid(); }));
}

// Takes a mask of ZELKAR_READ bits, not a ZELKAR_TYPE value as ScanThroughExports does. Mask 0
// selects all supported types. An exception counts as nothing found.
int ScanForTypes(const EncodedPicture& picture, int64_t mask) {
    try {
        const auto stream = std::make_shared<MemoryStream>(picture.bytes);
        auto scanner = recognition::ImageScanner::FromStreamForTypes(
            stream, static_cast<uint64_t>(mask == 0 ? ZELKAR_READ_ALL_SUPPORTED : mask));
        // Each MoveNext call advances the scan; the results are collected only once it reports the
        // end.
        while (scanner->Session().MoveNext()) {
        }
        return static_cast<int>(scanner->GetResults().size());
    } catch (const std::exception&) {
        return 0;
    }
}

// CPU time of the calling thread alone, so work done on other threads isn't included. Only
// differences between two readings are meaningful.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void RegisterReadingSides(const std::string& label, std::vector<EncodedPicture> pictures,
                          std::function<int(const EncodedPicture&)> ours, ZXing::BarcodeFormats formats,
                          bool withZxing14) {
    if (pictures.empty()) return;
    // The benchmarks run after this function has returned, so the closures share ownership of one
    // picture list instead of referring to the argument.
    const auto shared = std::make_shared<const std::vector<EncodedPicture>>(std::move(pictures));
    const auto run = [shared](benchmark::State& state, const std::function<int(const EncodedPicture&)>& scan) {
        int64_t found = 0;
        double cpu = 0;
        for (auto _ : state) {
            const double start = ThreadCpuMs();
            for (const EncodedPicture& p : *shared) found += scan(p);
            cpu += ThreadCpuMs() - start;
        }
        // The maximum avoids dividing by zero when no iteration ran. With 10 iterations over 2
        // pictures and 40 symbols found, a thread reports 40 / 20 = 2 per scan; kAvgThreads then
        // divides the sum over 8 threads by 8, giving 2 again.
        const auto scans = static_cast<double>(std::max<int64_t>(1, state.iterations())) *
                           static_cast<double>(shared->size());
        state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(shared->size()));
        // Per scan, averaged over the threads.
        state.counters["found/scan"] = benchmark::Counter(static_cast<double>(found) / scans, benchmark::Counter::kAvgThreads);
        state.counters["cpu_ms/scan"] = benchmark::Counter(cpu / scans, benchmark::Counter::kAvgThreads);
    };
    const auto add = [&](const std::string& side, std::function<int(const EncodedPicture&)> scan) {
        // run and scan are captured by value because they are called long after add has gone.
        benchmark::RegisterBenchmark((label + "/" + side).c_str(), [run, scan](benchmark::State& s) { run(s, scan); })
            ->Threads(1)->Threads(8)->UseRealTime()->Unit(benchmark::kMillisecond);
    };
    add("ours", std::move(ours));
    // The format names are converted once at registration, outside the timed loop.
    add("zxing3", [names = Zxing3Formats(formats)](const EncodedPicture& p) { return ScanWithZxing3(p, names); });
    if (withZxing14) add("zxing", [formats](const EncodedPicture& p) { return ScanWithZxing(p, formats); });
}

void RegisterReadingPair(const std::string& label, std::vector<EncodedPicture> pictures, int32_t type,
                         ZXing::BarcodeFormats formats) {
    RegisterReadingSides(label, std::move(pictures), [type](const EncodedPicture& p) { return ScanThroughExports(p, type); },
                         formats, true);
}

const std::vector<SampleFolder>& SampleFolders() {
    using F = ZXing::BarcodeFormat;
    // Masks have the form ScanForTypes expects, so the 0 of multi-1 means every type, as does its
    // empty zxing-cpp format set. The static list is built on the first call, and the returned
    // reference stays valid.
    static const std::vector<SampleFolder> folders = {
        {"ean13-1", ZELKAR_READ_EAN13, F::EAN13},
        {"ean8-1", ZELKAR_READ_EAN8, F::EAN8},
        {"upca-1", ZELKAR_READ_UPCA, F::UPCA},
        {"upce-1", ZELKAR_READ_UPCE, F::UPCE},
        {"ean13-extension-1", ZELKAR_READ_EAN13 | ZELKAR_READ_SUPPLEMENT, F::EAN13},
        {"upca-extension-1", ZELKAR_READ_UPCA | ZELKAR_READ_SUPPLEMENT, F::UPCA},
        {"code128-1", ZELKAR_READ_CODE128, F::Code128},
        {"code39-1", ZELKAR_READ_CODE39_STANDARD | ZELKAR_READ_CODE39_EXTENDED, F::Code39},
        {"code93-1", ZELKAR_READ_CODE93_STANDARD | ZELKAR_READ_CODE93_EXTENDED, F::Code93},
        {"codabar-1", ZELKAR_READ_CODABAR, F::Codabar},
        {"itf-1", ZELKAR_READ_INTERLEAVED_2OF5 | ZELKAR_READ_ITF14, F::ITF},
        {"falsepositives-1",
         ZELKAR_READ_EAN13 | ZELKAR_READ_EAN8 | ZELKAR_READ_UPCA | ZELKAR_READ_UPCE | ZELKAR_READ_CODE128,
         F::EAN13 | F::EAN8 | F::UPCA | F::UPCE | F::Code128},
        {"qrcode-1", ZELKAR_READ_QR, F::QRCode},
        {"microqrcode-1", ZELKAR_READ_MICRO_QR, F::MicroQRCode},
        {"datamatrix-1", ZELKAR_READ_DATA_MATRIX, F::DataMatrix},
        {"pdf417-1", ZELKAR_READ_PDF417, F::PDF417},
        {"micropdf417-1", ZELKAR_READ_MICRO_PDF417, F::PDF417},
        {"aztec-1", ZELKAR_READ_AZTEC, F::Aztec},
        {"rss14-1", ZELKAR_READ_DATABAR_OMNIDIRECTIONAL, F::DataBar},
        {"rssexpanded-1", ZELKAR_READ_DATABAR_EXPANDED, F::DataBarExpanded},
        {"rssexpandedstacked-1", ZELKAR_READ_DATABAR_EXPANDED, F::DataBarExpanded},
        {"multi-1", 0, {}},
    };
    return folders;
}

void RegisterFamily(const std::string& label, const std::vector<EncodedPicture>& pictures, int32_t type,
                    ZXing::BarcodeFormats formats) {
    RegisterReadingPair(label + "/one-type", pictures, type, formats);
    // Type 0 and an empty format set both mean every type, so the two sides search equally widely.
    RegisterReadingPair(label + "/all-types", pictures, 0, ZXing::BarcodeFormats{});
}

// Returns false, registering nothing, if the photo is missing or can't be decoded.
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
        // A photo 300 pixels wide at scale 1.4 on a 640-pixel page starts at (640 - 420) / 2 =
        // 110. If the scaled photo is larger than the page the offset is negative, and Enlarged
        // crops both edges.
        const int32_t x = static_cast<int32_t>((s.width - bitmap->Width() * s.scale) / 2);
        const int32_t y = static_cast<int32_t>((s.height - bitmap->Height() * s.scale) / 2);
        EncodedPicture page = Enlarged(*photo, s.width, s.height, s.scale, x, y);
        if (const char* dump = std::getenv(dump_variable)) {
            // The file is named by page width alone, so sizes of equal width overwrite each other.
            // The folder must already exist, since the stream doesn't create it.
            std::ofstream(std::string(dump) + "/" + std::to_string(s.width) + ".jpg", std::ios::binary)
                .write(reinterpret_cast<const char*>(page.bytes.data()), static_cast<std::streamsize>(page.bytes.size()));
        }
        RegisterFamily(s.label, {page}, type, formats);
    }
    return true;
}

}  // namespace zelkar::bench
