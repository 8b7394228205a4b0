// Two-dimensional symbols as users photograph them, from the degraded-picture
// generator with fixed seeds: tilted towards each edge (one edge shrunk by
// 12-27 %, a camera tilted about 7-18 degrees), under light falling across
// the picture, with clutter a module from the symbol, and at 1.5 px a
// module. Every picture gives the symbol's text and nothing else.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/degraded_pictures.hpp"
#include "support/degraded_scan.hpp"
#include "zelkar_barcode.h"

namespace zelkar::testing {
namespace {

Degradation Camera(int i) {
    Degradation d;
    d.ModulePixels = i % 2 ? 4.5 : 3;
    d.BlurSigma = 0.5;
    d.Grain = 2;
    return d;
}

// Shrinks of 12 to 27 % of each edge in turn.
Degradation Tilted(int i) {
    Degradation d = Camera(i);
    d.Shrink = 0.12 + 0.05 * i;
    d.ShrunkEdge = i;
    return d;
}

// Light falling to 25-40 % towards each side in turn.
Degradation Ramped(int i) {
    Degradation d = Camera(i);
    d.RampLow = 0.25 + 0.05 * i;
    d.RampDegrees = 90 * i + 20;
    return d;
}

// A one-module margin, text all round and rules of 1-3 modules on the
// left (beside the start pattern) and on other sides by turns.
Degradation Cluttered(int i) {
    Degradation d = Camera(i);
    d.QuietModules = 1;
    d.Background = Surface::Text;
    d.TextModules = 4;
    d.ClutterSides = 8 | (2 * i + 1);
    d.ClutterModules = 1 + i % 3;
    return d;
}

// 1.5 px a module at phases that move with i: gray edge pixels, or sharp
// modules of 1 and 2 pixels by turns on the pixel grid.
Degradation Small(int i) {
    Degradation d = Camera(i);
    d.ModulePixels = 1.5;
    d.BlurSigma = 0;
    d.OffsetX = 0.13 * i - 0.2;
    d.OffsetY = 0.2 - 0.11 * i;
    return d;
}

Degradation SmallOnGrid(int i) {
    Degradation d = Small(i);
    d.WholePixel = true;
    d.Antialiased = false;
    return d;
}

TEST(DegradedReading, ReadsEachKindOfPicture) {
    // Data Matrix tilted: the tracer keeps the region, the locator samples
    // from the fitted corners. Micro QR tilted: the corners where its four
    // fitted sides cross, the format read again between them. PDF417 tilted: rows between the fitted sides
    // at equal fractions of sides of unequal length (a short left side
    // reaches past its own length on the right), each codeword in its own
    // module width. QR Code tilted: the fourth corner where the fitted bottom
    // and right sides cross. PDF417 under a ramp: the picture with its light
    // flattened. PDF417 in clutter: start and stop patterns with a quiet zone
    // of one module. Micro QR in clutter: a light margin under a module wide
    // beside the finder passes for its quiet zone. Data Matrix at 1.5 px:
    // modules read between pixels from the symbol's outer edges, the module
    // count one off tried against the border.
    const struct {
        const char* kind;
        const char* name;
        TestSymbology family;
        int64_t mask;
        std::function<Degradation(int)> look;
        uint64_t seeds;
    } cells[] = {
        {"tilted", "Data Matrix", TestSymbology::DataMatrix, ZELKAR_READ_DATA_MATRIX, Tilted, 40},
        {"tilted", "PDF417", TestSymbology::Pdf417, ZELKAR_READ_PDF417, Tilted, 60},
        {"tilted", "QR Code", TestSymbology::QrCode, ZELKAR_READ_QR, Tilted, 80},
        {"tilted", "Micro QR", TestSymbology::MicroQr, ZELKAR_READ_MICRO_QR, Tilted, 90},
        {"ramped", "PDF417", TestSymbology::Pdf417, ZELKAR_READ_PDF417, Ramped, 100},
        {"cluttered", "PDF417", TestSymbology::Pdf417, ZELKAR_READ_PDF417, Cluttered, 120},
        {"cluttered", "Micro QR", TestSymbology::MicroQr, ZELKAR_READ_MICRO_QR, Cluttered, 140},
        {"1.5 px", "Data Matrix", TestSymbology::DataMatrix, ZELKAR_READ_DATA_MATRIX, Small, 160},
        {"1.5 px on the pixel grid", "Data Matrix", TestSymbology::DataMatrix, ZELKAR_READ_DATA_MATRIX, SmallOnGrid,
         180},
    };
    for (const auto& cell : cells) {
        for (int i = 0; i < 4; ++i) {
            const auto symbol = RandomSymbol(cell.family, cell.seeds + static_cast<uint64_t>(i));
            EXPECT_EQ(ScanDegraded(DegradedPicture(symbol, cell.look(i), 9), cell.mask),
                      std::vector<std::string>{symbol.Text})
                << cell.kind << " " << cell.name << " " << symbol.Input << " picture " << i;
        }
    }
}

}  // namespace
}  // namespace zelkar::testing
