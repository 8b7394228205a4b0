/*
 * Turns the per-tile edge and direction totals into the smoothed cell maps and the mask that the
 * tile grouping reads. The steps share the object's grids and depend on their order:
 * MaskLowEdgeDensity consumes the edge totals, clears the directions of tiles with few edges and
 * sets edgeMask_, after which BuildCellMaps averages what is left along the best of four axes.
 * BuildCandidateMask then works on the returned maps alone. The two masks have opposite senses:
 * 255 keeps a tile in edgeMask_, while 0 keeps it in CellDirectionMaps::Mask.
 */
#include "recognition/linear/location/tile_direction_statistics.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "recognition/core/binarizer.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/core/integral_image.hpp"
#include "recognition/core/min_max_filter.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

namespace {

constexpr float kPi = 3.14159265358979f;
// The share of a tile's pixels above the edge threshold from which the tile
// has enough edges.
constexpr double kDenseEdgeShare = 0.5;
// The share of dense tiles from which the picture shows a textured surface.
constexpr double kTexturedShare = 0.85;

// Here hi is a count, not the last index. The inner max keeps the upper bound at 0 for an empty
// axis, since std::clamp needs its bounds in order.
int32_t Clamp(int32_t v, int32_t hi) { return std::clamp(v, 0, std::max(hi - 1, 0)); }

// Probe offsets per axis: horizontal, rising diagonal, vertical, falling diagonal.
std::array<std::array<Point, 2>, 4> Probes(int32_t r) {
    // The diagonal probes use r + 1 to lie about as far out as the straight ones: for r = 2 the
    // offsets are 4 along an axis and (3, 3) on a diagonal, a distance of about 4.2.
    return {{{{{-2 * r, 0}, {2 * r, 0}}},
             {{{r + 1, -r - 1}, {-r - 1, r + 1}}},
             {{{0, -2 * r}, {0, 2 * r}}},
             {{{-r - 1, -r - 1}, {r + 1, r + 1}}}}};
}

}  // namespace

// Starts from the dominant direction's own angle and turns it toward the stronger neighbour by up
// to pi/8, in proportion to c / d. For totals 8, 4, 0, 0 and t = 0, c is 4 and d is 8, so the
// angle is pi/16; with the 4 in direction 3 instead it is -pi/16. The results lie between -3 pi/8
// and 5 pi/8, two ends that name the same line direction.
Orientation OrientationOf(const std::array<float, 4>& v, int32_t t) {
    t &= 3;
    const int32_t p1 = (t + 1) & 3, p2 = (t + 3) & 3;
    const int32_t first = std::min(p1, p2), second = std::max(p1, p2);
    // A tie may pick either neighbour, because c is then 0 and the sign g has no effect.
    int32_t a = v[first] >= v[second] ? first : second;
    if (v[first] == 0 && v[second] == 0) a = 0;
    // The difference of the two neighbouring directions (a and a ^ 2 while
    // one of them is positive; 0 when both are 0, where a ^ 2 would name the
    // dominant direction itself for t = 2).
    const float c = std::fabs(v[first] - v[second]);
    const float d = v[t];
    float f = 0, g = 1;
    switch (t) {
        case 0: f = 0; g = a == 3 ? -1.0f : 1.0f; break;
        case 1: f = kPi / 4; g = a == 0 ? -1.0f : 1.0f; break;
        case 2: f = kPi / 2; g = a == 1 ? -1.0f : 1.0f; break;
        default: f = -kPi / 4; g = a == 2 ? -1.0f : 1.0f; break;
    }
    Orientation o;
    o.Angle = d > 0 ? (c / d) * (kPi / 8) * g + f : 0.0f;
    // The neighbours' difference counts twice when it is at least a third of the dominant total: d
    // = 8 with c = 4 gives 16, but with c = 2 only 10.
    o.Strength = (d <= 3 * c ? d + c : d) + c;
    return o;
}

// Raises a tile to the best average along one of the four axes and never lowers it below its own
// window mean. A probe joins only above half that mean: at m = 100, probes of 80 and 40 give (100
// + 80) / 2 = 90, so 100 stays, while probes of 140 and 120 give 120.
GrayImage TileDirectionStatistics::SmoothAlongBestAxis(const GrayImage& map, int32_t r) {
    GrayImage out(map.Width, map.Height, 0);
    if (map.Width <= 0 || map.Height <= 0) return out;
    const FloatGrid means = IntegralImage::FromGray(map).WindowMeans(r);
    const auto probes = Probes(r);
    for (int32_t y = 0; y < map.Height; ++y)
        for (int32_t x = 0; x < map.Width; ++x) {
            const float m = means.At(x, y);
            const float half = m / 2;
            float best = m;
            for (const auto& axis : probes) {
                float sum = m;
                int32_t count = 1;
                for (const auto& p : axis) {
                    const float q = means.At(Clamp(x + p.X, map.Width), Clamp(y + p.Y, map.Height));
                    if (q > half) {
                        sum += q;
                        ++count;
                    }
                }
                best = std::max(best, sum / static_cast<float>(count));
            }
            out.Pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(map.Width)] =
                static_cast<uint8_t>(std::clamp(best, 0.0f, 255.0f));
        }
    return out;
}

void TileDirectionStatistics::MaskLowEdgeDensity(int32_t r) {
    const GrayImage gray = MinMaxFilter::StretchFloatToGray(edges_, 1024, 0.03f);
    const GrayImage smooth = ImageOps::BoxMean(SmoothAlongBestAxis(gray, r), r);
    edgeMask_ = Binarizer::BinarizeLocalMean(smooth, 3);
    // The local mean compares a tile with its surroundings only: on a textured
    // surface (cardboard, wood) nearly every tile is dense in edges, and the
    // symbol with its flat quiet zones falls below the mean. There a tile most
    // of whose pixels are edges has enough edges whatever its surroundings.
    const size_t gw = static_cast<size_t>(edges_.Width);
    std::vector<uint8_t> dense(edgeMask_.Pixels.size(), 0);
    size_t denseCount = 0;
    for (int32_t y = 0; y < edges_.Height; ++y)
        for (int32_t x = 0; x < edges_.Width; ++x) {
            // Tiles in the last column and row may be cut off, so the bound follows the pixels
            // they really hold: width 23 with tiles of 5 leaves 3 in the fifth. A full 5 x 5 tile
            // is dense from a total of 3187.5.
            const int64_t across = std::min<int64_t>(tile_, int64_t{width_} - int64_t{x} * tile_);
            const int64_t down = std::min<int64_t>(tile_, int64_t{height_} - int64_t{y} * tile_);
            if (across > 0 && down > 0 &&
                static_cast<double>(edges_.At(x, y)) >= kDenseEdgeShare * 255.0 * static_cast<double>(across * down)) {
                dense[static_cast<size_t>(x) + static_cast<size_t>(y) * gw] = 1;
                ++denseCount;
            }
        }
    // The share is taken over the whole grid, so 1000 tiles need 850 dense ones. This step only
    // adds tiles to the mask.
    if (static_cast<double>(denseCount) >= kTexturedShare * static_cast<double>(dense.size()))
        for (size_t i = 0; i < dense.size(); ++i)
            if (dense[i]) edgeMask_.Pixels[i] = 255;
    // Cleared totals keep the excluded tiles from leaking into their neighbours' window means in
    // BuildCellMaps.
    for (int32_t y = 0; y < edges_.Height; ++y)
        for (int32_t x = 0; x < edges_.Width; ++x)
            if (edgeMask_.Pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(edges_.Width)] == 0)
                for (auto& grid : directions_) grid.At(x, y) = 0;
    // Releases the edge totals but keeps the grid width, which BuildCellMaps still reads. The
    // height is 0 from here on and has to be taken from directions_.
    edges_ = FloatGrid(edges_.Width, 0);
}

// Values 5, 9, 6, 5 become 0, 4, 1, 0 with minimum 5 and result 4. The result equals one of the
// remaining values exactly, which lets callers find the dominant direction with ==.
float TileDirectionStatistics::SubtractMinimum(std::array<float, 4>& v, float& minimum) {
    minimum = std::min(std::min(v[0], v[1]), std::min(v[2], v[3]));
    float largest = 0;
    for (auto& value : v) {
        value -= minimum;
        largest = std::max(largest, value);
    }
    return largest;
}

// Bars lying between two of the four directions split their total, so a neighbour of at least a
// third is added: 10 with 4 gives 14, 10 with 3 stays 10.
float TileDirectionStatistics::Strength(const std::array<float, 4>& v, int32_t dominant) {
    const float s = std::max(v[(dominant + 1) & 3], v[(dominant + 3) & 3]);
    const float d = v[dominant & 3];
    return d <= 3 * s ? d + s : d;
}

CellDirectionMaps TileDirectionStatistics::BuildCellMaps(int32_t r) const {
    const int32_t gw = edges_.Width, gh = directions_[0].Height;
    CellDirectionMaps maps;
    for (auto& grid : maps.Directions) grid = FloatGrid(gw, gh);
    maps.Strength = FloatGrid(gw, gh);
    maps.Base = FloatGrid(gw, gh);
    maps.Mask = GrayImage(gw, gh, 0);
    if (gw <= 0 || gh <= 0) return maps;
    // Window means of each direction, every cell once.
    std::array<FloatGrid, 4> grids{FloatGrid(0, 0), FloatGrid(0, 0), FloatGrid(0, 0), FloatGrid(0, 0)};
    for (int k = 0; k < 4; ++k) grids[k] = IntegralImage::FromFloat(directions_[k]).WindowMeans(r);
    auto means = [&](int32_t x, int32_t y) {
        std::array<float, 4> q{};
        for (int k = 0; k < 4; ++k) q[k] = grids[k].At(x, y);
        return q;
    };
    const auto probes = Probes(r);
    for (int32_t y = 0; y < gh; ++y)
        for (int32_t x = 0; x < gw; ++x) {
            // Excluded cells keep 0 in every map.
            if (edgeMask_.Pixels.empty() ||
                edgeMask_.Pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(gw)] != 255)
                continue;
            const std::array<float, 4> q = means(x, y);
            const float total = q[0] + q[1] + q[2] + q[3];
            std::array<float, 4> best{};
            float bestDominance = 0, bestMinimum = 0;
            for (const auto& axis : probes) {
                std::array<float, 4> v = q;
                int32_t count = 1;
                for (const auto& p : axis) {
                    const auto pq = means(Clamp(x + p.X, gw), Clamp(y + p.Y, gh));
                    // Only probes with nearly as much total as the centre join: a centre of 100
                    // takes probes from 90 up. This keeps cells at a patch's border from being
                    // diluted by weaker surroundings.
                    if (pq[0] + pq[1] + pq[2] + pq[3] >= 0.9f * total) {
                        for (int k = 0; k < 4; ++k) v[k] += pq[k];
                        ++count;
                    }
                }
                // Dividing by the number of joined cells keeps axes with one, two or three of them
                // comparable.
                for (auto& value : v) value /= static_cast<float>(count);
                float minimum = 0;
                const float dominance = SubtractMinimum(v, minimum);
                // The strict comparison lets the first axis win a tie. If no axis shows any
                // dominance, best and bestMinimum stay 0 and so does the strength below.
                if (dominance > bestDominance) {
                    bestDominance = dominance;
                    best = v;
                    bestMinimum = minimum;
                }
            }
            int32_t dominant = 0;
            for (int k = 0; k < 4; ++k)
                if (best[k] == bestDominance) {
                    dominant = k;
                    break;
                }
            for (int k = 0; k < 4; ++k) maps.Directions[k].At(x, y) = best[k];
            maps.Strength.At(x, y) = bestDominance > 0 ? Strength(best, dominant) : 0;
            maps.Base.At(x, y) = bestMinimum;
        }
    return maps;
}

float TileDirectionStatistics::GlobalDominance(const CellDirectionMaps& maps) {
    std::array<double, 4> totals{};
    for (int k = 0; k < 4; ++k)
        for (float v : maps.Directions[k].Cells) totals[k] += v;
    const double largest = *std::max_element(totals.begin(), totals.end());
    const double sum = totals[0] + totals[1] + totals[2] + totals[3];
    // The 1 keeps the divisor above zero when the totals are all 0 or lie in one direction. Totals
    // of 600, 50, 30 and 19 give 600 / (99 + 1) = 6.
    return static_cast<float>(largest / (sum - largest + 1));
}

void TileDirectionStatistics::BuildCandidateMask(CellDirectionMaps& maps) {
    const int64_t tiles = static_cast<int64_t>(maps.Strength.Width) * maps.Strength.Height;
    // In a smaller grid with one clearly prevailing direction every tile stays open, even those of
    // strength 0; the ratio tests in CanJoin then decide which tiles belong together.
    if (tiles < 40000 && GlobalDominance(maps) > 5) {
        maps.Mask = GrayImage(maps.Strength.Width, maps.Strength.Height, 0);
        return;
    }
    GrayImage mask = Binarizer::BinarizeOtsu(ImageOps::BoxMean(MinMaxFilter::StretchFloatToGray(maps.Strength, 1024, 0.15f), 2));
    // The threshold leaves strong tiles at 255, but the grouping looks for 0, so the mask is
    // inverted.
    for (auto& p : mask.Pixels) p = static_cast<uint8_t>(255 - p);
    maps.Mask = std::move(mask);
}

}  // namespace zelkar::recognition
