// The square an Aztec symbol occupies around its bull's eye: module size,
// the ring search out to the quiet zone, the extents and their refinement;
// FindExtent then hands the box to one of the three samplings.
#include <cmath>

#include "recognition/aztec/aztec_reader.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

std::vector<int32_t> AztecReader::RunLengthsBetween(Point from, Point to, int32_t threshold, AztecScanImage& image) {
    return image.Runs(from, to, threshold);
}

std::vector<int32_t> AztecReader::RunLengthsBetween(Point from, Point to, int32_t threshold, AztecScanImage& image,
                                                    size_t limit) {
    return image.Runs(from, to, threshold, limit);
}

// Walks from p in direction 0 left, 1 up, 2 right or 3 down and returns the last pixel that still
// has p's colour. With dark pixels at X 10 to 14, a walk left from 12 returns 10. An unknown
// direction, or a run that lasts until the picture's edge, gives a default Point.
Point AztecReader::EdgeOfRun(Point p, int32_t direction, const AztecScanImage& image) {
    const int32_t dx = direction == 0 ? -1 : direction == 2 ? 1 : 0;
    const int32_t dy = direction == 1 ? -1 : direction == 3 ? 1 : 0;
    if (dx == 0 && dy == 0) return {};
    const bool colour = image.Dark(p);
    // The edge coordinate is never examined.
    auto atEdge = [&](Point q) {
        if (dx < 0) return q.X <= 0;
        if (dx > 0) return q.X >= image.Width() - 1;
        if (dy < 0) return q.Y <= 0;
        return q.Y >= image.Height() - 1;
    };
    Point previous = p;
    for (Point q = p; !atEdge(q); q = {q.X + dx, q.Y + dy}) {
        if (image.Dark(q) != colour) return previous;
        previous = q;
    }
    return {};
}

// All four borders are excluded: for a box at 0 with width 100, X may be 1 to 99. The 64-bit sums
// keep a large corner plus size from overflowing.
bool AztecReader::PointInBox(Point p, Point topLeft, Point size) {
    return int64_t{topLeft.X} < p.X && int64_t{p.X} < int64_t{topLeft.X} + size.X && int64_t{topLeft.Y} < p.Y &&
           int64_t{p.Y} < int64_t{topLeft.Y} + size.Y;
}

// Measures the rings beside the bull's-eye centre on four lines that start one pixel past the
// centre run, and averages the sides that could be measured. With no usable side the result is 0,
// which MeasureExtent turns into no extent.
float AztecReader::EstimateModuleSize(Point centre, AztecScanImage& image) {
    const Point top = EdgeOfRun(centre, 1, image), bottom = EdgeOfRun(centre, 3, image);
    const Point left = EdgeOfRun(centre, 0, image), right = EdgeOfRun(centre, 2, image);
    const int32_t w = image.Width(), h = image.Height();
    const std::pair<Point, Point> lines[] = {
        {{top.X, top.Y - 1}, {top.X, 0}},
        {{bottom.X, bottom.Y + 1}, {bottom.X, h - 1}},
        {{left.X - 1, left.Y}, {0, left.Y}},
        {{right.X + 1, right.Y}, {w - 1, right.Y}},
    };
    float sum = 0;
    int32_t count = 0;
    for (const auto& [from, to] : lines) {
        const auto runs = RunLengthsBetween(from, to, -1, image, 4);
        // Three runs are averaged, but a fourth must exist, since it shows that the third has
        // ended and was not cut short by the picture's edge. Runs of 4, 4 and 5 give 13 / 3, about
        // 4.33.
        if (runs.size() < 4) continue;
        const float value = static_cast<float>((runs[0] + runs[1] + runs[2]) / 3.0);
        if (value > 0) {
            sum += value;
            ++count;
        }
    }
    return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

namespace {

struct RingSearch {
    int32_t radius = 0;
    int32_t quietColour = -1;  // darkness of the last quiet ring, -1 for none
};

// Out from the bull's eye to the first two quiet rings of one colour.
std::optional<RingSearch> SearchRings(const AztecBullsEyeCandidate& c, int32_t u, AztecScanImage& image) {
    const int32_t x = c.CentreX, y = c.CentreY, w = image.Width(), h = image.Height();
    // The search stops at 151 modules from the centre; the product is made in 64 bits so that a
    // large module size cannot overflow it.
    const int64_t limit = 151 * int64_t{u};
    // Starts just outside the bull's eye and its orientation marks, whose own rings need no test:
    // at 5 pixels a module that is 40 for full range and 30 for compact.
    int32_t i = (c.IsFullRange ? 8 : 6) * u;
    int32_t count = 0, lastColour = -1, streakStart = i;
    for (;; ++i) {
        if (i > limit) return std::nullopt;
        // A square touching row or column 0 ends the search with this radius. It has to come
        // before the box test, which excludes coordinate 0 and would reject the candidate.
        if (x - i == 0 || y - i == 0 || x + i == 0 || y + i == 0) return RingSearch{i, lastColour};
        const Point tl{x - i, y - i}, tr{x + i, y - i}, br{x + i, y + i}, bl{x - i, y + i};
        for (const Point& p : {tl, tr, br, bl})
            if (!AztecReader::PointInBox(p, {0, 0}, {w, h})) return std::nullopt;
        // Up to three runs a side still count as quiet, so one interruption in an otherwise even
        // side is tolerated.
        const bool quiet = image.CountRuns(tl, tr, 128, 3) <= 3 && image.CountRuns(tr, br, 128, 3) <= 3 &&
                           image.CountRuns(br, bl, 128, 3) <= 3 && image.CountRuns(bl, tl, 128, 3) <= 3;
        if (!quiet) {
            count = 0;
            continue;
        }
        const int32_t colour = image.Dark(tl) ? 1 : 0;
        if (colour == lastColour) {
            // Two neighbouring quiet rings of one colour are needed, so a single even ring inside
            // the symbol does not end the search. If the first quiet rings are 40 and 41, the
            // radius is 39.
            if (++count == 2) return RingSearch{streakStart - 1, lastColour};
        } else {
            lastColour = colour;
            count = 1;
            streakStart = i;
        }
    }
}

// Stricter than Quiet: the whole line must be a single run, and the threshold argument is -1
// instead of the fixed 128.
bool Uniform(Point a, Point b, AztecScanImage& image) { return image.CountRuns(a, b, -1, 1) == 1; }

bool Quiet(Point a, Point b, AztecScanImage& image) { return image.CountRuns(a, b, 128, 3) <= 3; }

// The box of the ring radius, then each edge moved inward while quiet; false
// when two edges cross.
bool FindCorners(const AztecBullsEyeCandidate& c, int32_t r, AztecScanImage& image, Quadrilateral& q) {
    const int32_t x = c.CentreX, y = c.CentreY;
    const Point centre = c.Centre();
    const int32_t lx = AztecReader::EdgeOfRun(centre, 0, image).X, rx = AztecReader::EdgeOfRun(centre, 2, image).X;
    const int32_t ty = AztecReader::EdgeOfRun(centre, 1, image).Y, by = AztecReader::EdgeOfRun(centre, 3, image).Y;
    const int32_t d = (rx - x) - (x - lx), e = (by - y) - (y - ty);
    int32_t left, right, top, bottom;
    if (x - lx >= rx - x) {
        right = Uniform({x + r, y - r}, {x + r, y + r}, image) ? r - 1 : r;
        left = r + 1 + d;
    } else {
        left = Uniform({x - r, y - r}, {x - r, y + r}, image) ? r - 1 : r;
        right = r + 1 + d;
    }
    if (y - ty >= by - y) {
        top = (Uniform({x - left, y - r}, {x + right, y - r}, image) ? r - 1 : r) + 1 + e;
        bottom = r;
    } else {
        bottom = (Uniform({x - left, y + r}, {x + right, y + r}, image) ? r - 1 : r) + 1 + e;
        top = r;
    }
    // P1 is top left, P2 top right, P3 bottom left and P4 bottom right. The samplings take P1 and
    // P4 as opposite corners, so this order must hold.
    q.P1 = {x - left, y - top};
    q.P2 = {x + right, y - top};
    q.P3 = {x - left, y + bottom};
    q.P4 = {x + right, y + bottom};

    const int32_t w = image.Width(), h = image.Height();
    while (Quiet(q.P1, q.P3, image) && q.P1.X <= w && q.P3.X <= w) ++q.P1.X, ++q.P3.X;
    // The right edge moves in after the left one has settled. Passing the left edge means no busy
    // column was found between them, and the box is given up.
    while (Quiet(q.P2, q.P4, image)) {
        --q.P2.X, --q.P4.X;
        if (q.P2.X < q.P1.X || q.P4.X < q.P3.X) return false;
    }
    while (Quiet(q.P1, q.P2, image) && q.P1.Y <= h && q.P2.Y <= h) ++q.P1.Y, ++q.P2.Y;
    // Top and bottom are tested between the sides already moved in, so the width must be settled
    // before the height.
    while (Quiet(q.P3, q.P4, image)) {
        --q.P3.Y, --q.P4.Y;
        if (q.P3.Y < q.P1.Y || q.P4.Y < q.P2.Y) return false;
    }
    return true;
}

// Each vector of the grid becomes a row of the window. A grid that is not square gives an empty
// window, not a missing one.
ModuleWindow FromBits(const BitGrid& bits) {
    const int32_t n = bits.VectorCount();
    if (bits.BitsPerVector() != n) return ModuleWindow();
    ModuleWindow w(n, n);
    for (int32_t row = 0; row < n; ++row)
        for (int32_t col = 0; col < n; ++col) w.At(col, row) = bits.Get(col, row) ? 1 : 0;
    return w;
}

}  // namespace

std::optional<AztecExtent> AztecReader::MeasureExtent(const AztecBullsEyeCandidate& c, AztecScanImage& image) {
    AztecExtent e;
    e.ModuleSize = EstimateModuleSize(c.Centre(), image);
    // Rounds the module size to the nearest whole pixel: 3.4 stays 3, while 3.6 gives 3 + 1 = 4.
    // An estimate below 0.5 gives 0 and ends the measurement, because U is a divisor later on.
    e.U = static_cast<int32_t>(e.ModuleSize) +
          (static_cast<int32_t>(e.ModuleSize + 0.5f) > static_cast<int32_t>(e.ModuleSize));
    if (e.U <= 0) return std::nullopt;  // no module size: nothing to divide by
    const auto rings = SearchRings(c, e.U, image);
    if (!rings) return std::nullopt;
    e.QuietColour = rings->quietColour;
    // Crossed edges do not drop the extent: it is returned with Refined false and the corners
    // reached so far, and SampleExtent then refuses it.
    e.Refined = FindCorners(c, rings->radius, image, e.Corners);
    return e;
}

// Needs an extent from MeasureExtent for the same candidate and image; since it only reads the
// extent, one measurement can serve several modes.
std::optional<ModuleWindow> AztecReader::SampleExtent(const AztecExtent& e, const AztecBullsEyeCandidate& c,
                                                      int32_t mode, AztecScanImage& image) {
    if (!e.Refined) return std::nullopt;
    const Quadrilateral& q = e.Corners;
    switch (mode) {
        case static_cast<int32_t>(AztecSamplingMode::Perspective): {
            // The box's pixels, both corners included.
            const int32_t n = (std::abs(q.P1.X - q.P2.X) + 1) / e.U;
            if (n > 151) return std::nullopt;  // larger than any symbol
            try {
                return FromBits(SampleByPerspective(q, n, 128, image));
            } catch (const Error&) {
                return std::nullopt;  // a module centre far outside the picture
            }
        }
        case static_cast<int32_t>(AztecSamplingMode::RowDifferences):
            try {
                const auto [n, s] = EstimateModuleCount(q.P1, q.P4, image);
                // An Aztec symbol has a centre module and so an odd side; an even estimate cannot
                // be right and is refused before sampling.
                if (n <= 0 || n % 2 == 0) return std::nullopt;
                return SampleByRowRuns(q.P1, q.P4, image, n, s);
            } catch (const Error&) {
                return std::nullopt;
            }
        case static_cast<int32_t>(AztecSamplingMode::RunLengthRows):
            // No catch here, unlike the other two modes: an Error raised by this sampling goes on
            // to the caller.
            return SampleByRunLengthRows(q.P1, q.P4, e.ModuleSize, e.U, c.IsFullRange, e.QuietColour, image);
        default: return std::nullopt;
    }
}

std::optional<ModuleWindow> AztecReader::FindExtent(const AztecBullsEyeCandidate& c, int32_t mode,
                                                    AztecScanImage& image, Quadrilateral& corners) {
    // The corners are cleared first, so a failed call does not leave the previous candidate's box
    // in place. Once measured they are handed out before sampling, so the caller has them even
    // when no window results.
    corners = Quadrilateral{};
    // The mode is tested before the measurement, which spares the ring search for a mode that
    // SampleExtent could not serve.
    if (mode < 0 || mode > 2) return std::nullopt;
    const auto extent = MeasureExtent(c, image);
    if (!extent) return std::nullopt;
    corners = extent->Corners;
    return SampleExtent(*extent, c, mode, image);
}

}  // namespace zelkar::recognition
