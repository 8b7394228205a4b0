#pragma once
// Degraded pictures of zint symbols, the way users photograph them: a symbol
// (or a sheet of them) drawn by zint at eight pixels a module, mapped onto a
// picture at any module size (1.5 px included) through a turn and a
// perspective tilt with 4 x 4 supersampling (or sharp pixels), over a surface (plain paper,
// smoothed noise like cardboard, or a page of text), lit by a ramp, blurred
// and given sensor grain. Everything random comes from the seed through a
// fixed generator: the same seed gives the same pixels and PNG bytes.
// Shared by the tests and by bench/degraded_compare.

#include <cstdint>
#include <string>
#include <vector>

#include "support/pattern_raster.hpp"

namespace zelkar::testing {

// The families RandomSymbol makes content for; any other zint symbology
// goes through a TestSymbol written by hand.
enum class TestSymbology { Ean13, Ean8, UpcA, UpcE, Code128, Gs1_128, DataMatrix, Pdf417, QrCode, MicroQr };

struct TestSymbol {
    int Zint = 0;        // zint's symbology number (BARCODE_...)
    std::string Input;   // as zint takes it (EAN/UPC without check digit, "+" before an add-on)
    std::string Text;    // the content as zxing-cpp writes it: EAN/UPC with their check digit, GS1 in brackets
    std::string AddOn;   // EAN/UPC add-on digits, or empty
    int Option2 = 0, Option3 = 0;  // zint's symbol options (sizes, DM_SQUARE...)
    float Height = 0;              // linear symbols: bar height in modules (0: zint's default)
};

// Content for the family from the seed: EAN/UPC digits (number system 0 for
// UPC-E, a leading digit 1-9 for EAN-13), with a 2- or 5-digit add-on when
// asked; Code 128 of 6-14 letters and digits (`length` fixes it); GS1-128
// with AIs 01, 17 and 10; Data Matrix (square sizes), PDF417, QR of 8-60
// characters; Micro QR of 4-12 upper-case letters and digits.
TestSymbol RandomSymbol(TestSymbology family, uint64_t seed, int addOnDigits = 0, int length = 0);

enum class Surface {
    Paper,   // one light level
    Mottle,  // smoothed noise of MottleSigma gray levels about SurfaceLevel
    Text,    // lines of text in the ink level on paper, TextModules a line
};

struct Degradation {
    double ModulePixels = 3;   // picture pixels a module
    double TurnDegrees = 0;    // counter-clockwise, about the symbol's centre
    double Shrink = 0;         // perspective: ShrunkEdge shorter by this fraction (0.08-0.3 a 5-20 degree tilt)
    int ShrunkEdge = 0;        // 0 top, 1 right, 2 bottom, 3 left (of the upright symbol)
    int QuietModules = -1;     // light margin of the label; -1: the symbology's own quiet zones as zint draws them
    int ClutterSides = 0;      // a dark rule right outside the label on these sides (1 top, 2 right, 4 bottom, 8 left)
    double ClutterModules = 2; // the rules' width
    Surface Background = Surface::Paper;
    double MottleSigma = 0;    // gray levels (standard deviation of the smoothed noise)
    int SurfaceLevel = 160;    // the mottle's mean
    double TextModules = 5;    // text line height in modules
    int Ink = 25, Light = 235; // symbol dark and light levels (the paper is Light)
    double RampLow = 1;        // light falls from 100 % to this fraction across the picture...
    double RampDegrees = 0;    // ...towards this direction (0: to the left, 90: to the top)
    double BlurSigma = 0;      // Gaussian blur, pixels
    double Grain = 0;          // sensor noise, gray levels
    int Width = 0, Height = 0; // picture size; 0: the symbol's extent and a margin of 40 % a side (at least 320 x 240)
    double OffsetX = 0, OffsetY = 0;  // the symbol's centre from the picture's centre, fractions of the free room
    bool WholePixel = false;   // the label's first corner moved onto a whole pixel (as a drawing program puts it)
    bool Antialiased = true;   // 4 x 4 samples a pixel; false: the one at its centre (sharp pixels, as zint draws)
};

// One symbol, or `columns` x rows of them when several are given: their
// quiet zones side by side, RowGapModules of paper between rows, all on one
// label that is degraded as a whole.
struct Layout {
    std::vector<TestSymbol> Symbols;
    int Columns = 1;
    double RowGapModules = 20;
};

// The degraded picture (throws std::runtime_error when zint refuses the
// symbol). The seed drives the surface, the text and the grain.
GrayPicture DegradedPicture(const Layout& layout, const Degradation& degradation, uint64_t seed);
inline GrayPicture DegradedPicture(const TestSymbol& symbol, const Degradation& degradation, uint64_t seed) {
    return DegradedPicture(Layout{{symbol}}, degradation, seed);
}

// The picture as an 8-bit gray PNG, through the library's own encoder.
std::vector<uint8_t> EncodedPng(const GrayPicture& picture);

}  // namespace zelkar::testing
