// The rows of a Code 16K region that no located line crossed: once a line
// of the region reads a row, lines parallel to it across the whole region
// read the others. The band lines of the locator cross only some rows of a
// symbol of many rows.
#include <algorithm>
#include <array>
#include <cmath>

#include "recognition/linear/code16k_definition.hpp"
#include "recognition/linear/code16k_reader.hpp"
#include "recognition/linear/decoding_engine.hpp"
#include "recognition/linear/result_collector.hpp"
#include "recognition/linear/scan_line.hpp"
#include "symbology/bar_code_read_type.hpp"

namespace zelkar::recognition {

namespace {

// Lines across the region: a few on each of up to 16 rows.
constexpr int32_t kSweepLines = 64;
// Light run put before and after the sampled runs (the region ends one
// pixel outside the outer bars).
constexpr int32_t kQuietRun = 1000;

// Whether the rows read so far in the line's region are all rows of a
// symbol: rows 1 to the count its mode character gives.
bool RowsComplete(const LocatedScanLine& line) {
    if (!line.Observer()) return false;
    const ResultLog* list =
        line.Observer()->Results()->Find(static_cast<uint64_t>(ToBits(BarCodeReadType::Code16K)));
    if (!list) return false;
    std::array<bool, 17> seen{};
    std::vector<int32_t> counts;
    for (const auto& r : *list) {
        if (r->GroupNumber != line.Index || r->RowNumber < 1 || r->RowNumber > 16) continue;
        seen[static_cast<size_t>(r->RowNumber)] = true;
        if (r->RowNumber == 1 && !r->Text.empty()) counts.push_back(std::min(r->Text[0] / 7 + 2, 16));
    }
    return std::any_of(counts.begin(), counts.end(),
                       [&](int32_t n) { return std::all_of(seen.begin() + 1, seen.begin() + n + 1, [](bool b) { return b; }); });
}

}  // namespace

int32_t Code16KReader::SweepRows(LocatedScanLine& line) {
    if (RowsComplete(line)) return 0;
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
    // A band line's corners hold its band only: the block it was sampled
    // from (Height across the line from Origin) holds the other rows.
    if (line.Height > 0) {
        const bool horizontal = std::fabs(dx) >= std::fabs(dy);
        const double o = horizontal ? line.Origin.Y - cy : line.Origin.X - cx;
        const double n = horizontal ? ny : nx;
        for (const double a : {o, o + line.Height}) {
            acrossLo = std::min(acrossLo, a * n);
            acrossHi = std::max(acrossHi, a * n);
        }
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
        // A quarter pixel off the pixel edges: a sample on an edge is the
        // threshold itself and would widen every light run.
        const double x0 = cx + nx * s + dx * (alongLo - 0.75), y0 = cy + ny * s + dy * (alongLo - 0.75);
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
