// Generation beside libzint, in one run: for each symbology and data length,
// our three outputs (PNG bytes, PNG file, raw pixels of a requested size)
// and libzint's PNG file (ZBarcode_Encode_and_Print) and in-memory bitmap
// (ZBarcode_Encode_and_Buffer), with 2-pixel modules, 10-pixel quiet zones
// and bars 50 pixels high. Each iteration makes a batch of symbols, cycling
// over 1,000 distinct texts; the counters give ms per symbol and the ratio
// ours / zint. A second set draws the human-readable text on both sides,
// and a third runs ours on 1 and 8 threads (items per second).
#include <benchmark/benchmark.h>
#include <zint.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "zelkar_barcode.h"

namespace {

// A batch of 50 divides 1,000 evenly, so 20 iterations go through every text once before the cycle
// starts again.
constexpr int kDistinct = 1000;
constexpr int kBatch = 50;

struct Case {
    const char* name;
    int32_t ours;  // BarCodeType number
    int zint;      // BARCODE_ number
    int zintMode;  // input_mode
    // Asks Text for a text of exactly 1,000 characters; such cases are run without human-readable
    // text only.
    bool longData;
};

// The order matters: the peak memory benchmark takes its case by index 7, which is QRCode1000. The
// registered benchmarks also keep references to these entries, so the table must live as long as
// the program.
const Case kCases[] = {
    {"Code128", 9, BARCODE_CODE128, DATA_MODE, false},
    {"EAN13", 11, BARCODE_EANX, DATA_MODE, false},
    {"Code39", 5, BARCODE_CODE39, DATA_MODE, false},
    {"GS1_128", 12, BARCODE_GS1_128, GS1_MODE | GS1PARENS_MODE, false},
    {"DataBarExpanded", 30, BARCODE_DBAR_EXP, GS1_MODE | GS1PARENS_MODE, false},
    {"IntelligentMail", 31, BARCODE_USPS_IMAIL, DATA_MODE, false},
    {"QRCode", 24, BARCODE_QRCODE, DATA_MODE, false},
    {"QRCode1000", 24, BARCODE_QRCODE, DATA_MODE, true},
    {"DataMatrix", 23, BARCODE_DATAMATRIX, DATA_MODE, false},
    {"DataMatrix1000", 23, BARCODE_DATAMATRIX, DATA_MODE, true},
    {"PDF417", 25, BARCODE_PDF417, DATA_MODE, false},
    {"PDF4171000", 25, BARCODE_PDF417, DATA_MODE, true},
    {"Aztec", 39, BARCODE_AZTEC, DATA_MODE, false},
    {"Aztec1000", 39, BARCODE_AZTEC, DATA_MODE, true},
};

// Gives exactly n digits for a non-negative v: short numbers are padded with zeros and long ones
// keep their last n digits. Digits(12345, 11) is "00000012345", and Digits(7911081, 6) is
// "911081".
std::string Digits(long long v, int n) {
    std::string s = std::to_string(v);
    return s.size() >= static_cast<size_t>(n) ? s.substr(s.size() - n) : std::string(n - s.size(), '0') + s;
}

// The i-th text of a case, in our form and in zint's.
std::pair<std::string, std::string> Text(const Case& c, int i) {
    switch (c.ours) {
        case 11: {
            // Twelve digits, the EAN-13 data without its check digit; i = 0 gives "500000012345".
            const std::string d = "5" + Digits(1000003LL * i + 12345, 11);
            return {d, d};
        }
        case 5: {
            const std::string d = "CODE39-" + std::to_string(i);
            return {d, d};
        }
        case 12:
        case 30: {
            // Both sides take the application identifiers in parentheses, which zint accepts
            // because these cases set GS1PARENS_MODE. For i = 2 the text is "(10)LOT2(21)015838".
            const std::string d = "(10)LOT" + std::to_string(i) + "(21)" + Digits(7919LL * i, 6);
            return {d, d};
        }
        case 31: {
            // The tracking part is 11 + 9 = 20 digits and the routing part 11. Zint wants a hyphen
            // between them while ours takes the 31 digits joined, which is why Text returns a
            // pair.
            const std::string tracking = "01234567094" + Digits(987654321LL + i, 9);
            const std::string routing = Digits(1234567891LL + 97LL * i, 11);
            return {tracking + routing, tracking + "-" + routing};
        }
        default: break;
    }
    std::string d = c.ours == 9 ? "Item" + std::to_string(i) + "-" + Digits(7919LL * i, 6)
                                : "https://example.com/p/" + std::to_string(i);
    if (c.longData) {
        d = "Order " + std::to_string(i) + ": ";
        // Appends whole pieces until the text has at least 1,000 characters, then the resize cuts
        // it to exactly that. The index i near the start keeps the texts distinct.
        for (int k = 0; d.size() < 1000; ++k) d += "line " + std::to_string(k * 37 + i) + " qty " + std::to_string(k) + "; ";
        d.resize(1000);
    }
    return {d, d};
}

// Our generator for one case: pixel unit, X = 2, margins 10, bars 50.
struct Ours {
    ZelkarHandle settings = 0;
    ZelkarHandle generator = 0;
    char* error = nullptr;
    // One error pointer serves every call made through this object, including those of the
    // callers, which test it for null to learn whether anything failed.
    Ours(const Case& c, bool text) {
        settings = BarcodeSettings_CreateBarcodeSettings(&error);
        BarcodeSettings_set_Type(settings, c.ours, &error);
        BarcodeSettings_set_Unit(settings, 2, &error);
        BarcodeSettings_set_X(settings, 2, &error);
        BarcodeSettings_set_Y(settings, 2, &error);
        BarcodeSettings_set_BarHeight(settings, 50, &error);
        BarcodeSettings_set_LeftMargin(settings, 10, &error);
        BarcodeSettings_set_RightMargin(settings, 10, &error);
        BarcodeSettings_set_TopMargin(settings, 10, &error);
        BarcodeSettings_set_BottomMargin(settings, 10, &error);
        BarcodeSettings_set_ShowText(settings, text, &error);
        BarcodeSettings_set_ShowTextOnBottom(settings, 1, &error);
        generator = BarCodeGenerator_CreateBarCodeGeneratorS(settings, &error);
    }
    ~Ours() {
        Zelkar_FreeHandle(generator);
        Zelkar_FreeHandle(settings);
    }
    void SetData(const std::string& d) {
        // Only the settings handle gets the new text; the generator made from it in the
        // constructor is kept, so a loop pays for no new handles.
        BarcodeSettings_set_Data(settings, d.c_str(), &error);
    }
    IntPtrArray Png() { return BarCodeGenerator_GenerateImageBytes(generator, &error); }
};

void FreeBlocks(IntPtrArray a) {
    // An empty array has no block, so data[0] is read only when count is above zero.
    if (a.count > 0) Zelkar_FreeHGlobal(reinterpret_cast<void*>(static_cast<intptr_t>(a.data[0])));
}

// Width and height of a PNG from its header.
std::pair<int32_t, int32_t> PngSize(IntPtrArray png) {
    const auto* b = reinterpret_cast<const uint8_t*>(static_cast<intptr_t>(png.data[0]));
    // A PNG starts with an 8-byte signature, then the length and type of the IHDR chunk, 4 bytes
    // each, so the width is at byte 16 and the height at byte 20. Both are big-endian: 00 00 01 90
    // is 400.
    auto be = [b](int o) { return int32_t(b[o]) << 24 | int32_t(b[o + 1]) << 16 | int32_t(b[o + 2]) << 8 | b[o + 3]; };
    return {be(16), be(20)};
}

// The caller owns the symbol and must release it with ZBarcode_Delete. Sizes are in modules of 2
// pixels, so 5 modules of whitespace match the 10-pixel margins that Ours sets.
zint_symbol* MakeZint(const Case& c, bool text, const std::string& file) {
    zint_symbol* s = ZBarcode_Create();
    s->symbology = c.zint;
    s->input_mode = c.zintMode;
    s->scale = 1.0f;  // 2 pixels a module
    s->height = 25;   // 50 pixels
    s->whitespace_width = 5;
    s->whitespace_height = 5;
    s->show_hrt = text ? 1 : 0;
    std::snprintf(s->outfile, sizeof s->outfile, "%s", file.c_str());
    return s;
}

// Files go to memory (/dev/shm) where there is one, so that both sides pay
// the same small file cost instead of a shared disk's.
std::filesystem::path Folder() {
    std::error_code ec;
    // The overload with an error code returns false for a missing /dev/shm instead of throwing,
    // which leads to the ordinary temporary folder.
    const auto base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                    : std::filesystem::temp_directory_path();
    auto folder = base / ("zelkar_genbench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

enum class Output { PngBytes, PngFile, Pixels };

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void Beside(benchmark::State& state, const Case& c, Output output, bool text) {
    const auto folder = Folder();
    const std::string ourFile = (folder / "ours.png").string();
    const std::string zintFile = (folder / "zint.png").string();
    std::vector<std::pair<std::string, std::string>> texts;
    // All texts are made before the timed loop, so neither side pays for building them.
    for (int i = 0; i < kDistinct; ++i) texts.push_back(Text(c, i));
    Ours ours(c, text);
    // Raw pixels are asked at the size of the PNG of each text.
    std::vector<ZelkarHandle> sizes;
    // An untimed pass fills sizes in the order of texts, so sizes[i] always belongs to texts[i].
    if (output == Output::Pixels) {
        for (const auto& t : texts) {
            ours.SetData(t.first);
            const IntPtrArray png = ours.Png();
            // Leaves before PngSize reads a header from a failed result; the check after the loop
            // reports the error.
            if (ours.error != nullptr) break;
            const auto [w, h] = PngSize(png);
            sizes.push_back(Size_CreateWH(w, h, &ours.error));
            FreeBlocks(png);
        }
    }
    if (ours.error != nullptr) {
        state.SkipWithError(ours.error);
        return;
    }
    zint_symbol* z = MakeZint(c, text, zintFile);
    double oursSeconds = 0, zintSeconds = 0;
    int64_t symbols = 0;
    int next = 0;
    for (auto _ : state) {
        // Both inner loops start from this index, so each side encodes the same 50 texts in an
        // iteration.
        const int first = next;
        const auto t0 = Clock::now();
        for (int k = 0; k < kBatch; ++k) {
            const int i = (first + k) % kDistinct;
            ours.SetData(texts[i].first);
            if (output == Output::Pixels) {
                FreeBlocks(BarCodeGenerator_GenerateImageBytesB(ours.generator, sizes[i], &ours.error));
                continue;
            }
            const IntPtrArray png = ours.Png();
            if (output == Output::PngFile && png.count > 0) {
                // Written as libzint writes its file: one buffered stdio write.
                if (FILE* f = std::fopen(ourFile.c_str(), "wb")) {
                    std::fwrite(reinterpret_cast<const void*>(static_cast<intptr_t>(png.data[0])), 1,
                                static_cast<size_t>(png.count), f);
                    std::fclose(f);
                }
            }
            FreeBlocks(png);
        }
        const auto t1 = Clock::now();
        for (int k = 0; k < kBatch; ++k) {
            const std::string& d = texts[(first + k) % kDistinct].second;
            const auto* bytes = reinterpret_cast<const unsigned char*>(d.data());
            const int rc = output == Output::Pixels ? ZBarcode_Encode_and_Buffer(z, bytes, int(d.size()), 0)
                                                    : ZBarcode_Encode_and_Print(z, bytes, int(d.size()), 0);
            // Codes below ZINT_ERROR are warnings, for which zint still makes the symbol, so only
            // real errors stop the run.
            if (rc >= ZINT_ERROR) {
                state.SkipWithError(z->errtxt);
                break;
            }
            // Drops the output of the last symbol but keeps options such as symbology and scale,
            // so one zint_symbol serves all texts.
            ZBarcode_Clear(z);
        }
        const auto t2 = Clock::now();
        oursSeconds += Seconds(t0, t1);
        zintSeconds += Seconds(t1, t2);
        symbols += kBatch;
        next = (first + kBatch) % kDistinct;
        // The time the benchmark reports is ours alone; zint's time shows only in the counters.
        state.SetIterationTime(Seconds(t0, t1));
        if (ours.error != nullptr) {
            state.SkipWithError(ours.error);
            break;
        }
    }
    ZBarcode_Delete(z);
    for (ZelkarHandle s : sizes) Zelkar_FreeHandle(s);
    std::filesystem::remove_all(folder);
    // Without a finished batch the divisions below would be by zero.
    if (symbols == 0) return;
    state.counters["ms_ours"] = 1000 * oursSeconds / double(symbols);
    state.counters["ms_zint"] = 1000 * zintSeconds / double(symbols);
    // Below 1 means ours took less time; 0.5 is half of zint's.
    state.counters["ratio"] = oursSeconds / zintSeconds;
    state.SetItemsProcessed(symbols);
}

// Ours alone on the benchmark's threads: PNG bytes, each thread its own generator.
void Threaded(benchmark::State& state, const Case& c, bool text) {
    Ours ours(c, text);
    // Threads start 97 texts apart, so with eight of them the last starts at text 679 and they do
    // not all encode the same text at once.
    int i = state.thread_index() * 97;
    for (auto _ : state) {
        // The text is built inside the timed loop, so its small cost is part of the result.
        ours.SetData(Text(c, i++ % kDistinct).first);
        FreeBlocks(ours.Png());
    }
    if (ours.error != nullptr) state.SkipWithError(ours.error);
    state.SetItemsProcessed(state.iterations());
}

// The lambda runs while the program's globals are initialised, which registers the benchmarks
// before main starts; the value itself has no use.
const int kRegistered = [] {
    const std::pair<Output, const char*> outputs[] = {
        {Output::PngFile, "PngFile"}, {Output::PngBytes, "PngBytes"}, {Output::Pixels, "Pixels"}};
    for (const bool text : {false, true}) {
        for (const Case& c : kCases) {
            // Leaves 14 cases without text and 10 with it, each with three outputs: 72 benchmarks.
            if (text && c.longData) continue;
            for (const auto& [output, name] : outputs) {
                const std::string title =
                    std::string("Beside/") + c.name + "/" + name + (text ? "/Text" : "/NoText");
                // The benchmark runs long after this lambda has returned, so output and text are
                // copied. Only c is held by reference, as it points into the static kCases.
                benchmark::RegisterBenchmark(title.c_str(), [&c, output = output, text](benchmark::State& s) {
                    Beside(s, c, output, text);
                })->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.3);
            }
        }
    }
    for (const bool text : {false, true}) {
        for (const Case& c : kCases) {
            // Keeps Code128, DataMatrix and QRCode by their type numbers; the next line drops the
            // long variants, which share those numbers.
            if (c.ours != 9 && c.ours != 23 && c.ours != 24) continue;
            if (c.longData) continue;
            const std::string title = std::string("Threads/") + c.name + (text ? "/Text" : "/NoText");
            benchmark::RegisterBenchmark(title.c_str(), [&c, text](benchmark::State& s) { Threaded(s, c, text); })
                ->Threads(1)
                ->Threads(8)
                ->UseRealTime()
                ->MinTime(0.5);
        }
    }
    return 0;
}();

}  // namespace

namespace {

// Peak memory over 3,000 large QR Codes (1,000 bytes, 4-pixel modules): the
// maximum resident size after the first 1,000 and after all 3,000, in MiB.
// Flat when the two agree.
void BM_PeakMemoryOverLargeQrCodes(benchmark::State& state) {
    // Linux gives ru_maxrss in KiB, hence the division to MiB. It is a high-water mark for the
    // whole process and never falls, so growth between the two readings means that later symbols
    // needed a new peak.
    auto maxRss = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return static_cast<double>(usage.ru_maxrss) / 1024.0;
    };
    const Case& qr = kCases[7];
    double afterFirst = 0, afterAll = 0;
    for (auto _ : state) {
        Ours ours(qr, false);
        // Replaces the module width of 2 that the Ours constructor sets.
        BarcodeSettings_set_X(ours.settings, 4, &ours.error);
        for (int i = 0; i < 3000 && ours.error == nullptr; ++i) {
            ours.SetData(Text(qr, i).first);
            FreeBlocks(ours.Png());
            // Index 999 is the thousandth symbol, by which time each distinct text has been used
            // once.
            if (i == 999) afterFirst = maxRss();
        }
        afterAll = maxRss();
        if (ours.error != nullptr) state.SkipWithError(ours.error);
    }
    state.counters["rss_mib_after_1000"] = afterFirst;
    state.counters["rss_mib_after_3000"] = afterAll;
}
// A second iteration would start from the peak the first one left, so only one is run.
BENCHMARK(BM_PeakMemoryOverLargeQrCodes)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
