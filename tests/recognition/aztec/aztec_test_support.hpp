#pragma once
// Aztec reader tests: zint symbols as module windows and pictures, and the
// decoding path from a window to text.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "recognition/aztec/aztec_high_level_decoder.hpp"
#include "recognition/aztec/aztec_reader.hpp"
#include "recognition/aztec/aztec_symbol_grid.hpp"
#include "support/command_output.hpp"

namespace zelkar::recognition::aztec_test {

// `zint -b 92 --dump <options> -d '<data>'` as an n x n window (rows of the
// dump, cut to the symbol's width); empty when zint fails.
inline ModuleWindow ZintWindow(const std::string& data, const std::string& options = "") {
    std::string quoted;
    for (char ch : data) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    const auto rows =
        testing::DumpRows(testing::CommandOutput("zint -b 92 --dump " + options + " -d '" + quoted + "' 2>/dev/null"));
    const int32_t n = static_cast<int32_t>(rows.size());
    ModuleWindow w(n, n);
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n && x < static_cast<int32_t>(rows[static_cast<size_t>(y)].size()); ++x)
            w.At(x, y) = rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '1';
    return w;
}

inline ModuleWindow FromRows(const std::vector<std::string>& rows) {
    const int32_t n = static_cast<int32_t>(rows.size());
    ModuleWindow w(n, n);
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x) w.At(x, y) = rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '1';
    return w;
}

// The window drawn with modules of a (possibly fractional) pixel size and a
// quiet zone of that many modules: module i spans pixels round(i * size) to
// round((i + 1) * size) - 1.
inline GrayImage Render(const ModuleWindow& w, double moduleSize, int32_t quiet, uint8_t dark = 0,
                        uint8_t light = 255) {
    const int32_t n = w.Width + 2 * quiet;
    const int32_t side = static_cast<int32_t>(std::lround(n * moduleSize));
    GrayImage g(side, side, light);
    for (int32_t my = 0; my < w.Height; ++my)
        for (int32_t mx = 0; mx < w.Width; ++mx) {
            if (!w.At(mx, my)) continue;
            const auto from = [&](int32_t i) { return static_cast<int32_t>(std::lround((i + quiet) * moduleSize)); };
            for (int32_t y = from(my); y < from(my + 1); ++y)
                for (int32_t x = from(mx); x < from(mx + 1); ++x) g.Pixels[static_cast<size_t>(x + y * side)] = dark;
        }
    return g;
}

// The picture turned clockwise on screen by the angle about its centre, on
// a light canvas large enough for every corner (bilinear).
inline GrayImage Turn(const GrayImage& g, double degrees) {
    const double a = degrees * 3.141592653589793 / 180, c = std::cos(a), s = std::sin(a);
    const int32_t side = static_cast<int32_t>(std::ceil(std::abs(g.Width * c) + std::abs(g.Height * s))) + 2;
    GrayImage out(side, side, 255);
    const double cx = (g.Width - 1) / 2.0, cy = (g.Height - 1) / 2.0, ox = (side - 1) / 2.0;
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            // Back to the source: turned the other way.
            const double sx = c * (x - ox) + s * (y - ox) + cx, sy = -s * (x - ox) + c * (y - ox) + cy;
            if (sx < 0 || sy < 0 || sx > g.Width - 1 || sy > g.Height - 1) continue;
            const int32_t x0 = static_cast<int32_t>(sx), y0 = static_cast<int32_t>(sy);
            const int32_t x1 = std::min(x0 + 1, g.Width - 1), y1 = std::min(y0 + 1, g.Height - 1);
            const double fx = sx - x0, fy = sy - y0;
            auto p = [&](int32_t px, int32_t py) { return g.Pixels[static_cast<size_t>(px + py * g.Width)]; };
            const double v = (p(x0, y0) * (1 - fx) + p(x1, y0) * fx) * (1 - fy) + (p(x0, y1) * (1 - fx) + p(x1, y1) * fx) * fy;
            out.Pixels[static_cast<size_t>(x + y * side)] = static_cast<uint8_t>(std::lround(v));
        }
    return out;
}

// Copies the picture into the canvas with its top-left pixel at (x, y).
inline void Paste(GrayImage& canvas, const GrayImage& g, int32_t x, int32_t y) {
    for (int32_t j = 0; j < g.Height; ++j)
        for (int32_t i = 0; i < g.Width; ++i)
            if (x + i >= 0 && y + j >= 0 && x + i < canvas.Width && y + j < canvas.Height)
                canvas.Pixels[static_cast<size_t>(x + i + (y + j) * canvas.Width)] = g.Pixels[static_cast<size_t>(i + j * g.Width)];
}

// Grid, data layers and high-level decoding of one window.
inline std::optional<std::u16string> DecodeWindow(const ModuleWindow& window, bool fullRange) {
    const auto grid = AztecSymbolGrid::TryCreate(window, fullRange, Quadrilateral{});
    if (!grid) return std::nullopt;
    const auto bits = AztecReader::ReadSymbol(*grid);
    if (!bits) return std::nullopt;
    AztecHighLevelDecoder decoder;
    return decoder.Decode(*bits);
}

// The same, trying compact and then full range.
inline std::optional<std::u16string> DecodeWindowAnyKind(const ModuleWindow& window) {
    if (auto text = DecodeWindow(window, false)) return text;
    return DecodeWindow(window, true);
}

}  // namespace zelkar::recognition::aztec_test
