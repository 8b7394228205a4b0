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
    std::vector<uint8_t> gray(static_cast<size_t>(length));
    std::vector<int32_t> runs;
    int32_t added = 0;
    for (int32_t k = 0; k < kSweepLines; ++k) {
        const double s = acrossLo + (k + 0.5) * (acrossHi - acrossLo) / kSweepLines;
        const double x0 = cx + nx * s + dx * (alongLo - 1), y0 = cy + ny * s + dy * (alongLo - 1);
        uint8_t lo = 255, hi = 0;
        for (int32_t i = 0; i < length; ++i) {
            const auto x = static_cast<int64_t>(std::floor(x0 + dx * i + 0.5));
            const auto y = static_cast<int64_t>(std::floor(y0 + dy * i + 0.5));
            const bool inside = x >= 0 && y >= 0 && x < image.Width && y < image.Height;
            const uint8_t v = inside ? image.Pixels[static_cast<size_t>(x + y * image.Width)] : 255;
            gray[static_cast<size_t>(i)] = v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        if (hi - lo < 32) continue;
        const int32_t threshold = (lo + hi + 1) / 2;
        // Runs of the row, light first, between long light runs.
        runs.assign(1, kQuietRun);
        bool dark = false;
        for (uint8_t v : gray) {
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
