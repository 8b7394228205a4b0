/*
 * Reads the modules of a framed symbol from the image into a grid in which a set bit is a dark
 * module. SampleQuadrilateral tries three ways in turn: SampleSmallModules interpolates between
 * pixels and picks the placement with the best border, SampleGrid finds module centres from
 * brightness edges in an upright box, and the last resort reads one pixel per module through a
 * perspective transform. The first two return nothing when they don't fit, which hands control to
 * the next, so the caller always gets a grid unless something throws.
 */
#include "recognition/datamatrix/datamatrix_grid_sampler.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <memory>

#include "recognition/core/image_ops.hpp"
#include "util/grids.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

// The pixel at (x, y); a position outside the image fails.
int32_t PixelAt(const GrayImage& image, int32_t x, int32_t y) {
    // Without the check on x, a position just right of the image would silently read the first
    // pixel of the next row.
    if (x < 0 || y < 0 || x >= image.Width || y >= image.Height) throw IndexOutOfRangeException();
    return CheckedAt(image.Pixels, int64_t{x} + int64_t{y} * image.Width);
}

// The image bilinearly between pixel centres at (x, y); positions outside
// take the nearest border pixel.
float Bilinear(const GrayImage& image, float x, float y) {
    // Samples near the symbol's edge may fall outside the image, since the corners can be pushed
    // out by half a pixel.
    x = std::clamp(x, 0.0f, static_cast<float>(image.Width - 1));
    y = std::clamp(y, 0.0f, static_cast<float>(image.Height - 1));
    const int32_t x0 = static_cast<int32_t>(x), y0 = static_cast<int32_t>(y);
    const int32_t x1 = std::min(x0 + 1, image.Width - 1), y1 = std::min(y0 + 1, image.Height - 1);
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    const auto at = [&](int32_t px, int32_t py) { return static_cast<float>(PixelAt(image, px, py)); };
    return (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) + (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
}

}  // namespace

ClampingPointTransform DataMatrixGridSampler::GridTransform(const GrayImage& image, const Quadrilateral& quad,
                                                            int32_t columns, int32_t rows) {
    auto f = [](int32_t v) { return static_cast<float>(v); };
    // The corners go in round the symbol, hence P4 before P3. The product first maps grid units to
    // the unit square and then to the image, so (0, 0) lands on P1 and (columns, rows) on P4; the
    // adjoint serves as inverse because a common factor cancels in a perspective map.
    const auto toQuad = PerspectiveTransform::SquareToQuadrilateral(f(quad.P1.X), f(quad.P1.Y), f(quad.P2.X), f(quad.P2.Y),
                                                                    f(quad.P4.X), f(quad.P4.Y), f(quad.P3.X), f(quad.P3.Y));
    const auto toSquare =
        PerspectiveTransform::SquareToQuadrilateral(0, 0, f(columns), 0, f(columns), f(rows), 0, f(rows)).BuildAdjoint();
    return ClampingPointTransform(std::make_shared<PerspectiveTransform>(toQuad.Times(toSquare)), f(image.Width),
                                  f(image.Height));
}

// Rounds to the nearest integer, but an exact half goes down for positive values: 3.6 gives 4,
// while 3.5 gives 3, as its distance of 0.5 to 4 exceeds 0.4999.
int32_t DataMatrixGridSampler::RoundCoordinate(float value) {
    const double v = value;
    const double nearest = std::nearbyint(v);
    if (nearest > v && nearest - v <= 0.4999) return SaturatingCast<int32_t>(nearest);
    return SaturatingCast<int32_t>(v);
}

Point DataMatrixGridSampler::MapPoint(const PointTransform& transform, float u, float v) {
    const PointF p = PointTransformHelper::TransformPoint(transform, u, v);
    return {RoundCoordinate(p.X), RoundCoordinate(p.Y)};
}

// The grid may be one column or row larger or smaller than asked for, because SampleSmallModules
// also tries neighbouring counts. Take its size from the grid, not from the arguments.
BitGrid DataMatrixGridSampler::SampleQuadrilateral(const GrayImage& image, const Quadrilateral& quad, int32_t columns,
                                                   int32_t rows, int32_t threshold, float share) {
    if (auto grid = SampleSmallModules(image, quad, columns, rows, threshold)) return std::move(*grid);
    const ClampingPointTransform transform = GridTransform(image, quad, columns, rows);
    if (auto grid = SampleGrid(image, quad, columns, rows, threshold, transform, share)) return std::move(*grid);
    BitGrid grid(columns, rows);
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            const Point p = MapPoint(transform, static_cast<float>(c) + 0.5f, static_cast<float>(r) + 0.5f);
            if (GrayPixelAccess::GetPixel(image, p.X, p.Y) < threshold) grid.Set(c, r, true);
        }
    }
    return grid;
}

std::optional<BitGrid> DataMatrixGridSampler::SampleSmallModules(const GrayImage& image, const Quadrilateral& quad,
                                                                 int32_t columns, int32_t rows, int32_t threshold) {
    if (!HasSmallModules(image, quad, columns, rows)) return std::nullopt;
    // A module count from runs of one or two pixels may be one off, corners
    // at the centres of the outermost pixels leave the symbol's edges half a
    // pixel further out (a third of a module), and modules drawn on whole
    // pixels move by as much: every count one off and both edges, then
    // shifts of a fifth of a module, are tried on the border alone, and the
    // placement whose border best shows the solid and alternating sides is
    // sampled whole.
    SmallPlacement best;
    double bestScore = -1;
    const auto consider = [&](const SmallPlacement& placement) {
        const auto border = SampleBetweenPixels(image, quad, placement, threshold, true);
        if (!border) return;
        const double score = BorderScore(*border);
        // Only a strictly better score replaces the best, so on a tie the earlier placement wins:
        // grown corners before plain ones, and no shift before a shifted grid.
        if (score > bestScore) {
            bestScore = score;
            best = placement;
        }
    };
    for (const float grow : {0.5f, 0.0f})
        for (int32_t dr = -1; dr <= 1; ++dr)
            for (int32_t dc = -1; dc <= 1; ++dc)
                if (columns + dc >= 8 && rows + dr >= 8) consider({columns + dc, rows + dr, grow, 0, 0});
    if (bestScore < 0) return std::nullopt;
    // A copy is needed because consider overwrites best while the shifts are still being tried.
    const SmallPlacement sized = best;
    for (const float v : {0.0f, -0.2f, 0.2f})
        for (const float u : {0.0f, -0.2f, 0.2f})
            if (u != 0 || v != 0) consider({sized.Columns, sized.Rows, sized.Grow, u, v});
    return SampleBetweenPixels(image, quad, best, threshold, false);
}

std::optional<BitGrid> DataMatrixGridSampler::SampleBetweenPixels(const GrayImage& image, const Quadrilateral& quad,
                                                                  const SmallPlacement& placement, int32_t threshold,
                                                                  bool borderOnly) {
    const float cx = static_cast<float>(quad.P1.X + quad.P2.X + quad.P3.X + quad.P4.X) / 4;
    const float cy = static_cast<float>(quad.P1.Y + quad.P2.Y + quad.P3.Y + quad.P4.Y) / 4;
    const float grow = placement.Grow;
    // Pushes each coordinate away from the centre. Corners at x = 10 and 39 have their centre at
    // 24.5 and become 9.5 and 39.5, so 10 modules span 30 pixels, 3 each, instead of 29.
    const auto out = [grow](int32_t v, float centre) {
        const float f = static_cast<float>(v);
        return f < centre ? f - grow : f > centre ? f + grow : f;
    };
    const int32_t columns = placement.Columns, rows = placement.Rows;
    // A single column would make the border-only step below columns - 1 = 0 and the loop endless.
    if (columns < 2 || rows < 2) return std::nullopt;
    const auto toQuad = PerspectiveTransform::SquareToQuadrilateral(
        out(quad.P1.X, cx), out(quad.P1.Y, cy), out(quad.P2.X, cx), out(quad.P2.Y, cy), out(quad.P4.X, cx),
        out(quad.P4.Y, cy), out(quad.P3.X, cx), out(quad.P3.Y, cy));
    const float fc = static_cast<float>(columns), fr = static_cast<float>(rows);
    const auto toSquare = PerspectiveTransform::SquareToQuadrilateral(0, 0, fc, 0, fc, fr, 0, fr).BuildAdjoint();
    const PerspectiveTransform transform = toQuad.Times(toSquare);
    BitGrid grid(columns, rows);
    for (int32_t r = 0; r < rows; ++r) {
        const bool edgeRow = r == 0 || r == rows - 1;
        for (int32_t c = 0; c < columns; c += borderOnly && !edgeRow && c == 0 ? columns - 1 : 1) {
            const PointF p = PointTransformHelper::TransformPoint(transform, static_cast<float>(c) + 0.5f + placement.U,
                                                                  static_cast<float>(r) + 0.5f + placement.V);
            // A degenerate transform can give NaN, which passes through the clamp in Bilinear and
            // has no defined conversion to an integer.
            if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return std::nullopt;
            if (Bilinear(image, p.X, p.Y) < static_cast<float>(threshold)) grid.Set(c, r, true);
        }
    }
    return grid;
}

// Gives the share of border cells that match the expected pattern. Corners count twice, so a 10 by
// 10 grid has 40 tests and 3 misses give 0.925. With one even and one odd side the top and right
// patterns disagree about their common corner, so such a size can't reach 1.
double DataMatrixGridSampler::BorderScore(const BitGrid& grid) {
    const int32_t w = grid.BitsPerVector(), h = grid.VectorCount();
    if (w < 2 || h < 2) return 0;
    int32_t agree = 0;
    for (int32_t c = 0; c < w; ++c) {
        agree += grid.Get(c, h - 1) ? 1 : 0;                 // solid bottom row
        agree += grid.Get(c, 0) == (c % 2 == 0) ? 1 : 0;     // alternating top row
    }
    for (int32_t r = 0; r < h; ++r) {
        agree += grid.Get(0, r) ? 1 : 0;                                  // solid left column
        agree += grid.Get(w - 1, r) == ((h - 1 - r) % 2 == 0) ? 1 : 0;  // alternating right column
    }
    return static_cast<double>(agree) / (2.0 * (w + h));
}

std::optional<BitGrid> DataMatrixGridSampler::SampleGrid(const GrayImage& image, const Quadrilateral& quad,
                                                         int32_t columns, int32_t rows, int32_t threshold,
                                                         const PointTransform& transform, float share) {
    const Point p0 = quad.P1, p1 = quad.P2, p2 = quad.P3, p3 = quad.P4;
    const int32_t mw = static_cast<int32_t>(std::llabs(int64_t{p1.X} - p0.X) / columns);
    const int32_t mh = static_cast<int32_t>(std::llabs(int64_t{p2.Y} - p0.Y) / rows);
    auto near = [](int32_t a, int32_t b) { return std::llabs(int64_t{a} - b) <= 1; };
    // Only a box with its top side along the x axis passes, to within a pixel. In a frame turned
    // by 90 or 270 degrees P1 to P2 runs vertically, so such symbols are normally left to the
    // transform.
    if (!near(p1.X, p3.X) || !near(p0.X, p2.X) || !near(p2.Y, p3.Y) || !near(p0.Y, p1.Y)) return std::nullopt;
    if (mw < 2 && mh < 2) return std::nullopt;
    try {
        const Point o = MapPoint(transform, 0, 0);
        bool turned = false;
        int32_t xs = o.X, xe = p3.X, ys = o.Y;
        const int32_t crossH = static_cast<int32_t>(std::llabs(int64_t{p3.Y} - p1.Y));
        // At 180 degrees P1 is the bottom right corner in the image. The scan still has to run
        // towards larger coordinates, so start and end are swapped and the cross range begins at
        // the top.
        if (o.X > p3.X) {
            xs = p3.X;
            xe = o.X;
            ys = o.Y - crossH;
            turned = true;
        }
        const auto columnCentres = FindModuleCentres(image, xs, xe, ys, crossH, mw / 2, mw, Axis::Columns, share, columns);
        int32_t rs = o.Y, re = p3.Y, rx = o.X;
        const int32_t crossW = static_cast<int32_t>(std::llabs(int64_t{p3.X} - p2.X));
        if (o.Y > p3.Y) {
            rs = p3.Y;
            re = o.Y;
            rx = o.X - crossW;
            turned = true;
        }
        const auto rowCentres = FindModuleCentres(image, rs, re, rx, crossW, mh / 2, mh, Axis::Rows, share, rows);
        if (!columnCentres || !rowCentres) return std::nullopt;
        // A missed or extra centre would move all modules after it, so a wrong count gives up this
        // way of sampling.
        if (static_cast<int32_t>(columnCentres->size()) != columns || static_cast<int32_t>(rowCentres->size()) != rows)
            return std::nullopt;
        BitGrid grid(columns, rows);
        // Below 3 pixels the neighbours of a centre may belong to other modules, so the single
        // pixel is read.
        const bool median = mw >= 3 && mh >= 3;
        for (int32_t i = 0; i < columns; ++i) {
            for (int32_t j = 0; j < rows; ++j) {
                const int32_t x = (*columnCentres)[static_cast<size_t>(i)];
                const int32_t y = (*rowCentres)[static_cast<size_t>(j)];
                const int32_t sample = median ? ImageOps::CrossMedian(image, x, y) : PixelAt(image, x, y);
                if (sample >= threshold) continue;
                // A 180-degree layout is turned back, whatever the grid's shape.
                if (turned) {
                    grid.Set(columns - 1 - i, rows - 1 - j, true);
                } else {
                    grid.Set(i, j, true);
                }
            }
        }
        return grid;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Compares two parallel lines, a and b, over n pixels from c. Sum adds up the absolute
// differences; Streaks counts each 4 consecutive pixels that differ by at least the level. The
// last pixel never counts, so 8 strong differences with n = 8 give one streak, not two. A streak
// is negative if b is darker than a at its fourth pixel.
DataMatrixGridSampler::Difference DataMatrixGridSampler::LineDifference(const GrayImage& image, int32_t a, int32_t b,
                                                                        int32_t c, int32_t n, Axis axis, float share,
                                                                        bool countNegatives) {
    const int32_t level = share > 0.2f && share < 0.6f ? 90 : 30;
    Difference result;
    int32_t counter = 0;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t g = axis == Axis::Columns ? PixelAt(image, b, c + k) - PixelAt(image, a, c + k)
                                                : PixelAt(image, c + k, b) - PixelAt(image, c + k, a);
        result.Sum += std::abs(g);
        if (std::abs(g) >= level && k != n - 1) {
            if (++counter == 4) {
                ++result.Streaks;
                counter = 0;
                if (countNegatives && g < 0) ++result.NegativeStreaks;
            }
        } else {
            counter = 0;
        }
    }
    return result;
}

std::optional<std::vector<int32_t>> DataMatrixGridSampler::FindModuleCentres(const GrayImage& image, int32_t a,
                                                                             int32_t e, int32_t b, int32_t length,
                                                                             int32_t d, int32_t s, Axis axis,
                                                                             float share, int32_t g) {
    try {
        // Only part of the cross length is compared, at most 15 modules unless the symbol is very
        // long. Length 200 with modules of 5 pixels gives m = 175 and t = 75; the image border may
        // cut this further.
        const int64_t m = static_cast<int64_t>(0.875 * length + 0.5);
        const int64_t t = m > 100 * int64_t{s} ? 50 * int64_t{s} : std::min<int64_t>(m, 15 * int64_t{s});
        const int64_t room = int64_t{axis == Axis::Columns ? image.Height : image.Width} - b;
        const int32_t h = static_cast<int32_t>(std::max<int64_t>(0, std::min(t, room)));
        const int32_t u = h / 2;
        const float edge = 84.15f * static_cast<float>(h);
        const int32_t extent = axis == Axis::Columns ? image.Width : image.Height;

        std::vector<int32_t> centres;
        // A strong edge between a + 1 and a + d means that the first module is narrower than half
        // its expected width, so it gets a centre of its own. When nine tenths or more of the
        // streaks go from light to dark, a + 1 is taken as margin instead.
        const Difference lead = LineDifference(image, a + 1, a + d, b, u, axis, share, true);
        if (static_cast<float>(lead.Sum) > edge && lead.Streaks >= 5 && lead.NegativeStreaks < 0.9 * lead.Streaks)
            centres.push_back(a + 1);

        int32_t i = a + d;
        do {
            const Difference next = LineDifference(image, i, i + 1, b, u, axis, share, false);
            const Difference previous = LineDifference(image, i, i - 1, b, u, axis, share, false);
            // If the line behind differs at least as much as the line ahead, the edge is nearer
            // behind and the centre moves on by one pixel.
            if (previous.Sum >= next.Sum) ++i;
            centres.push_back(i);
            int32_t k = d > 2 ? 2 : 1;
            int32_t f = 0;
            while (true) {
                f = i + k;
                if (f >= extent) return std::nullopt;
                const Difference step = LineDifference(image, i, f, b, h, axis, share, false);
                if (static_cast<float>(step.Sum) > edge || step.Streaks >= 3) break;
                if (f <= e) {
                    ++k;
                    continue;
                }
                // No edge was found up to the end of the range, so this was the last module. Its
                // centre moves back by half a module and is dropped if it exceeds the expected
                // count g.
                centres.back() -= d;
                if (static_cast<int32_t>(centres.size()) > g) centres.pop_back();
                return centres;
            }
            // The next centre lies k pixels to the edge plus half a module further on.
            // Neighbouring lines of modules that look alike show no edge, so long spans are
            // divided: with s = 8, d = 4 and the edge at k = 12, span is 16 and one centre is
            // added at p + 8. At most two are added.
            const int32_t span = k + d;
            const int32_t p = centres.back();
            if (span >= 3 * s) {
                const int32_t q = span / 3;
                centres.push_back(p + q);
                centres.push_back(p + 2 * q);
            } else if (span >= 2 * s) {
                centres.push_back(p + span / 2);
            }
            i = f + d;
        } while (i <= e);

        const int32_t count = static_cast<int32_t>(centres.size());
        // The counterpart of the lead test: a narrow last module that the loop stepped over gets a
        // centre at e - 1 if that line clearly differs from the last centre.
        if (count >= 3 && count < g) {
            const Difference tail = LineDifference(image, centres.back(), e - 1, b, u, axis, share, false);
            if (static_cast<float>(tail.Sum) > edge && tail.Streaks >= 5) centres.push_back(e - 1);
        }
        return centres;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace zelkar::recognition
