// sample_sweep: scans the shared sample pictures upright and turned, with
// every read type and with each folder's own types, and compares every
// reading with the expected content.
//
//   sample_sweep [--folders=LIST] [--angles=LIST] [--scans=every,own]
//                [--threads=N] [--digest=FILE] [--samples=DIR] [--cases=DIR]
//                [--cache=DIR] [--quiet]
//
// --folders  sample folders and presets, comma-separated (default
//            "linear,cases"): "linear" (the EAN/UPC and Code 128 folders, the
//            Code 39, Codabar and ITF folders and falsepositives-1), "2d" (the
//            QR, Micro QR, Data Matrix, PDF417, MicroPDF417 and Aztec
//            folders), "databar" (the DataBar folders and
//            falsepositives-1), "cases" (the wrong-text cases, true contents
//            from their README), "all", or folder names.
// --angles   degrees clockwise: numbers and ranges A..B in steps of 1
//            (default "-10..10,45,90,180,270"; 0 is the picture as it is).
// --scans    "every" (every read type), "own" (the folder's types), or both.
// --threads  scans at once (default 3).
// --digest   writes every result (picture, angle, scan, type, text, check,
//            corners), one line each in a fixed order, so that two builds can
//            be compared with diff.
// --cache    where turned pictures are kept between runs (default
//            /tmp/zelkar_sample_sweep); they are turned by ImageMagick
//            (`convert -background white -rotate A`).
// --quiet    leaves out the misses of the upright pictures.
//
// Prints per folder the pictures read (upright and over all angles) with
// each scan, then every wrong text with picture, angle, scan and read type,
// and the time spent reading (picture decoding included). Exits 1 when a
// wrong text was found. Build: the benchmark build (build/release/bench).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "recognition/api/barcode_scanner.hpp"
#include "recognition/api/image_scanner.hpp"
#include "support/command_output.hpp"
#include "support/sample_presentation.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "util/text.hpp"
#include "zelkar_barcode.h"

namespace {

namespace fs = std::filesystem;
using zelkar::testing::SampleReading;

struct Scan {
    std::string Name;
    int64_t Mask;
};

// What a folder holds and the types it is scanned for alone.
struct FolderKind {
    const char* Name;
    std::vector<int64_t> Own;
    bool AddOns = false;     // expected texts end with a 2- or 5-digit add-on
    bool Checked = true;     // expected texts exist (multi-1 has none)
};

const std::vector<FolderKind>& Folders() {
    static const std::vector<FolderKind> folders = {
        {"ean13-1", {ZELKAR_READ_EAN13}},
        {"ean8-1", {ZELKAR_READ_EAN8}},
        {"upca-1", {ZELKAR_READ_UPCA}},
        {"upce-1", {ZELKAR_READ_UPCE}},
        {"ean13-extension-1", {ZELKAR_READ_EAN13 | ZELKAR_READ_SUPPLEMENT}, true},
        {"upca-extension-1", {ZELKAR_READ_UPCA | ZELKAR_READ_SUPPLEMENT}, true},
        {"code128-1", {ZELKAR_READ_CODE128}},
        {"code39-1", {ZELKAR_READ_CODE39_STANDARD | ZELKAR_READ_CODE39_EXTENDED}},
        {"code93-1", {ZELKAR_READ_CODE93_STANDARD | ZELKAR_READ_CODE93_EXTENDED}},
        {"codabar-1", {ZELKAR_READ_CODABAR}},
        {"itf-1", {ZELKAR_READ_INTERLEAVED_2OF5 | ZELKAR_READ_ITF14}},
        {"falsepositives-1",
         {ZELKAR_READ_EAN13, ZELKAR_READ_EAN8, ZELKAR_READ_UPCA, ZELKAR_READ_UPCE, ZELKAR_READ_CODE128,
          ZELKAR_READ_DATABAR_OMNIDIRECTIONAL, ZELKAR_READ_DATABAR_TRUNCATED, ZELKAR_READ_DATABAR_LIMITED,
          ZELKAR_READ_DATABAR_EXPANDED,
          ZELKAR_READ_STANDARD_2OF5, ZELKAR_READ_INTERLEAVED_2OF5, ZELKAR_READ_MATRIX_2OF5, ZELKAR_READ_ITALIAN_POST_25,
          ZELKAR_READ_IATA_2OF5, ZELKAR_READ_ITF14, ZELKAR_READ_ITF6, ZELKAR_READ_DEUTSCHE_POST_IDENTCODE,
          ZELKAR_READ_DEUTSCHE_POST_LEITCODE, ZELKAR_READ_OPC,
          ZELKAR_READ_CODABAR, ZELKAR_READ_CODE11, ZELKAR_READ_CODE39_STANDARD, ZELKAR_READ_CODE39_EXTENDED,
          ZELKAR_READ_MSI, ZELKAR_READ_PZN, ZELKAR_READ_VIN}},
        {"qrcode-1", {ZELKAR_READ_QR}},
        {"microqrcode-1", {ZELKAR_READ_MICRO_QR}},
        {"datamatrix-1", {ZELKAR_READ_DATA_MATRIX}},
        {"pdf417-1", {ZELKAR_READ_PDF417}},
        {"micropdf417-1", {ZELKAR_READ_MICRO_PDF417}},
        {"aztec-1", {ZELKAR_READ_AZTEC}},
        {"rss14-1", {ZELKAR_READ_DATABAR_OMNIDIRECTIONAL}},
        {"rssexpanded-1", {ZELKAR_READ_DATABAR_EXPANDED}},
        {"rssexpandedstacked-1", {ZELKAR_READ_DATABAR_EXPANDED}},
        {"multi-1", {}, false, false},
    };
    return folders;
}

const std::map<std::string, std::vector<std::string>>& Presets() {
    static const std::map<std::string, std::vector<std::string>> presets = {
        {"linear",
         {"ean13-1", "ean8-1", "upca-1", "upce-1", "ean13-extension-1", "upca-extension-1", "code128-1", "code39-1",
          "codabar-1", "itf-1", "falsepositives-1"}},
        {"2d", {"qrcode-1", "microqrcode-1", "datamatrix-1", "pdf417-1", "micropdf417-1", "aztec-1"}},
        {"databar", {"rss14-1", "rssexpanded-1", "rssexpandedstacked-1", "falsepositives-1"}},
    };
    return presets;
}

// One picture with its expected content.
struct Picture {
    std::string Folder, Id;  // Id: folder/name
    fs::path Path;
    std::string Main, AddOn;  // in the samples' presentation
    std::string Uncounted;    // an add-on the picture shows that its expected content leaves out
    bool Expected = true;     // false: the picture holds no symbol (no content file)
    bool Checked = true;      // false: no expectation at all
    std::vector<Scan> Scans;
};

std::string OwnName(int64_t mask, size_t count) {
    if (count == 1) return "own";
    std::string name = "own:";
    for (int bit = 0; bit < 64; ++bit)
        if (mask & (int64_t{1} << bit)) name += zelkar::ReadTypeName(int64_t{1} << bit);
    return name;
}

std::vector<Scan> ScansOf(const std::vector<int64_t>& own, bool every, bool withOwn) {
    std::vector<Scan> scans;
    if (every) scans.push_back({"every", ZELKAR_READ_ALL_SUPPORTED});
    if (withOwn)
        for (int64_t mask : own) scans.push_back({OwnName(mask, own.size()), mask});
    return scans;
}

// The rows of the cases README: | picture | true content | read today | asked for |.
// A true content is a symbology name and its text in backticks, an add-on
// after " + ".
std::vector<Picture> CasePictures(const fs::path& dir, bool every, bool own) {
    std::vector<Picture> pictures;
    std::ifstream in(dir / "README.md");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("| ", 0) != 0 || line.find(".png") == std::string::npos) continue;
        std::vector<std::string> cells;
        std::stringstream row(line.substr(1));
        for (std::string cell; std::getline(row, cell, '|');) cells.push_back(cell);
        if (cells.size() < 2) continue;
        auto trim = [](std::string s) {
            s.erase(0, s.find_first_not_of(' '));
            s.erase(s.find_last_not_of(' ') + 1);
            return s;
        };
        const std::string name = trim(cells[0]), content = cells[1];
        std::vector<std::string> quoted;
        for (size_t a = content.find('`'); a != std::string::npos; a = content.find('`', a + 1)) {
            const size_t b = content.find('`', a + 1);
            if (b == std::string::npos) break;
            quoted.push_back(content.substr(a + 1, b - a - 1));
            a = b;
        }
        if (quoted.empty()) continue;
        const std::string symbology = trim(content.substr(0, content.find('`')));
        Picture p;
        p.Folder = "cases";
        p.Id = "cases/" + name;
        p.Path = dir / name;
        p.Main = quoted[0];
        if (quoted.size() > 1) p.AddOn = quoted[1];
        int64_t mask = 0;
        if (symbology == "EAN-13") mask = ZELKAR_READ_EAN13;
        else if (symbology == "EAN-8") mask = ZELKAR_READ_EAN8;
        else if (symbology == "UPC-A") mask = ZELKAR_READ_UPCA, p.Main = "0" + p.Main;
        else if (symbology == "UPC-E") mask = ZELKAR_READ_UPCE, p.Main = zelkar::testing::UpceGtin(p.Main);
        else if (symbology == "Code 128") mask = ZELKAR_READ_CODE128;
        else if (symbology == "Micro QR") mask = ZELKAR_READ_MICRO_QR;
        else if (symbology == "QR Code") mask = ZELKAR_READ_QR;
        else std::fprintf(stderr, "cases: unknown symbology '%s' of %s\n", symbology.c_str(), name.c_str());
        if (!p.AddOn.empty()) mask |= ZELKAR_READ_SUPPLEMENT;
        p.Scans = ScansOf({mask}, every, own && mask != 0);
        pictures.push_back(std::move(p));
    }
    return pictures;
}

// Add-ons printed beside symbols whose expected content gives the symbol
// alone: reading them is right, missing them is no miss.
const std::map<std::string, std::string>& UncountedAddOns() {
    static const std::map<std::string, std::string> addOns = {
        {"ean13-1/25.png", "92902"},
        {"ean13-1/31.png", "52595"},
    };
    return addOns;
}

std::vector<Picture> FolderPictures(const fs::path& samples, const FolderKind& kind, bool every, bool own) {
    std::vector<Picture> pictures;
    for (const fs::path& path : zelkar::testing::SamplePictures(samples / kind.Name)) {
        Picture p;
        p.Folder = kind.Name;
        p.Id = std::string(kind.Name) + "/" + path.filename().string();
        p.Path = path;
        p.Checked = kind.Checked;
        const auto expected = zelkar::testing::SampleExpected(path);
        p.Expected = expected.has_value();
        p.Main = expected.value_or("");
        // falsepositives-1 holds no symbol: every reading is wrong.
        if (kind.AddOns && p.Main.size() > 13) {
            p.AddOn = p.Main.substr(13);
            p.Main.resize(13);
        }
        if (const auto a = UncountedAddOns().find(p.Id); a != UncountedAddOns().end()) p.Uncounted = a->second;
        p.Scans = ScansOf(kind.Own, every, own);
        pictures.push_back(std::move(p));
    }
    return pictures;
}

std::vector<int> ParseAngles(const std::string& spec) {
    std::vector<int> angles;
    std::stringstream in(spec);
    for (std::string item; std::getline(in, item, ',');) {
        const size_t dots = item.find("..");
        if (dots == std::string::npos) {
            angles.push_back(std::stoi(item));
            continue;
        }
        const int a = std::stoi(item.substr(0, dots)), b = std::stoi(item.substr(dots + 2));
        for (int d = std::min(a, b); d <= std::max(a, b); ++d) angles.push_back(d);
    }
    std::sort(angles.begin(), angles.end());
    angles.erase(std::unique(angles.begin(), angles.end()), angles.end());
    return angles;
}

// The picture turned by the angle, kept in the cache; the picture itself at 0.
fs::path Turned(const Picture& p, int angle, const fs::path& cache) {
    if (angle == 0) return p.Path;
    std::string id = p.Id;
    std::replace(id.begin(), id.end(), '/', '_');
    const fs::path out = cache / (fs::path(id).stem().string() + "_" + std::to_string(angle) + ".png");
    if (fs::exists(out)) return out;
    const fs::path part = fs::path(out).concat(".part" + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())));
    zelkar::testing::CommandOutput("convert '" + p.Path.string() + "' -background white -rotate " + std::to_string(angle) +
                                   " '" + part.string() + "' 2>&1");
    std::error_code ec;
    fs::rename(part, out, ec);
    return out;
}

struct Reading {
    SampleReading R;
    std::string Corners;
};

struct Outcome {
    std::vector<Reading> Readings;
    std::string Failure;
    double Ms = 0;
};

Outcome RunScan(const fs::path& path, int64_t mask) {
    Outcome o;
    const auto t0 = std::chrono::steady_clock::now();
    try {
        auto scanner = zelkar::recognition::ImageScanner::ForTypes(zelkar::Utf8ToUtf16(path.string()),
                                                                    static_cast<uint64_t>(mask));
        while (scanner->Session().MoveNext()) {
        }
        for (const auto& info : scanner->GetResults()) {
            Reading r;
            r.R = {info->BarCodeReadType, zelkar::Utf16ToUtf8(info->DataString), zelkar::Utf16ToUtf8(info->CheckSum)};
            if (info->Corners)
                for (const auto& c : info->Corners->Points())
                    r.Corners += (r.Corners.empty() ? "" : " ") + std::to_string(c.X) + "," + std::to_string(c.Y);
            o.Readings.push_back(std::move(r));
        }
    } catch (const std::exception& e) {
        o.Failure = e.what();
    }
    o.Ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return o;
}

// Text with control and non-ASCII bytes escaped, for one line of output.
std::string Shown(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
            out += buffer;
        }
    }
    return out;
}

struct Tally {
    int Upright = 0, Turned = 0, UprightOf = 0, TurnedOf = 0;
    std::string UprightMisses;
};

struct FolderReport {
    std::map<std::string, Tally> Scans;  // by scan name
    bool Checked = true;
    int Wrong = 0;
    double Ms = 0;
};

std::string Option(int argc, char** argv, const std::string& name, const std::string& fallback) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--" + name + "=", 0) == 0) return a.substr(name.size() + 3);
        if (a == "--" + name) return "1";
    }
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path samples = Option(argc, argv, "samples", "/work/shared/samples");
    const fs::path cases = Option(argc, argv, "cases", "/work/shared/cases/wrong-text");
    const fs::path cache = Option(argc, argv, "cache", "/tmp/zelkar_sample_sweep");
    const std::vector<int> angles = ParseAngles(Option(argc, argv, "angles", "-10..10,45,90,180,270"));
    const std::string scanSpec = Option(argc, argv, "scans", "every,own");
    const bool every = scanSpec.find("every") != std::string::npos, own = scanSpec.find("own") != std::string::npos;
    const int threads = std::max(1, std::stoi(Option(argc, argv, "threads", "3")));
    const std::string digestPath = Option(argc, argv, "digest", "");
    const bool quiet = Option(argc, argv, "quiet", "") == "1";
    fs::create_directories(cache);

    std::vector<std::string> names;
    std::stringstream folderSpec(Option(argc, argv, "folders", "linear,cases"));
    for (std::string f; std::getline(folderSpec, f, ',');) {
        if (f == "all") {
            for (const auto& k : Folders()) names.push_back(k.Name);
            names.push_back("cases");
        } else if (Presets().count(f)) {
            for (const auto& n : Presets().at(f)) names.push_back(n);
        } else {
            names.push_back(f);
        }
    }
    std::vector<Picture> pictures;
    for (const std::string& n : names) {
        if (n == "cases") {
            for (auto& p : CasePictures(cases, every, own)) pictures.push_back(std::move(p));
            continue;
        }
        const auto kind = std::find_if(Folders().begin(), Folders().end(), [&](const FolderKind& k) { return n == k.Name; });
        if (kind == Folders().end()) {
            std::fprintf(stderr, "unknown folder '%s'\n", n.c_str());
            return 2;
        }
        for (auto& p : FolderPictures(samples, *kind, every, own)) pictures.push_back(std::move(p));
    }

    // One job per picture and angle: its scans run one after the other.
    struct Job {
        size_t Picture;
        int Angle;
        std::vector<Outcome> Outcomes;
    };
    std::vector<Job> jobs;
    for (size_t p = 0; p < pictures.size(); ++p)
        for (int a : angles) jobs.push_back({p, a, {}});
    std::atomic<size_t> next{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (size_t j; (j = next++) < jobs.size();) {
                Job& job = jobs[j];
                const Picture& p = pictures[job.Picture];
                const fs::path path = Turned(p, job.Angle, cache);
                for (const Scan& s : p.Scans) job.Outcomes.push_back(RunScan(path, s.Mask));
            }
        });
    for (auto& w : workers) w.join();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::map<std::string, FolderReport> reports;
    std::vector<std::string> order, wrongs;
    std::ofstream digest;
    if (!digestPath.empty()) digest.open(digestPath);
    for (const Job& job : jobs) {
        const Picture& p = pictures[job.Picture];
        if (!reports.count(p.Folder)) order.push_back(p.Folder);
        FolderReport& report = reports[p.Folder];
        report.Checked = p.Checked;
        for (size_t s = 0; s < p.Scans.size(); ++s) {
            const Scan& scan = p.Scans[s];
            const Outcome& o = job.Outcomes[s];
            report.Ms += o.Ms;
            const std::string where = p.Id + " " + (job.Angle > 0 ? "+" : "") + std::to_string(job.Angle) + " " + scan.Name;
            if (!o.Failure.empty()) {
                wrongs.push_back("FAILED " + where + ": " + o.Failure);
                ++report.Wrong;
            }
            bool mainRight = false, addOnRight = false;
            for (size_t i = 0; i < o.Readings.size(); ++i) {
                const Reading& r = o.Readings[i];
                if (digest)
                    digest << where << "\t" << i << "\t" << zelkar::ReadTypeName(r.R.Type) << "\t" << Shown(r.R.Text)
                           << "\t" << Shown(r.R.Check) << "\t" << r.Corners << "\n";
                if (!p.Checked) continue;
                const bool addOn = r.R.Type == ZELKAR_READ_SUPPLEMENT;
                const bool right = addOn ? (!p.AddOn.empty() && r.R.Text == p.AddOn) ||
                                               (!p.Uncounted.empty() && r.R.Text == p.Uncounted)
                                         : p.Expected && zelkar::testing::SampleMatches(r.R, p.Main);
                (addOn ? addOnRight : mainRight) |= right && !(addOn && p.AddOn.empty());
                if (!right) {
                    ++report.Wrong;
                    wrongs.push_back("WRONG  " + where + " " + zelkar::ReadTypeName(r.R.Type) + " \"" + Shown(r.R.Text) +
                                     "\" check \"" + Shown(r.R.Check) + "\" = \"" +
                                     Shown(zelkar::testing::SamplePresented(r.R)) + "\" (expected \"" +
                                     Shown(addOn ? p.AddOn : p.Main) + "\")");
                }
            }
            if (!p.Checked || !p.Expected) continue;
            const bool read = mainRight && (p.AddOn.empty() || addOnRight);
            Tally& t = report.Scans[scan.Name];
            (job.Angle == 0 ? t.UprightOf : t.TurnedOf) += 1;
            (job.Angle == 0 ? t.Upright : t.Turned) += read;
            if (job.Angle == 0 && !read) t.UprightMisses += " " + p.Id.substr(p.Id.find('/') + 1);
        }
    }

    std::printf("%-20s %-24s %9s %11s %6s %9s\n", "folder", "scan", "upright", "turned", "wrong", "ms");
    double total = 0;
    int wrongTotal = 0;
    for (const std::string& f : order) {
        const FolderReport& r = reports[f];
        total += r.Ms;
        wrongTotal += r.Wrong;
        bool first = true;
        for (const auto& [name, t] : r.Scans) {
            std::printf("%-20s %-24s %4d/%-4d %5d/%-5d %6s %9s\n", first ? f.c_str() : "", name.c_str(), t.Upright,
                        t.UprightOf, t.Turned, t.TurnedOf, first ? std::to_string(r.Wrong).c_str() : "",
                        first ? std::to_string(static_cast<long>(r.Ms)).c_str() : "");
            if (!quiet && !t.UprightMisses.empty()) std::printf("%-20s   missed upright:%s\n", "", t.UprightMisses.c_str());
            first = false;
        }
        if (first)
            std::printf("%-20s %-24s %9s %11s %6d %9ld\n", f.c_str(), r.Checked ? "(holds no symbol)" : "(not checked)", "", "", r.Wrong,
                        static_cast<long>(r.Ms));
    }
    for (const std::string& w : wrongs) std::printf("%s\n", w.c_str());
    std::printf("%zu pictures, %zu angles: %d wrong, %.0f ms reading, %.1f s wall on %d threads\n", pictures.size(),
                angles.size(), wrongTotal, total, wall, threads);
    return wrongTotal == 0 ? 0 : 1;
}
