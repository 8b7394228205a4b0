#pragma once
// Module grids for the Data Matrix reader tests: from '0'/'1' rows, from
// zint's dump, from dmtxwrite's preview, and back to rows.

#include <sstream>
#include <string>
#include <vector>

#include "recognition/core/bit_vector.hpp"
#include "support/command_output.hpp"

namespace zelkar::testing {

// Rows of '1' (dark) and '0'; the width is the shortest row's length (zint
// pads its dump rows to whole hex digits) unless given.
inline recognition::BitGrid GridFromRows(const std::vector<std::string>& rows, int width = -1) {
    if (width < 0) {
        width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
        for (const auto& r : rows) width = std::min(width, static_cast<int>(r.size()));
    }
    recognition::BitGrid grid(width, static_cast<int32_t>(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y)
        for (int x = 0; x < width; ++x)
            if (rows[y][static_cast<size_t>(x)] == '1') grid.Set(x, static_cast<int32_t>(y), true);
    return grid;
}

inline std::vector<std::string> RowsOfGrid(const recognition::BitGrid& grid) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < grid.VectorCount(); ++y) {
        std::string row;
        for (int32_t x = 0; x < grid.BitsPerVector(); ++x) row.push_back(grid.Get(x, y) ? '1' : '0');
        rows.push_back(row);
    }
    return rows;
}

// Size numbers of zint's --vers for Data Matrix: 1 .. 24 squares, 25 .. 30 rectangles.
inline void ZintDataMatrixSize(int vers, int& rows, int& columns) {
    static const int kSides[24] = {10, 12, 14, 16, 18, 20, 22, 24, 26, 32, 36, 40,
                                   44, 48, 52, 64, 72, 80, 88, 96, 104, 120, 132, 144};
    static const int kRect[6][2] = {{8, 18}, {8, 32}, {12, 26}, {12, 36}, {16, 36}, {16, 48}};
    if (vers <= 24) {
        rows = columns = kSides[vers - 1];
    } else {
        rows = kRect[vers - 25][0];
        columns = kRect[vers - 25][1];
    }
}

// The grid of `zint -b 71 --vers=<vers> --dump` with extra options.
inline recognition::BitGrid ZintDataMatrixGrid(int vers, const std::string& data, const std::string& options = "") {
    int rows = 0, columns = 0;
    ZintDataMatrixSize(vers, rows, columns);
    const auto dump = DumpRows(CommandOutput("zint -b 71 --vers=" + std::to_string(vers) + " " + options +
                                             " --dump -d '" + data + "' 2>/dev/null"));
    return GridFromRows(dump, columns);
}

// The grid of dmtxwrite's ASCII preview (two characters a module after a
// margin of four); data goes through a file so any byte can be written.
inline recognition::BitGrid DmtxGrid(const std::string& data, const std::string& options) {
    const std::string path = "/tmp/zelkar_dmtx_" + std::to_string(::getpid()) + ".txt";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    }
    const std::string out = CommandOutput("dmtxwrite " + options + " -p " + path + " 2>/dev/null");
    std::remove(path.c_str());
    std::vector<std::string> rows;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find('X') == std::string::npos) continue;
        std::string row;
        for (size_t i = 4; i + 1 < line.size() + 1; i += 2) row.push_back(line[i] == 'X' ? '1' : '0');
        rows.push_back(row);
    }
    size_t width = 0;
    for (const auto& r : rows) width = std::max(width, r.size());
    for (auto& r : rows) r.resize(width, '0');
    return GridFromRows(rows);
}

// The data codewords that `dmtxwrite -c` lists ("d:NNN" lines).
inline std::vector<uint8_t> DmtxCodewords(const std::string& data, const std::string& options) {
    const std::string out = CommandOutput("printf '%s' '" + data + "' | dmtxwrite " + options + " -c 2>/dev/null");
    std::vector<uint8_t> cw;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("d:", 0) == 0) cw.push_back(static_cast<uint8_t>(std::stoi(line.substr(2))));
    return cw;
}

}  // namespace zelkar::testing

#include <unistd.h>

#include "graphics/image.hpp"
#include "recognition/core/gray_image.hpp"

namespace zelkar::testing {

// The gray image of a picture file.
inline recognition::GrayImage LoadGray(const std::string& path) {
    const auto picture = graphics::ImageBase::FromFile(path);
    return recognition::GrayImage::FromImage(picture.get());
}

// A temporary file name of this process.
inline std::string TempPath(const std::string& name) {
    return "/tmp/zelkar_dm_" + std::to_string(::getpid()) + "_" + name;
}

// A PNG drawn by zint for Data Matrix (--quietzones so that readers take it).
inline std::string ZintPng(const std::string& name, const std::string& data, const std::string& options) {
    const std::string path = TempPath(name + ".png");
    CommandOutput("zint -b 71 --quietzones " + options + " -o " + path + " -d '" + data + "' 2>/dev/null");
    return path;
}

}  // namespace zelkar::testing

#include <cmath>

namespace zelkar::testing {

// The grid drawn black on white: `module` pixels a module, `quiet` modules of
// margin, turned clockwise by `degrees` about the picture's centre (each
// pixel takes the module under its centre).
inline recognition::GrayImage RenderGrid(const recognition::BitGrid& grid, double module, int quiet, double degrees = 0) {
    const double w = (grid.BitsPerVector() + 2 * quiet) * module;
    const double h = (grid.VectorCount() + 2 * quiet) * module;
    const double rad = degrees * 3.141592653589793 / 180;
    const double c = std::cos(rad), s = std::sin(rad);
    const int side = static_cast<int>(std::ceil(std::max(w, h) * (std::fabs(c) + std::fabs(s))));
    const int width = degrees == 0 ? static_cast<int>(std::ceil(w)) : side;
    const int height = degrees == 0 ? static_cast<int>(std::ceil(h)) : side;
    recognition::GrayImage image(width, height, 255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Back from the picture to the unturned symbol.
            const double dx = x + 0.5 - width / 2.0, dy = y + 0.5 - height / 2.0;
            const double u = c * dx + s * dy + w / 2, v = -s * dx + c * dy + h / 2;
            const int col = static_cast<int>(std::floor(u / module)) - quiet;
            const int row = static_cast<int>(std::floor(v / module)) - quiet;
            if (col >= 0 && row >= 0 && col < grid.BitsPerVector() && row < grid.VectorCount() && grid.Get(col, row))
                image.Pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = 0;
        }
    }
    return image;
}

}  // namespace zelkar::testing
