#pragma once
// Test helpers of the QR readers: module grids drawn by zint, and pictures
// of such grids at a module size, turned and placed in a quiet zone.

#include <cmath>
#include <string>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "support/command_output.hpp"
#include "zelkar_barcode.h"

namespace zelkar::recognition::qrtest {

// The module grid (1 dark) of `zint -b <type> <options> --dump`; empty when zint fails.
inline GrayImage ZintGrid(int type, const std::string& options, const std::string& data) {
    const std::vector<std::string> rows = testing::DumpRows(testing::CommandOutput(
        "zint -b " + std::to_string(type) + " " + options + " --dump -d '" + data + "' 2>/dev/null"));
    if (rows.empty()) return {};
    // zint pads the last hex digit of a row: the symbol is square.
    const int32_t side = static_cast<int32_t>(rows.size());
    GrayImage grid(side, side, 0);
    for (int32_t r = 0; r < side; ++r)
        for (int32_t c = 0; c < side && c < static_cast<int32_t>(rows[static_cast<size_t>(r)].size()); ++c)
            grid.Pixels[static_cast<size_t>(c + r * side)] = rows[static_cast<size_t>(r)][static_cast<size_t>(c)] == '1';
    return grid;
}

// A picture of the grid: `module` pixels a module, `quiet` light modules
// around it, turned by `degrees` about the picture centre (dark 20, light 235).
inline GrayImage DrawGrid(const GrayImage& grid, double module, int32_t quiet, double degrees = 0) {
    const double side = (grid.Width + 2.0 * quiet) * module;
    const double rad = degrees * 3.141592653589793 / 180.0;
    const double c = std::cos(rad), s = std::sin(rad);
    const int32_t size = static_cast<int32_t>(std::ceil(side * (std::fabs(c) + std::fabs(s)))) + 2;
    GrayImage image(size, size, 235);
    const double mid = size / 2.0, half = side / 2.0;
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            // Four samples per pixel for soft edges.
            int dark = 0;
            for (int k = 0; k < 4; ++k) {
                const double px = x + 0.25 + 0.5 * (k & 1) - mid, py = y + 0.25 + 0.5 * (k >> 1) - mid;
                const double u = c * px + s * py + half, v = -s * px + c * py + half;
                const int32_t col = static_cast<int32_t>(std::floor(u / module)) - quiet;
                const int32_t row = static_cast<int32_t>(std::floor(v / module)) - quiet;
                if (col >= 0 && row >= 0 && col < grid.Width && row < grid.Height &&
                    grid.Pixels[static_cast<size_t>(col + row * grid.Width)])
                    ++dark;
            }
            image.Pixels[static_cast<size_t>(x + y * size)] = static_cast<uint8_t>(235 - dark * 215 / 4);
        }
    }
    return image;
}

// The texts of BarcodeScanner_Scan for a BarCodeType number (0: every type);
// the error text, if any, in `error`.
inline std::vector<std::string> ScanTexts(const std::string& path, int32_t type, std::string* error = nullptr) {
    char* failure = nullptr;
    const IntPtrArray texts = BarcodeScanner_Scan(path.c_str(), type, &failure);
    if (error) *error = failure ? failure : "";
    std::vector<std::string> out;
    if (texts.count > 0) {
        char** block = reinterpret_cast<char**>(static_cast<intptr_t>(texts.data[0]));
        for (int32_t i = 0; i < texts.count; ++i) out.emplace_back(block[i]);
    }
    Zelkar_FreeAllAllocated();
    return out;
}

}  // namespace zelkar::recognition::qrtest
