/*
 * Turns the corners of results into ordered rings, tests points against them and paints their
 * shrunk interiors into a byte mask. Rings sets up the corner order that Contains relies on, and
 * both InsideResult and InteriorMask decide through Contains. Nothing is kept between calls. The
 * L-finder search takes the mask once, when it is built, while ReadWithLFinder asks InsideResult
 * before each cut, so symbols read in the meantime count as well.
 */
#include "recognition/datamatrix/datamatrix_read_outlines.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zelkar::recognition {

std::vector<OutlineRing> DataMatrixReadOutlines::Rings(const ResultLog& results, size_t from) {
    std::vector<OutlineRing> rings;
    for (size_t k = from; k < results.size(); ++k) {
        const std::vector<Point>& corners = results[k]->Points();
        // Skipped results leave no gap, so a ring's index is not its result's index.
        if (corners.size() != 4) continue;
        double cx = 0, cy = 0;
        for (const Point& c : corners) cx += c.X / 4.0, cy += c.Y / 4.0;
        std::array<std::pair<double, Point>, 4> ring;
        // Sorting by angle about the centre makes neighbours in the ring neighbours on the
        // outline. Corners given as (0,0), (10,0), (0,10), (10,10) have angles of -135, -45, 135
        // and 45 degrees, so the last two change places; unsorted, the outline would cross itself.
        for (size_t i = 0; i < 4; ++i) ring[i] = {std::atan2(corners[i].Y - cy, corners[i].X - cx), corners[i]};
        std::sort(ring.begin(), ring.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        OutlineRing out;
        for (size_t i = 0; i < 4; ++i)
            out[i] = {static_cast<float>(ring[i].second.X), static_cast<float>(ring[i].second.Y)};
        rings.push_back(out);
    }
    return rings;
}

bool DataMatrixReadOutlines::Contains(const OutlineRing& ring, PointF p) {
    bool positive = false, negative = false;
    for (size_t i = 0; i < 4; ++i) {
        const PointF a = ring[i], b = ring[(i + 1) % 4];
        // The sign tells on which side of the edge p lies. For the square from (0,0) to (10,10),
        // the point (15,5) gives 50 at the first edge and -50 at the second, so it is outside.
        // Same signs throughout mean inside, whichever way the ring turns; zero, on an edge's
        // line, counts for neither side.
        const double cross = (static_cast<double>(b.X) - a.X) * (p.Y - a.Y) - (static_cast<double>(b.Y) - a.Y) * (p.X - a.X);
        positive = positive || cross > 0;
        negative = negative || cross < 0;
    }
    return !(positive && negative);
}

bool DataMatrixReadOutlines::InsideResult(PointF p, const ResultLog& results, size_t from) {
    for (const OutlineRing& ring : Rings(results, from))
        if (Contains(ring, p)) return true;
    return false;
}

std::vector<uint8_t> DataMatrixReadOutlines::InteriorMask(const std::vector<OutlineRing>& rings, int32_t width,
                                                          int32_t height, double scale, double keep) {
    std::vector<uint8_t> mask;
    // The negated test also turns away a scale that is not a number; the caller then gets an empty
    // mask.
    if (width <= 0 || height <= 0 || !(scale > 0)) return mask;
    mask.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (const OutlineRing& ring : rings) {
        double cx = 0, cy = 0;
        for (const PointF& c : ring) cx += c.X / 4.0, cy += c.Y / 4.0;
        OutlineRing inner;
        double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
        for (size_t i = 0; i < 4; ++i) {
            // Grid coordinates of the shrunk corner.
            const double x = (cx + keep * (ring[i].X - cx)) * scale, y = (cy + keep * (ring[i].Y - cy)) * scale;
            inner[i] = {static_cast<float>(x), static_cast<float>(y)};
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
        if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom)) continue;
        // Clamped while still double, so the cast stays in range. A ring wholly off the grid
        // shrinks to border pixels, which Contains then rejects.
        const int32_t x0 = static_cast<int32_t>(std::clamp(std::floor(left), 0.0, static_cast<double>(width - 1)));
        const int32_t x1 = static_cast<int32_t>(std::clamp(std::ceil(right), 0.0, static_cast<double>(width - 1)));
        const int32_t y0 = static_cast<int32_t>(std::clamp(std::floor(top), 0.0, static_cast<double>(height - 1)));
        const int32_t y1 = static_cast<int32_t>(std::clamp(std::ceil(bottom), 0.0, static_cast<double>(height - 1)));
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                if (Contains(inner, {static_cast<float>(x + 0.5), static_cast<float>(y + 0.5)}))
                    mask[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = 1;
    }
    return mask;
}

}  // namespace zelkar::recognition
