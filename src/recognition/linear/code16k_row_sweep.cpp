// The rows of a Code 16K region that no located line crossed: once a line
// of the region reads a row, lines parallel to it across the whole region
// read the others. The band lines of the locator cross only some rows of a
// symbol of many rows.
#include <algorithm>
#include <cmath>

#include "recognition/linear/code16k_definition.hpp"
#include "recognition/linear/code16k_reader.hpp"
#include "recognition/linear/decoding_engine.hpp"
#include "recognition/linear/scan_line.hpp"

namespace zelkar::recognition {

namespace {

// Lines across the region: a few on each of up to 16 rows.
constexpr int32_t kSweepLines = 64;
// Light run put before and after the sampled runs (the region ends one
// pixel outside the outer bars).
constexpr int32_t kQuietRun = 1000;

}  // namespace

int32_t Code16KReader::SweepRows(LocatedScanLine& line) {
    const GrayImage& image = line.Image();
    const double sx = line.ValueStep.X, sy = line.ValueStep.Y;
    const double step = std::hypot(sx, sy);
    if (!(step > 0) || image.Width <= 0 || image.Height <= 0) return 0;
    const double dx = sx / step, dy = sy / step, nx = -dy, ny = dx;
    const Point corners[4] = {line.TopLeft, line.TopRight, line.BottomLeft, line.BottomRight};
    double cx = 0, cy = 0;
    for (const Point& p : corners) {
        cx += p.X / 4.0;
        cy += p.Y / 4.0;
    }
    double alongLo = 0, alongHi = 0, acrossLo = 0, acrossHi = 0;
    for (const Point& p : corners) {
        const double ax = p.X - cx, ay = p.Y - cy;
        alongLo = std::min(alongLo, ax * dx + ay * dy);
        alongHi = std::max(alongHi, ax * dx + ay * dy);
        acrossLo = std::min(acrossLo, ax * nx + ay * ny);
        acrossHi = std::max(acrossHi, ax * nx + ay * ny);
    }
    const auto length = static_cast<int32_t>(alongHi - alongLo) + 3;
    if (length < 39 || length > 4 * (image.Width + image.Height) || acrossHi - acrossLo < 2) return 0;

    const MultiWidthEngine& engine = MultiWidthEngine::Instance();
    const Code16KDefinition& definition = Code16KDefinition::Instance();
    // Samples every half pixel, bilinear between pixel centres.
    const auto pixel = [&](int64_t x, int64_t y) -> double {
        if (x < 0 || y < 0 || x >= image.Width || y >= image.Height) return 255;
        return image.Pixels[static_cast<size_t>(x + y * image.Width)];
    };
    const auto sample = [&](double x, double y) {
        const double fx = std::floor(x - 0.5), fy = std::floor(y - 0.5);
        const double ax = x - 0.5 - fx, ay = y - 0.5 - fy;
        const auto ix = static_cast<int64_t>(fx), iy = static_cast<int64_t>(fy);
        return (1 - ay) * ((1 - ax) * pixel(ix, iy) + ax * pixel(ix + 1, iy)) +
               ay * ((1 - ax) * pixel(ix, iy + 1) + ax * pixel(ix + 1, iy + 1));
    };
    const int32_t count = 2 * length;
    std::vector<double> gray(static_cast<size_t>(count));
    std::vector<int32_t> runs;
    int32_t added = 0;
    for (int32_t k = 0; k < kSweepLines; ++k) {
        const double s = acrossLo + (k + 0.5) * (acrossHi - acrossLo) / kSweepLines;
        const double x0 = cx + nx * s + dx * (alongLo - 1), y0 = cy + ny * s + dy * (alongLo - 1);
        double lo = 255, hi = 0;
        for (int32_t i = 0; i < count; ++i) {
            const double v = sample(x0 + dx * i * 0.5, y0 + dy * i * 0.5);
            gray[static_cast<size_t>(i)] = v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        if (hi - lo < 32) continue;
        const double threshold = (lo + hi) / 2;
        // Runs of the row, light first, between long light runs.
        runs.assign(1, kQuietRun);
        bool dark = false;
        for (double v : gray) {
            const bool d = v < threshold;
            if (d == dark) {
                ++runs.back();
            } else {
                runs.push_back(1);
                dark = d;
            }
        }
        if (dark) runs.push_back(kQuietRun);
        else runs.back() += kQuietRun;
        const auto row = engine.DecodeRow(line, definition, runs, 0);
        if (!row || row->GetText().size() != kRowCharacters) continue;
        const int32_t number = RowNumberOf(row->StartValue, row->StopValue);
        if (number < 1) continue;
        row->RowNumber = number;
        line.AddResult(row);
        ++added;
    }
    return added;
}

}  // namespace zelkar::recognition
