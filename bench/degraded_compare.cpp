// degraded_compare: the library beside zxing-cpp 3.1.1 on degraded zint
// symbols (tests/support/degraded_pictures.*), cell by cell.
//
//   degraded_compare [--cells=LIST] [--write=DIR] [--list] [--each] [--fresh=N]
//
// Each cell is one kind of picture (20 of them, fewer for the sigma rows,
// the sheets and the 12 MP pages), made from fixed seeds. Both sides scan
// the same PNG bytes: ours through ImageScanner with the cell's read types,
// zxing-cpp 3.1.1 with its default options for the cell's formats (add-ons
// read in the add-on cell, which it ignores by default). A symbol counts as
// read when its content is among the results (the library's EAN/UPC check
// digits and GS1 data put as the samples write them); a wrong text is a
// result that is no symbol's content (a main symbol without its add-on is
// not wrong).
//
// --cells  labels or label prefixes, comma-separated (default: every cell)
// --write  keep every picture as DIR/<cell>-NN.png
// --list   the cells and what their pictures are, nothing scanned
// --each   a line per picture: symbols read by ours and by zxing-cpp 3.1.1
// --fresh  N > 0: other seeds and parameter spreads (set N) for every cell,
//          to check that a cure holds across the kind and not on the fixed set
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <zint.h>

#include "reading_bench_support.hpp"
#include "recognition/api/barcode_scanner.hpp"
#include "recognition/api/image_scanner.hpp"
#include "support/degraded_pictures.hpp"
#include "support/sample_presentation.hpp"
#include "util/stream.hpp"
#include "util/text.hpp"
#include "zelkar_barcode.h"
#include "zxing3_oracle.hpp"

namespace {

using namespace zelkar::bench;
using zelkar::testing::Degradation;
using zelkar::testing::Layout;
using zelkar::testing::RandomSymbol;
using zelkar::testing::Surface;
using zelkar::testing::TestSymbol;
using S = zelkar::testing::TestSymbology;
using F = ZXing::BarcodeFormat;

struct Picture {
    Layout Symbols;
    Degradation Look;
};

struct Cell {
    std::string Label, About;
    int64_t Mask;
    ZXing::BarcodeFormats Formats;
    std::function<Picture(int)> Make;  // picture i of the cell
    int Count = 20;
    bool AddOns = false;
};

// The --fresh set: 0 for the fixed pictures.
int freshSet = 0;

// A fraction in [0, 1) from the cell's picture index: the same for every run.
double Spread(int i, int salt) {
    return static_cast<double>(((i + 131 * freshSet) * 7919 + salt * 104729) % 1000) / 1000.0;
}

// What most cells share: 2.5-4 px a module, a slight blur and sensor grain,
// the symbol off centre a little.
Degradation Camera(int i, double lo = 2.5, double hi = 4.0) {
    Degradation d;
    d.ModulePixels = lo + (hi - lo) * Spread(i, 1);
    d.BlurSigma = 0.5;
    d.Grain = 2;
    d.OffsetX = Spread(i, 2) - 0.5;
    d.OffsetY = Spread(i, 3) - 0.5;
    return d;
}

Picture One(S family, uint64_t seed, const Degradation& d, int addOn = 0) {
    return {Layout{{RandomSymbol(family, seed + 100003 * static_cast<uint64_t>(freshSet), addOn)}}, d};
}

// A family of the clean and the mottle cells (add-on: a 2- or 5-digit add-on by turns).
struct Family {
    const char* Label;
    S Symbology;
    int64_t Mask;
    ZXing::BarcodeFormats Formats;
    bool AddOn = false;
};

const std::vector<Family>& LinearFamilies() {
    static const std::vector<Family> families = {
        {"ean13", S::Ean13, ZELKAR_READ_EAN13, F::EAN13},
        {"ean8", S::Ean8, ZELKAR_READ_EAN8, F::EAN8},
        {"upca", S::UpcA, ZELKAR_READ_UPCA, F::UPCA},
        {"upce", S::UpcE, ZELKAR_READ_UPCE, F::UPCE},
        {"ean13+addon", S::Ean13, ZELKAR_READ_EAN13 | ZELKAR_READ_SUPPLEMENT, F::EAN13, true},
        {"code128", S::Code128, ZELKAR_READ_CODE128, F::Code128},
        {"gs1-128", S::Gs1_128, ZELKAR_READ_GS1_CODE128, F::Code128},
    };
    return families;
}

// Every picture of the cell: the family's symbol from seeds `base` + i.
Cell OfFamily(const std::string& kind, const std::string& about, const Family& f, uint64_t base,
              std::function<Degradation(int)> look) {
    Cell c{kind + "/" + f.Label, about, f.Mask, f.Formats, [f, base, look](int i) {
               return One(f.Symbology, base + static_cast<uint64_t>(i), look(i), !f.AddOn ? 0 : (i % 2 ? 5 : 2));
           }};
    c.AddOns = f.AddOn;
    return c;
}

Cell Mottled(const Family& f) {
    return OfFamily("mottle", "on a mottled surface of sigma 15-40, quiet zones intact", f, 100, [](int i) {
        Degradation d = Camera(i);
        d.Background = Surface::Mottle;
        d.MottleSigma = 15 + 25.0 * i / 19;
        return d;
    });
}

Cell Tilted(const std::string& label, S family, int64_t mask, F format) {
    return {"tilt/" + label, "one edge shrunk by 8-30 % (a 5-20 degree tilt), each edge in turn", mask, format,
            [family](int i) {
                Degradation d = Camera(i, 3.0, 4.5);
                d.Shrink = 0.08 + 0.22 * i / 19;
                d.ShrunkEdge = i % 4;
                return One(family, 200 + static_cast<uint64_t>(i), d);
            }};
}

Cell Ramp(const std::string& label, S family, int64_t mask, F format) {
    return {"ramp/" + label, "light falling from 100 % to 25-50 % across the picture, any direction", mask, format,
            [family](int i) {
                Degradation d = Camera(i, 3.0, 4.5);
                d.RampLow = 0.25 + 0.25 * i / 19;
                d.RampDegrees = 360 * Spread(i, 4);
                return One(family, 300 + static_cast<uint64_t>(i), d);
            }};
}

Cell Cluttered(const std::string& label, S family, int64_t mask, F format) {
    return {"clutter/" + label, "a one-module margin, then text all round and rules of 1-3 modules on 1-4 sides",
            mask, format, [family](int i) {
                Degradation d = Camera(i, 3.0, 4.5);
                d.QuietModules = 1;
                d.Background = Surface::Text;
                d.TextModules = 4;
                d.ClutterSides = 1 + i % 15;
                d.ClutterModules = 1 + i % 3;
                return One(family, 400 + static_cast<uint64_t>(i), d);
            }};
}

// At 1.5 px the phase of the modules against the pixels decides much: at
// any phase with gray edge pixels (a camera's picture), or drawn on the
// pixel grid with sharp pixels, modules of 1 and 2 pixels by turns (as zint
// draws at 1.5 px).
Cell Small(const std::string& label, S family, int64_t mask, F format, bool grid = false) {
    return {(grid ? "1.5px-grid/" : "1.5px/") + label,
            grid ? "1.5 px a module drawn sharp on the pixel grid (1 and 2 px by turns), grain only"
                 : "1.5 px a module at any phase, gray edges, grain only",
            mask,
            format, [family, grid](int i) {
                Degradation d = Camera(i);
                d.ModulePixels = 1.5;
                d.BlurSigma = 0;
                d.WholePixel = grid;
                d.Antialiased = !grid;
                return One(family, 500 + static_cast<uint64_t>(i), d);
            }};
}

Cell Sigma(int sigma) {
    Cell c{"sigma" + std::to_string(sigma) + "/code128", "the same 8 Code 128 on mottle of this sigma",
           ZELKAR_READ_CODE128, F::Code128, [sigma](int i) {
               Degradation d = Camera(i);
               d.Background = Surface::Mottle;
               d.MottleSigma = sigma;
               return One(S::Code128, 600 + static_cast<uint64_t>(i), d);
           }};
    c.Count = 8;
    return c;
}

Cell Page(const std::string& label, int width, int height) {
    Cell c{label + "/ean13", "one EAN-13 at 3 px a module on a " + std::to_string(width) + " x " +
                                 std::to_string(height) + " page (the same symbols in every page size)",
           ZELKAR_READ_EAN13, F::EAN13, [width, height](int i) {
               Degradation d = Camera(i);
               d.ModulePixels = 3;
               d.Width = width;
               d.Height = height;
               d.OffsetX = 1.6 * Spread(i, 5) - 0.8;
               d.OffsetY = 1.6 * Spread(i, 6) - 0.8;
               return One(S::Ean13, 700 + static_cast<uint64_t>(i), d);
           }};
    c.Count = 6;
    return c;
}

std::vector<Cell> Cells() {
    // The baseline: every family on plain paper; then the issue's cells.
    std::vector<Family> all = LinearFamilies();
    all.insert(all.end(), {{"datamatrix", S::DataMatrix, ZELKAR_READ_DATA_MATRIX, F::DataMatrix},
                           {"pdf417", S::Pdf417, ZELKAR_READ_PDF417, F::PDF417},
                           {"qr", S::QrCode, ZELKAR_READ_QR, F::QRCode},
                           {"microqr", S::MicroQr, ZELKAR_READ_MICRO_QR, F::MicroQRCode}});
    std::vector<Cell> cells;
    for (const Family& f : all) cells.push_back(OfFamily("clean", "plain paper, camera blur and grain only", f, 50, [](int i) { return Camera(i); }));
    for (const Family& f : LinearFamilies()) cells.push_back(Mottled(f));
    const std::vector<Cell> issue = {
        Sigma(8), Sigma(15), Sigma(25), Sigma(40),
        Tilted("datamatrix", S::DataMatrix, ZELKAR_READ_DATA_MATRIX, F::DataMatrix),
        Tilted("pdf417", S::Pdf417, ZELKAR_READ_PDF417, F::PDF417),
        Tilted("qr", S::QrCode, ZELKAR_READ_QR, F::QRCode),
        Tilted("microqr", S::MicroQr, ZELKAR_READ_MICRO_QR, F::MicroQRCode),
        Ramp("datamatrix", S::DataMatrix, ZELKAR_READ_DATA_MATRIX, F::DataMatrix),
        Ramp("pdf417", S::Pdf417, ZELKAR_READ_PDF417, F::PDF417),
        Ramp("microqr", S::MicroQr, ZELKAR_READ_MICRO_QR, F::MicroQRCode),
        Cluttered("pdf417", S::Pdf417, ZELKAR_READ_PDF417, F::PDF417),
        {"lowcontrast/microqr", "dark 100, light 160", ZELKAR_READ_MICRO_QR, F::MicroQRCode,
         [](int i) {
             Degradation d = Camera(i, 3.0, 4.5);
             d.Ink = 100;
             d.Light = 160;
             return One(S::MicroQr, 800 + static_cast<uint64_t>(i), d);
         }},
        Cluttered("microqr", S::MicroQr, ZELKAR_READ_MICRO_QR, F::MicroQRCode),
        Small("datamatrix", S::DataMatrix, ZELKAR_READ_DATA_MATRIX, F::DataMatrix),
        Small("upce", S::UpcE, ZELKAR_READ_UPCE, F::UPCE),
        Small("datamatrix", S::DataMatrix, ZELKAR_READ_DATA_MATRIX, F::DataMatrix, true),
        Small("upce", S::UpcE, ZELKAR_READ_UPCE, F::UPCE, true),
    };
    cells.insert(cells.end(), issue.begin(), issue.end());
    Cell sheet{"sheet/code128", "3 x 3 Code 128 of 10 characters, 20 modules apart, 3 px a module",
               ZELKAR_READ_CODE128, F::Code128, [](int i) {
                   Picture p{Layout{{}, 3, 20}, Camera(i)};
                   p.Look.ModulePixels = 3;
                   for (int k = 0; k < 9; ++k)
                       p.Symbols.Symbols.push_back(RandomSymbol(S::Code128, 900 + static_cast<uint64_t>(i * 9 + k), 0, 10));
                   return p;
               }};
    sheet.Count = 4;
    cells.push_back(sheet);
    cells.push_back(Page("12mp", 4000, 3000));
    cells.push_back(Page("2mp", 1632, 1224));
    cells.push_back(Page("0.3mp", 640, 480));
    // Kinds where ours leads today, kept beside the others so that no cure costs them.
    cells.push_back({"turned/code128", "turned 10-80 degrees", ZELKAR_READ_CODE128, F::Code128, [](int i) {
                         Degradation d = Camera(i);
                         d.TurnDegrees = 10 + 70.0 * i / 19;
                         return One(S::Code128, 1000 + static_cast<uint64_t>(i), d);
                     }});
    cells.push_back({"ramp/code128", "light falling from 100 % to 25-50 %", ZELKAR_READ_CODE128, F::Code128,
                     [](int i) {
                         Degradation d = Camera(i);
                         d.RampLow = 0.25 + 0.25 * i / 19;
                         d.RampDegrees = 360 * Spread(i, 4);
                         return One(S::Code128, 1100 + static_cast<uint64_t>(i), d);
                     }});
    cells.push_back(Small("code128", S::Code128, ZELKAR_READ_CODE128, F::Code128));
    cells.push_back({"text/ean13", "on a page of text, quiet zones intact", ZELKAR_READ_EAN13, F::EAN13, [](int i) {
                         Degradation d = Camera(i);
                         d.Background = Surface::Text;
                         return One(S::Ean13, 1200 + static_cast<uint64_t>(i), d);
                     }});
    return cells;
}

// The symbol's content as the library presents it, in the samples' notation.
std::string OursExpected(const TestSymbol& t, bool withAddOn) {
    std::string main = t.Text;
    if (t.Zint == BARCODE_UPCA) main = "0" + t.Text;
    if (t.Zint == BARCODE_UPCE) main = zelkar::testing::UpceGtin(t.Text);
    if (t.Zint == BARCODE_GS1_128) std::erase_if(main, [](char c) { return c == '(' || c == ')'; });
    return withAddOn ? main + t.AddOn : main;
}

// zxing-cpp 3.1.1 writes UPC-A and UPC-E as GTIN-13 too, GS1 in brackets.
std::string TheirsExpected(const TestSymbol& t, bool withAddOn) {
    const std::string main = t.Zint == BARCODE_UPCA || t.Zint == BARCODE_UPCE ? OursExpected(t, false) : t.Text;
    return withAddOn ? main + t.AddOn : main;
}

std::vector<std::string> OursTexts(const EncodedPicture& p, int64_t mask) {
    std::vector<zelkar::testing::SampleReading> readings;
    try {
        auto scanner = zelkar::recognition::ImageScanner::FromStreamForTypes(
            std::make_shared<zelkar::MemoryStream>(p.bytes), static_cast<uint64_t>(mask));
        while (scanner->Session().MoveNext()) {
        }
        for (const auto& info : scanner->GetResults())
            readings.push_back({info->BarCodeReadType, zelkar::Utf16ToUtf8(info->DataString),
                                zelkar::Utf16ToUtf8(info->CheckSum)});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", p.name.c_str(), e.what());
    }
    return zelkar::testing::SamplePresentations(readings);
}

struct Side {
    int Read = 0, Wrong = 0;
    double Ms = 0;
    std::vector<std::string> WrongTexts;
};

// Counts one scan's texts against the picture's symbols.
void Tally(Side& side, const std::vector<std::string>& texts, const Layout& layout, bool addOns,
           std::string (*expected)(const TestSymbol&, bool), const std::string& name) {
    for (const TestSymbol& t : layout.Symbols)
        if (std::find(texts.begin(), texts.end(), expected(t, addOns)) != texts.end()) ++side.Read;
    std::vector<std::string> seen;
    for (const std::string& text : texts) {
        const bool known = std::any_of(layout.Symbols.begin(), layout.Symbols.end(), [&](const TestSymbol& t) {
            return text == expected(t, addOns) || text == expected(t, false);
        });
        if (known || std::find(seen.begin(), seen.end(), text) != seen.end()) continue;
        seen.push_back(text);
        ++side.Wrong;
        side.WrongTexts.push_back(name + ": \"" + text + "\"");
    }
}

std::string FileName(const std::string& label, int i) {
    std::string name = label;
    std::replace(name.begin(), name.end(), '/', '-');
    char index[16];
    std::snprintf(index, sizeof index, "-%02d", i);
    return name + index;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> picks;
    std::string write;
    bool list = false, each = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--cells=", 0) == 0) {
            for (size_t at = 8; at <= a.size();) {
                const size_t end = std::min(a.find(',', at), a.size());
                if (end > at) picks.push_back(a.substr(at, end - at));
                at = end + 1;
            }
        } else if (a.rfind("--write=", 0) == 0) {
            write = a.substr(8);
        } else if (a == "--list") {
            list = true;
        } else if (a == "--each") {
            each = true;
        } else if (a.rfind("--fresh=", 0) == 0) {
            freshSet = std::atoi(a.c_str() + 8);
        } else {
            std::fprintf(stderr, "unknown argument %s (see the top of degraded_compare.cpp)\n", a.c_str());
            return 2;
        }
    }
    std::vector<Cell> cells = Cells();
    if (!picks.empty())
        std::erase_if(cells, [&](const Cell& c) {
            return std::none_of(picks.begin(), picks.end(), [&](const std::string& p) { return c.Label.rfind(p, 0) == 0; });
        });
    if (list) {
        for (const Cell& c : cells) std::printf("%-22s %2d  %s\n", c.Label.c_str(), c.Count, c.About.c_str());
        return 0;
    }
    if (!write.empty()) std::filesystem::create_directories(write);
    std::printf("%-22s %4s %4s  %6s %6s  %5s %5s  %8s %8s\n", "cell", "pics", "syms", "ours", "zxing3", "wrong",
                "wrong", "ms ours", "ms zx3");
    std::vector<std::string> wrongTexts;
    for (const Cell& c : cells) {
        const std::string formats = Zxing3Formats(c.Formats);
        Side ours, theirs;
        int symbols = 0;
        for (int i = 0; i < c.Count; ++i) {
            const Picture p = c.Make(i);
            const zelkar::testing::GrayPicture gray = zelkar::testing::DegradedPicture(p.Symbols, p.Look, 0x5EED0000u + static_cast<uint64_t>(i));
            const EncodedPicture picture{FileName(c.Label, i), zelkar::testing::EncodedPng(gray)};
            if (!write.empty()) std::ofstream(write + "/" + picture.name + ".png", std::ios::binary)
                                    .write(reinterpret_cast<const char*>(picture.bytes.data()),
                                           static_cast<std::streamsize>(picture.bytes.size()));
            symbols += static_cast<int>(p.Symbols.Symbols.size());
            const int oursBefore = ours.Read, theirsBefore = theirs.Read;
            double start = ThreadCpuMs();
            Tally(ours, OursTexts(picture, c.Mask), p.Symbols, c.AddOns, OursExpected, picture.name);
            ours.Ms += ThreadCpuMs() - start;
            start = ThreadCpuMs();
            Tally(theirs, ReadWithZxing3(picture, formats, c.AddOns), p.Symbols, c.AddOns, TheirsExpected, picture.name);
            theirs.Ms += ThreadCpuMs() - start;
            if (each)
                std::printf("  %-26s %dx%d  ours %d  zxing3 %d\n", picture.name.c_str(), gray.width, gray.height,
                            ours.Read - oursBefore, theirs.Read - theirsBefore);
        }
        std::printf("%-22s %4d %4d  %6d %6d  %5d %5d  %8.1f %8.1f\n", c.Label.c_str(), c.Count, symbols, ours.Read,
                    theirs.Read, ours.Wrong, theirs.Wrong, ours.Ms / c.Count, theirs.Ms / c.Count);
        std::fflush(stdout);
        for (const auto& w : ours.WrongTexts) wrongTexts.push_back("ours   " + w);
        for (const auto& w : theirs.WrongTexts) wrongTexts.push_back("zxing3 " + w);
    }
    if (!wrongTexts.empty()) std::printf("\nwrong texts:\n");
    for (const auto& w : wrongTexts) std::printf("  %s\n", w.c_str());
    return 0;
}
