// reading_compare: the library's scans beside zxing-cpp 3.1.1, interleaved
// picture by picture in one process, in CPU time of the scanning thread.
//
//   reading_compare [--folders=all|LIST] [--pages] [--rounds=N]
//                   [--threads=N] [--memory] [--mask=N] [--only=TEXT]
//
// --folders  sample folders (default all of SampleFolders()), each scanned
//            for its own types and for every type; per folder the mean CPU
//            milliseconds a picture of both readers and their ratio, then
//            the totals of every picture.
// --pages    12-megapixel pictures: one symbol of each family (a sample
//            photo enlarged on a white page, as the family benchmarks make
//            them) for its own type and every type, and stripes, noise and
//            a text page for every type.
// --rounds   scans of each picture and side; the least CPU time counts
//            (default 1).
// --threads  with N above 1, per family the throughput of N concurrent
//            scanning threads against one (real time) and the CPU time a
//            scan at N threads against one.
// --memory   the peak resident memory of a scan of each 12-megapixel page
//            for every type, beyond what was resident before it, in bytes a
//            pixel (picture bytes and decoded picture included).
// --mask     every set scanned by ours for this read-type mask instead
//            (decimal; zxing-cpp keeps its formats): where the time or the
//            memory of one family goes.
// --only     only the sets whose label holds TEXT.
#include <malloc.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "reading_bench_support.hpp"
#include "synthetic_pages.hpp"
#include "zelkar_barcode.h"
#include "zxing3_oracle.hpp"

namespace {

using namespace zelkar::bench;

struct Side {
    std::function<int(const EncodedPicture&)> Scan;
};

struct Set {
    std::string Label;
    std::vector<EncodedPicture> Pictures;
    int64_t Mask;  // 0: every type
    ZXing::BarcodeFormats Formats;
};

double LeastCpu(const std::function<int(const EncodedPicture&)>& scan, const EncodedPicture& p, int rounds) {
    double least = 1e300;
    for (int r = 0; r < rounds; ++r) {
        const double start = ThreadCpuMs();
        scan(p);
        least = std::min(least, ThreadCpuMs() - start);
    }
    return least;
}

struct Totals {
    double Ours = 0, Theirs = 0;
    size_t Pictures = 0;
};

Totals Compare(const Set& set, int rounds) {
    const std::string names = Zxing3Formats(set.Formats);
    Totals t;
    for (const EncodedPicture& p : set.Pictures) {
        t.Ours += LeastCpu([&](const EncodedPicture& q) { return ScanForTypes(q, set.Mask); }, p, rounds);
        t.Theirs += LeastCpu([&](const EncodedPicture& q) { return ScanWithZxing3(q, names); }, p, rounds);
        ++t.Pictures;
    }
    const double n = static_cast<double>(std::max<size_t>(1, t.Pictures));
    std::printf("%-34s %4zu  %9.2f %9.2f  %6.2fx\n", set.Label.c_str(), t.Pictures, t.Ours / n, t.Theirs / n,
                t.Theirs > 0 ? t.Ours / t.Theirs : 0.0);
    std::fflush(stdout);
    return t;
}

EncodedPicture SamplePicture(const std::string& folder, const std::string& name) {
    for (auto& p : LoadSamples(folder))
        if (p.name == folder + "/" + name) return p;
    return {};
}

// The one-symbol pages of the family benchmarks, at 4000 x 3000.
std::vector<Set> SymbolPages() {
    using F = ZXing::BarcodeFormat;
    const struct {
        const char* label;
        const char* folder;
        const char* picture;
        double scale;
        int32_t x, y;
        int64_t mask;
        F format;
    } pages[] = {
        {"ean8", "ean8-1", "3.png", 2.0, 500, 800, ZELKAR_READ_EAN8, F::EAN8},
        {"code128", "code128-1", "6.png", 4.0, 500, 800, ZELKAR_READ_CODE128, F::Code128},
        {"code39", "code39-1", "2.png", 4.0, 500, 800, ZELKAR_READ_CODE39_STANDARD | ZELKAR_READ_CODE39_EXTENDED,
         F::Code39},
        {"itf", "itf-1", "2.png", 4.0, 500, 800, ZELKAR_READ_INTERLEAVED_2OF5, F::ITF},
        {"codabar", "codabar-1", "12.png", 4.0, 500, 800, ZELKAR_READ_CODABAR, F::Codabar},
        {"code93", "code93-1", "2.png", 4.0, 500, 800, ZELKAR_READ_CODE93_STANDARD | ZELKAR_READ_CODE93_EXTENDED,
         F::Code93},
        {"qr", "qrcode-1", "18.png", 8.0, -1, -1, ZELKAR_READ_QR, F::QRCode},
        {"datamatrix", "datamatrix-1", "zxing_URL_L_Kayway.png", 6.0, -1, -1, ZELKAR_READ_DATA_MATRIX, F::DataMatrix},
        {"pdf417", "pdf417-1", "02.png", 6.0, 800, 750, ZELKAR_READ_PDF417, F::PDF417},
        {"aztec", "aztec-1", "tag.png", 3.0, 1500, 800, ZELKAR_READ_AZTEC, F::Aztec},
    };
    std::vector<Set> sets;
    for (const auto& p : pages) {
        const EncodedPicture photo = SamplePicture(p.folder, p.picture);
        if (photo.bytes.empty()) continue;
        int32_t x = p.x, y = p.y;
        if (x < 0) {  // centred
            int32_t w = 0, h = 0;
            PictureSize(photo, w, h);
            x = static_cast<int32_t>((4000 - w * p.scale) / 2);
            y = static_cast<int32_t>((3000 - h * p.scale) / 2);
        }
        const EncodedPicture page = Enlarged(photo, 4000, 3000, p.scale, x, y);
        sets.push_back({std::string("12MP/") + p.label + "/own", {page}, p.mask, ZXing::BarcodeFormats(p.format)});
        sets.push_back({std::string("12MP/") + p.label + "/every", {page}, 0, {}});
    }
    for (Texture texture : {Texture::Stripes, Texture::Noise, Texture::Text})
        sets.push_back({std::string("12MP/") + TextureName(texture) + "/every", {TexturePage(texture, 4000, 3000)}, 0, {}});
    return sets;
}

// Scans of the set's pictures by `threads` threads at once, `each` rounds
// per thread: real milliseconds, and CPU milliseconds a scan.
std::pair<double, double> Concurrent(const std::function<int(const EncodedPicture&)>& scan, const Set& set,
                                     int threads, int each) {
    std::vector<double> cpu(static_cast<size_t>(threads));
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            const double c = ThreadCpuMs();
            for (int r = 0; r < each; ++r)
                for (const EncodedPicture& p : set.Pictures) scan(p);
            cpu[static_cast<size_t>(t)] = ThreadCpuMs() - c;
        });
    for (auto& w : workers) w.join();
    const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    double total = 0;
    for (double c : cpu) total += c;
    return {wall, total / (static_cast<double>(threads) * each * static_cast<double>(set.Pictures.size()))};
}

// Ours, then zxing-cpp 3.1.1, on the set's types.
std::array<std::function<int(const EncodedPicture&)>, 2> Sides(const Set& set) {
    return {[mask = set.Mask](const EncodedPicture& p) { return ScanForTypes(p, mask); },
            [names = Zxing3Formats(set.Formats)](const EncodedPicture& p) { return ScanWithZxing3(p, names); }};
}

void Scaling(const Set& set, int threads) {
    const auto sides = Sides(set);
    std::printf("%-34s", set.Label.c_str());
    for (const auto& scan : sides) {
        const auto one = Concurrent(scan, set, 1, 2);
        const auto many = Concurrent(scan, set, threads, 2);
        // Throughput of N threads over one: N scans in many.first against one in one.first.
        std::printf("  %6.2fx thr %5.2fx cpu", threads * one.first / many.first, many.second / one.second);
    }
    std::printf("\n");
    std::fflush(stdout);
}

long StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
    return 0;
}

void Memory(const Set& set) {
    const auto sides = Sides(set);
    std::printf("%-34s", set.Label.c_str());
    for (const auto& scan : sides) {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = StatusKb("VmRSS:");
        scan(set.Pictures.front());
        const long peak = StatusKb("VmHWM:");
        int32_t w = 0, h = 0;
        PictureSize(set.Pictures.front(), w, h);
        std::printf("  %6.2f B/px", static_cast<double>(peak - before) * 1024.0 / (static_cast<double>(w) * h));
    }
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::string folders = "all";
    bool pages = false, memory = false;
    int rounds = 1, threads = 1;
    int64_t mask = -1;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--folders=", 0) == 0) folders = a.substr(10);
        else if (a == "--pages") pages = true;
        else if (a == "--memory") memory = true;
        else if (a.rfind("--rounds=", 0) == 0) rounds = std::max(1, std::atoi(a.c_str() + 9));
        else if (a.rfind("--threads=", 0) == 0) threads = std::max(1, std::atoi(a.c_str() + 10));
        else if (a == "--no-folders") folders.clear();
        else if (a.rfind("--only=", 0) == 0) only = a.substr(7);
        else if (a.rfind("--mask=", 0) == 0) mask = std::atoll(a.c_str() + 7);
        else {
            std::fprintf(stderr, "unknown argument %s (see the top of reading_compare.cpp)\n", a.c_str());
            return 2;
        }
    }
    std::vector<Set> sets;
    for (const SampleFolder& f : SampleFolders()) {
        if (folders.empty() || (folders != "all" && ("," + folders + ",").find("," + std::string(f.Name) + ",") == std::string::npos))
            continue;
        std::vector<EncodedPicture> pictures = LoadSamples(f.Name);
        if (pictures.empty()) continue;
        if (f.Own != 0) sets.push_back({std::string(f.Name) + "/own", pictures, f.Own, f.Formats});
        sets.push_back({std::string(f.Name) + "/every", std::move(pictures), 0, {}});
    }
    std::vector<Set> pageSets = pages || memory ? SymbolPages() : std::vector<Set>{};
    for (auto* list : {&sets, &pageSets}) {
        std::erase_if(*list, [&](const Set& s) { return s.Label.find(only) == std::string::npos; });
        if (mask >= 0)
            for (Set& s : *list) s.Mask = mask;
    }
    if (memory) {
        std::printf("%-34s  %11s  %11s\n", "peak memory", "ours", "zxing3");
        for (const Set& s : pageSets) Memory(s);
        return 0;
    }
    if (threads > 1) {
        std::printf("%-34s  %s threads against 1: ours, zxing3\n", "scaling", std::to_string(threads).c_str());
        for (const Set& s : sets) Scaling(s, threads);
        for (const Set& s : pageSets) Scaling(s, threads);
        return 0;
    }
    std::printf("%-34s %4s  %9s %9s  %7s\n", "CPU ms a picture", "n", "ours", "zxing3", "ratio");
    Totals every, own;
    for (const Set& s : sets) {
        const Totals t = Compare(s, rounds);
        Totals& sum = s.Mask == 0 ? every : own;
        sum.Ours += t.Ours;
        sum.Theirs += t.Theirs;
        sum.Pictures += t.Pictures;
    }
    for (const auto& [name, t] : {std::pair{"all folders, every type", every}, std::pair{"all folders, own types", own}})
        if (t.Pictures > 0)
            std::printf("%-34s %4zu  %9.2f %9.2f  %6.2fx\n", name, t.Pictures, t.Ours / t.Pictures,
                        t.Theirs / t.Pictures, t.Ours / t.Theirs);
    for (const Set& s : pageSets) Compare(s, rounds);
    return 0;
}
