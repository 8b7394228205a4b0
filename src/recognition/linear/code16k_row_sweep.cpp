// The rows of a Code 16K region that no located line crossed: once a line
// of the region reads a row, lines parallel to it across the whole region
// read the others. The band lines of the locator cross only some rows of a
// symbol of many rows.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <typeinfo>

#include "recognition/linear/code16k_definition.hpp"
#include "recognition/linear/code16k_reader.hpp"
#include "recognition/linear/edge_distance_engine.hpp"
#include "recognition/linear/result_collector.hpp"
#include "recognition/linear/scan_line.hpp"
#include "symbology/bar_code_read_type.hpp"

namespace zelkar::recognition {

namespace {

// Lines across the area: two pixels apart (a few on each row of 10 modules
// from 1.5 px a module on), at most this many.
constexpr double kSweepSpacing = 2;
constexpr int32_t kMostSweepLines = 320;
// Light run put before and after the sampled runs (the region ends one
// pixel outside the outer bars).
constexpr int32_t kQuietRun = 1000;
// Turns of the sweep lines against the line's direction, in degrees.
constexpr double kSweepTurns[] = {0, 1.5, -1.5, 3, -3, 4.5, -4.5, 6, -6, 7.5, -7.5, 9, -9};
// Turns a grid line's stretch sweep tries before it gives up without a row.
constexpr int32_t kStretchBlindTurns = 5;

// Whether the rows read so far in the line's region are all rows of a
// symbol: rows 1 to the count its mode character gives.
bool RowsComplete(const ScanLine& line) {
    if (!line.Observer()) return false;
    const ResultLog* list =
        line.Observer()->Results()->Find(static_cast<uint64_t>(ToBits(BarCodeReadType::Code16K)));
    if (!list) return false;
    std::array<bool, 17> seen{};
    std::vector<int32_t> counts;
    // Rows of grid lines have no group.
    const int32_t group = typeid(line) == typeid(LocatedScanLine) ? line.Index : -1;
    for (const auto& r : *list) {
        if (r->GroupNumber != group || r->RowNumber < 1 || r->RowNumber > 16) continue;
        seen[static_cast<size_t>(r->RowNumber)] = true;
        if (r->RowNumber == 1 && !r->Text.empty()) counts.push_back(std::min(r->Text[0] / 7 + 2, 16));
    }
    return std::any_of(counts.begin(), counts.end(),
                       [&](int32_t n) { return std::all_of(seen.begin() + 1, seen.begin() + n + 1, [](bool b) { return b; }); });
}

// Whether every point between the two lies a pixel or more inside the
// outer pixel centres, so that all four pixels of each bilinear sample are
// in the picture.
bool InsidePixelCentres(const GrayImage& image, double xa, double ya, double xb, double yb) {
    if (image.Pixels.size() < static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height)) return false;
    const auto inside = [](double v, int32_t extent) { return v >= 1.5 && v <= extent - 1.5; };
    return inside(xa, image.Width) && inside(xb, image.Width) && inside(ya, image.Height) && inside(yb, image.Height);
}

// The sweep's samples (every half pixel from (x0, y0) along (dx, dy)) of a
// line inside the pixel centres, with their least and greatest values:
// GrayPixelAccess::Bilinear's values, read without its border tests.
void SampleInside(const GrayImage& image, double x0, double y0, double dx, double dy, std::vector<double>& gray,
                  double& lo, double& hi) {
    const auto count = static_cast<int32_t>(gray.size());
    for (int32_t i = 0; i < count; ++i) {
        const double v = GrayPixelAccess::BilinearInside(image, x0 + dx * i * 0.5, y0 + dy * i * 0.5);
        gray[static_cast<size_t>(i)] = v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
}

}  // namespace

int32_t Code16KReader::SweepRows(LocatedScanLine& line) {
    if (RowsComplete(line)) return 0;
    const GrayImage& image = line.Image();
    const double sx = line.ValueStep.X, sy = line.ValueStep.Y;
    const double step = std::hypot(sx, sy);
    if (!(step > 0) || image.Width <= 0 || image.Height <= 0) return 0;
    // The area to cross: the line's corners and, for a band line (whose
    // corners hold its band only), the rows of its block or candidate
    // region, at most Height away across the line on either side.
    std::vector<PointF> area;
    for (const Point& p : {line.TopLeft, line.TopRight, line.BottomLeft, line.BottomRight})
        area.push_back({static_cast<float>(p.X), static_cast<float>(p.Y)});
    if (line.Height > 0) {
        const bool horizontal = std::fabs(sx) >= std::fabs(sy);
        for (const PointF corner : std::vector<PointF>(area)) {
            for (const float a : {-line.Height, line.Height}) {
                PointF p = corner;
                (horizontal ? p.Y : p.X) += a;
                area.push_back(p);
            }
        }
    }
    return SweepTurned(line, std::atan2(sy, sx), area, static_cast<int32_t>(std::size(kSweepTurns)));
}

int32_t Code16KReader::SweepStretch(ScanLine& line, int64_t from, int64_t to) {
    if (RowsComplete(line)) return 0;
    const GrayImage& image = line.Image();
    const Point a = line.GetStart(), b = line.GetEnd();
    const double length = std::hypot(b.X - a.X, b.Y - a.Y);
    if (!(length > 0) || to <= from || image.Width <= 0 || image.Height <= 0) return 0;
    const double ux = (b.X - a.X) / length, uy = (b.Y - a.Y) / length;
    // Across the line: as far as the picture reaches, at most three
    // stretches (a symbol of many rows is taller than wide) on either side.
    const double span = static_cast<double>(to - from);
    const double margin = 4 + span / 16;
    const double nx = -uy, ny = ux;
    double lo = 0, hi = 0;
    bool first = true;
    for (const Point c : {Point{0, 0}, Point{image.Width - 1, 0}, Point{0, image.Height - 1},
                          Point{image.Width - 1, image.Height - 1}}) {
        const double t = (c.X - a.X) * nx + (c.Y - a.Y) * ny;
        lo = first ? t : std::min(lo, t);
        hi = first ? t : std::max(hi, t);
        first = false;
    }
    const auto area = [&](double reach) {
        std::vector<PointF> corners;
        for (const double along : {static_cast<double>(from) - margin, static_cast<double>(to) + margin})
            for (const double across : {std::max(lo, -reach), std::min(hi, reach)})
                corners.push_back({static_cast<float>(a.X + ux * along + nx * across),
                                   static_cast<float>(a.Y + uy * along + ny * across)});
        return corners;
    };
    // The rows next to the line first, at the first turns only: a stretch
    // of no symbol reads none there, and a symbol turned this little reads
    // at one of them. A row read, the rest of the picture's reach follows.
    const double base = std::atan2(uy, ux);
    const int32_t near = SweepTurned(line, base, area(span / 3), kStretchBlindTurns);
    if (near == 0 || RowsComplete(line)) return near;
    return near + SweepTurned(line, base, area(3 * span), static_cast<int32_t>(std::size(kSweepTurns)));
}

int32_t Code16KReader::SweepTurned(ScanLine& line, double base, const std::vector<PointF>& area,
                                   int32_t blindTurns) {
    double cx = 0, cy = 0;
    for (const PointF& p : area) {
        cx += p.X / static_cast<double>(area.size());
        cy += p.Y / static_cast<double>(area.size());
    }
    int32_t added = 0;
    // The line's own direction first; a line of a turned symbol may cross
    // the rows at a small angle (the bars lean against it): turned ones
    // next, until the rows are all read.
    int32_t tried = 0;
    for (const double turn : kSweepTurns) {
        if (turn != 0 && RowsComplete(line)) break;
        if (added == 0 && tried == blindTurns) break;
        const double a = base + turn * 3.14159265358979 / 180;
        added += SweepAlong(line, std::cos(a), std::sin(a), cx, cy, area);
        ++tried;
    }
    return added;
}

int32_t Code16KReader::SweepAlong(ScanLine& line, double dx, double dy, double cx, double cy,
                                  const std::vector<PointF>& area) {
    const GrayImage& image = line.Image();
    const double nx = -dy, ny = dx;
    double alongLo = 0, alongHi = 0, acrossLo = 0, acrossHi = 0;
    for (const PointF& p : area) {
        const double ax = p.X - cx, ay = p.Y - cy;
        alongLo = std::min(alongLo, ax * dx + ay * dy);
        alongHi = std::max(alongHi, ax * dx + ay * dy);
        acrossLo = std::min(acrossLo, ax * nx + ay * ny);
        acrossHi = std::max(acrossHi, ax * nx + ay * ny);
    }
    const auto length = static_cast<int32_t>(alongHi - alongLo) + 3;
    if (length < 39 || length > 4 * (image.Width + image.Height) || acrossHi - acrossLo < 2) return 0;

    const EdgeDistanceEngine& engine = EdgeDistanceEngine::Instance();
    const Code16KDefinition& definition = Code16KDefinition::Instance();
    // Samples every half pixel, bilinear between pixel centres.
    const int32_t count = 2 * length;
    std::vector<double> gray(static_cast<size_t>(count));
    std::vector<int32_t> runs;
    int32_t added = 0;
    const int32_t lines = std::clamp(static_cast<int32_t>((acrossHi - acrossLo) / kSweepSpacing), 1, kMostSweepLines);
    for (int32_t k = 0; k < lines; ++k) {
        const double s = acrossLo + (k + 0.5) * (acrossHi - acrossLo) / lines;
        // A quarter pixel off the pixel edges: a sample on an edge is the
        // threshold itself and would widen every light run.
        const double x0 = cx + nx * s + dx * (alongLo - 0.75), y0 = cy + ny * s + dy * (alongLo - 0.75);
        double lo = 255, hi = 0;
        if (InsidePixelCentres(image, x0, y0, x0 + dx * (count - 1) * 0.5, y0 + dy * (count - 1) * 0.5)) {
            SampleInside(image, x0, y0, dx, dy, gray, lo, hi);
        } else {
            for (int32_t i = 0; i < count; ++i) {
                const double v = GrayPixelAccess::Bilinear(image, x0 + dx * i * 0.5, y0 + dy * i * 0.5);
                gray[static_cast<size_t>(i)] = v;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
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
        if (typeid(line) == typeid(LocatedScanLine) || !line.Observer()) {
            line.AddResult(row);
        } else {
            // A row of a grid line's sweep is read along a line laid over a
            // symbol found, as a located line's (the rules for blind grid
            // readings do not hold for it), with this line's corners and
            // angle, set once it is added (it widens no grid reading's box);
            // it goes to the scan's results, not onto the grid line.
            row->Located = true;
            line.Observer()->Add(row);
            int64_t before = 0, span = 0;
            for (int32_t i = 0; i < static_cast<int32_t>(runs.size()); ++i)
                (i < row->FirstElement ? before : span) += i <= row->LastElement ? runs[static_cast<size_t>(i)] : 0;
            const auto at = [&](int64_t sample) {
                const double i = static_cast<double>(std::clamp<int64_t>(sample - kQuietRun, 0, count - 1)) * 0.5;
                return Point{static_cast<int32_t>(std::lround(x0 + dx * i)),
                             static_cast<int32_t>(std::lround(y0 + dy * i))};
            };
            const Point a = at(before), b = at(before + span - 1);
            row->GetPoints() = {a, b, b, a};
            const double degrees = std::atan2(dy, dx) * 180 / 3.14159265358979;
            row->SetAngle(static_cast<float>(degrees < 0 ? degrees + 360 : degrees));
        }
        ++added;
    }
    return added;
}

}  // namespace zelkar::recognition
