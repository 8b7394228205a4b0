#pragma once
// Test-only helpers: turn a module pattern into a gray picture and read it
// back with an independent decoder (zxing-cpp).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelkar::testing {

struct GrayPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // row-major, 0 black, 255 white
};

// A two-dimensional pattern: rows of '0'/'1' ended by '\n'. Each module is
// moduleSize pixels square; quiet modules of white surround the symbol.
GrayPicture RasterizeMatrix(std::u16string_view pattern, int moduleSize = 4, int quietModules = 4);

// Rows of modules given as strings of '0'/'1' (all the same length).
GrayPicture RasterizeRows(const std::vector<std::string>& rows, int moduleWidth = 3, int moduleHeight = 3,
                          int quietModules = 10);

struct DecodedSymbol {
    std::string format;       // zxing-cpp's name, e.g. "QRCode"
    std::string text;         // UTF-8
    std::string symbologyId;  // e.g. "]Q1"
    std::vector<uint8_t> bytes;
};

// Decodes with zxing-cpp; formats is a zxing-cpp format list ("QRCode", "DataMatrix|Aztec", ...) or empty for all.
std::vector<DecodedSymbol> DecodeWithZxing(const GrayPicture& picture, const std::string& formats = "",
                                           bool pure = false);

// Writes a binary PGM, e.g. for zbarimg or dmtxread (convert it with `convert x.pgm x.png` if needed).
void WritePgm(const GrayPicture& picture, const std::string& path);

// zxing-cpp's text of the first symbol of the formats in a child process
// (zxing-cpp 1.4 aborts on some DataBar pictures): "<none>" when it reads
// nothing, "<aborted>" when the reader died.
std::string ZxingTextInChild(const GrayPicture& picture, const std::string& formats);

// zbarimg's raw text of the picture (its lines joined by '\n', the last one
// without), through a PNG in the temporary folder named after the process.
std::string ZbarText(const GrayPicture& picture, const std::string& name);

}  // namespace zelkar::testing
