// The run-length row strategy of a PDF417 candidate: corners moved onto the
// outer bars, scan lines between the left and right edges, their runs in
// modules, the symbol shape from the row indicators and a vote per cell.
#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_set>

#include "recognition/core/run_tracer.hpp"
#include "recognition/pdf417/pdf417_row_reader.hpp"
#include "recognition/pdf417/pdf417_row_runs.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

namespace {

// Indexes 0 to 2 are the row above from left to right, 3 and 4 the left and right neighbours, 5 to
// 7 the row below. The probe lists in kPhases refer to these positions, so the order must not
// change.
constexpr std::array<Point, 8> kDirections = {{{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}};
// The first eight of the stop pattern's nine widths, 17 modules in all, so that a window of eight
// runs can be normalised like a codeword. The closing one-module bar is left out.
constexpr std::array<int32_t, 8> kStopWidths = {7, 1, 1, 3, 1, 1, 1, 2};

// How one corner is searched. The probes are indexes into kDirections tried in order, so diagonal
// and vertical moves away from the symbol's middle come before the sideways one.
struct CornerPhase {
    Point Quadrilateral::*corner;
    int32_t searchRow;    // row offset of the search from the corner
    int32_t searchStep;   // +1 right, -1 left
    std::array<int32_t, 4> probes;
    int32_t horizontalStep;
    int32_t verticalStep;
};

constexpr std::array<CornerPhase, 4> kPhases = {{
    {&Quadrilateral::P1, +1, +1, {0, 1, 2, 4}, -1, -1},
    {&Quadrilateral::P3, -1, +1, {5, 6, 7, 4}, -1, +1},
    {&Quadrilateral::P2, +1, -1, {2, 1, 0, 3}, +1, -1},
    {&Quadrilateral::P4, -1, -1, {7, 6, 5, 3}, +1, +1},
}};

// Each coordinate goes through uint32_t first; otherwise a negative Y would be sign-extended over
// the half that holds X.
uint64_t Key(Point p) { return (uint64_t{static_cast<uint32_t>(p.X)} << 32) | static_cast<uint32_t>(p.Y); }

}  // namespace

// Returns the neighbour's position even when it is not dark or lies outside the image, so the flag
// must be tested first. The bounds test comes before the pixel is read.
std::pair<bool, Point> Pdf417RowReader::ProbeNeighbour(int32_t direction, Point p, const GrayImage& image) {
    const Point d = kDirections.at(static_cast<size_t>(direction));
    const Point q{p.X + d.X, p.Y + d.Y};
    return {image.Contains(q) && image.GetPixel(q.X, q.Y) < 128, q};
}

// For each corner, looks for a dark pixel one row further in, steps outwards over dark neighbours,
// then follows the dark area sideways and vertically to its end. A corner whose search row lies
// outside the image stays as it was.
void Pdf417RowReader::TraceCorners(const GrayImage& image) {
    for (const CornerPhase& phase : kPhases) {
        Point& corner = Corners.*phase.corner;
        Point p{corner.X, corner.Y + phase.searchRow};
        if (p.Y < 0 || p.Y >= image.Height) continue;
        while (p.X >= 0 && p.X < image.Width && image.GetPixel(p.X, p.Y) > 128) p.X += phase.searchStep;
        // No dark pixel before the side of the image: the corner stays.
        if (p.X < 0 || p.X >= image.Width) continue;
        p.Y -= phase.searchRow;
        std::unordered_set<uint64_t> visited;
        while (image.Contains(p)) {
            bool moved = false;
            for (int32_t direction : phase.probes) {
                const auto [dark, q] = ProbeNeighbour(direction, p, image);
                if (!dark) continue;
                p = q;
                moved = true;
                break;
            }
            if (!moved || !visited.insert(Key(p)).second) break;
        }
        if (image.Contains(p) && image.GetPixel(p.X, p.Y) < 128)
            corner = RunTracer::FollowVertical(RunTracer::FollowHorizontal(p, phase.horizontalStep, image, 128),
                                               phase.verticalStep, image, 128);
    }
}

// Draws lines from the left corner to successive points of the right side, beginning at the corner
// being sought, and moves that corner to the first point whose line contains the stop pattern.
// Without a match the corner keeps its place.
void Pdf417RowReader::FindStopCorner(const GrayImage& image, bool top) {
    const Point origin = top ? Corners.P1 : Corners.P3;
    Point& corner = top ? Corners.P2 : Corners.P4;
    const auto points = top ? image.LinePoints(Corners.P2, Corners.P4) : image.LinePoints(Corners.P4, Corners.P2);
    std::vector<uint8_t> values;
    std::vector<int32_t> runs;
    for (const Point& p : points) {
        image.LineValues(origin, p, values);
        const int32_t t = Pdf417RowRuns::LineThreshold(image, origin, p, values);
        Pdf417RowRuns::RunsOfValues(values, t, runs);
        // 33 runs are a start pattern, two row indicators and the stop pattern: 8 + 16 + 9. A line
        // with fewer cannot hold them all.
        if (runs.size() < 33) continue;
        for (size_t w = 0; w + 8 <= runs.size(); ++w) {
            std::array<int32_t, 8> modules;
            NormaliseCodewordInto(std::span<const int32_t>(runs).subspan(w, 8), modules);
            if (PatternsClose(modules, kStopWidths)) {
                corner = p;
                return;
            }
        }
    }
}

// The order matters: the stop search draws its lines from the left corners that TraceCorners has
// just moved, and the reading then uses all four corners.
std::optional<std::vector<int32_t>> Pdf417RowReader::ReadByRunLengthRows(GrayImage& image, int32_t& level) {
    TraceCorners(image);
    FindStopCorner(image, true);
    FindStopCorner(image, false);
    return ReadRowsBetweenCorners(image, level);
}

std::optional<std::vector<int32_t>> Pdf417RowReader::ReadRowsBetweenCorners(GrayImage& image, int32_t& level) {
    level = EcLevel;
    const auto left = image.LinePoints(Corners.P1, Corners.P3);
    const auto right = image.LinePoints(Corners.P2, Corners.P4);

    std::vector<std::vector<int32_t>> runLists;
    std::vector<uint8_t> values;
    std::vector<int32_t> runs;
    // One left point a module apart: a symbol row (three modules high or
    // more) still gets fifteen lines or more. Each goes to the point at the
    // same fraction of the right side (and two either side of it): the sides
    // of a tilted symbol differ in length, its rows stay at equal fractions.
    const size_t stride = std::max<size_t>(1, static_cast<size_t>(ModuleWidth));
    // With 101 points on the left and 121 on the right the scale is 1.2, so left point 50 is
    // joined to right points 58 to 62. A left side of one point would divide by zero and takes
    // 1.0.
    const double scale = left.size() > 1 && !right.empty()
                             ? static_cast<double>(right.size() - 1) / static_cast<double>(left.size() - 1)
                             : 1.0;
    for (size_t i = 0; i < left.size(); i += stride) {
        const auto k = static_cast<int64_t>(std::lround(static_cast<double>(i) * scale));
        for (int64_t j = k - 2; j <= k + 2; ++j) {
            if (j < 0 || j >= static_cast<int64_t>(right.size())) continue;
            const Point a = left[i], b = right[static_cast<size_t>(j)];
            image.LineValues(a, b, values);
            const int32_t t = Pdf417RowRuns::LineThreshold(image, a, b, values);
            Pdf417RowRuns::RunsOfValues(values, t, runs);
            // A line that begins on a light pixel has a space as its first run. Dropping it makes
            // the list begin with a bar, which the cutting into groups of eight below relies on.
            if (!runs.empty() && image.GetPixel(a.X, a.Y) >= t) runs.erase(runs.begin());
            int64_t sum = 0;
            for (int32_t r : runs) sum += r;
            // 25 runs give three groups of eight. With the closing bar added and 8 + 9 widths cut
            // off, 8 remain, the fewest that EstimateSymbolShape accepts without throwing.
            if (sum < 52 || runs.size() < 25) continue;
            runLists.push_back(runs);
        }
    }

    if (ModuleWidth >= 2.7f && !runLists.empty()) {
        std::vector<size_t> counts;
        for (const auto& r : runLists) counts.push_back(r.size());
        std::sort(counts.begin(), counts.end());
        size_t mode = counts.front(), bestCount = 0;
        for (size_t i = 0; i < counts.size();) {
            size_t j = i;
            while (j < counts.size() && counts[j] == counts[i]) ++j;
            // The counts are sorted upwards and only a larger group replaces the best, so on a tie
            // the smaller run count wins.
            if (j - i > bestCount) {
                bestCount = j - i;
                mode = counts[i];
            }
            i = j;
        }
        for (auto& runs : runLists) {
            if (runs.size() == mode) continue;
            for (size_t k = 1; k + 1 < runs.size() && runs.size() != mode;) {
                if (static_cast<float>(runs[k]) < 0.5f * ModuleWidth) {
                    // A speck joins both its neighbours: 6, 1, 5 become one run of 12. Removing
                    // two runs at a time keeps bars and spaces alternating. k stays put, so the
                    // run that moves up is tested as well.
                    runs[k - 1] += runs[k] + runs[k + 1];
                    runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(k), runs.begin() + static_cast<std::ptrdiff_t>(k + 2));
                } else {
                    ++k;
                }
            }
        }
    }

    std::vector<std::vector<int32_t>> lines;
    for (const auto& runs : runLists) {
        std::vector<int32_t> modules;
        modules.reserve(runs.size() + 1);
        for (size_t g = 0; g + 8 <= runs.size(); g += 8) {
            std::array<int32_t, 8> m;
            NormaliseCodewordInto(std::span<const int32_t>(runs).subspan(g, 8), m);
            modules.insert(modules.end(), m.begin(), m.end());
        }
        modules.push_back(1);  // the closing bar of the stop pattern
        if (modules.size() < 2) continue;
        if (modules.size() < 17) throw IndexOutOfRangeException();
        // Drops the 8 widths of the start pattern and the 9 of the stop pattern. What remains is
        // the left indicator, the data and the right indicator, a multiple of eight as
        // FillCodewordGrid demands.
        lines.emplace_back(modules.begin() + 8, modules.end() - 9);
    }
    const auto shape = EstimateSymbolShape(lines);
    // On this path level keeps the EcLevel assigned at the top.
    if (!shape) return std::nullopt;
    level = shape->Level;
    return FillCodewordGrid(lines, shape->Columns, shape->Rows);
}

}  // namespace zelkar::recognition
