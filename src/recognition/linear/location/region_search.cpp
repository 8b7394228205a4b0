/*
 * Finds rectangles of a gray picture that look like parallel bars. The LinearRegionSearch
 * constructor runs its whole search at once: tile totals are masked, smoothed into cell maps,
 * grown into groups, filtered and merged into candidates_. BlockComponentSearch::Find starts from
 * the same kind of tile totals but replaces the edge mask and the group growing with a local
 * threshold and a flood fill. The widening functions keep no state and work on finished
 * candidates, whose rectangles are in pixels of the full picture.
 */
#include "recognition/linear/location/region_search.hpp"

#include <algorithm>

#include "recognition/core/binarizer.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/core/integral_image.hpp"
#include "recognition/core/min_max_filter.hpp"
#include "recognition/core/point_bounds.hpp"
#include "recognition/linear/location/line_sampling_tools.hpp"
#include "recognition/linear/location/tile_direction_statistics.hpp"

namespace zelkar::recognition {

int32_t LinearRegionSearch::ScaleFor(const GrayImage& picture) {
    return std::min(picture.Width, picture.Height) <= 100 ? 1 : 2;
}

// Rounds up as the search does, so part tiles at the right and bottom count in full: 101 x 101
// gives scale 2, a 51 x 51 subsample, 11 x 11 tiles of side 10 and an area of 12100. The scale
// rule and kTile must stay in step with the constructor, or the answer no longer matches what
// TileGroupMeasures::Accept can pass.
bool LinearRegionSearch::CanHoldCandidate(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return false;
    const int64_t scale = std::min(width, height) <= 100 ? 1 : 2;
    const int64_t w = (width + scale - 1) / scale, h = (height + scale - 1) / scale;
    const int64_t tiles = ((w + kTile - 1) / kTile) * ((h + kTile - 1) / kTile);
    const int64_t side = kTile * scale;
    return static_cast<double>(tiles * side * side) >= TileGroupMeasures::kMinimumArea;
}

std::optional<LinearCandidateRegion> LinearRegionSearch::WidenedAcrossBars(const LinearCandidateRegion& candidate,
                                                                          const GrayImage& picture) {
    const int32_t width = picture.Width, height = picture.Height;
    // The pixel reads in dark are unchecked, so a buffer shorter than width x height has to be
    // turned away here.
    if (candidate.weak || width <= 0 || height <= 0 ||
        picture.Pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
        return std::nullopt;
    const int32_t axis = LineSamplingTools::AxisOf(candidate.angle, 0.2617994);
    if (axis == 0) return std::nullopt;
    // One search tile in picture pixels, 5 or 10. In a picture 400 high searched at scale 2,
    // upright bars must start no lower than row 10 and reach at least row 390.
    const int64_t end = int64_t{kTile} * ScaleFor(picture);
    const int64_t x0 = candidate.x, y0 = candidate.y;
    const int64_t x1 = x0 + candidate.width, y1 = y0 + candidate.height;
    const bool rows = axis == 1;  // upright bars, read along rows
    if (rows ? (y0 > end || y1 < height - end) : (x0 > end || x1 < width - end)) return std::nullopt;
    // The candidate's extent along the bars, clipped to the picture.
    const int32_t from = static_cast<int32_t>(std::clamp<int64_t>(rows ? y0 : x0, 0, rows ? height : width));
    const int32_t to = static_cast<int32_t>(std::clamp<int64_t>(rows ? y1 : x1, 0, rows ? height : width));
    // Tests one line along the bars; a single pixel of 128 or more ends the scan. An empty extent
    // counts as not dark, so it trims nothing.
    auto dark = [&](int32_t across) {
        for (int32_t along = from; along < to; ++along) {
            const int32_t x = rows ? across : along, y = rows ? along : across;
            if (picture.Pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width)] >= 128)
                return false;
        }
        return from < to;
    };
    const int32_t extent = rows ? width : height;
    // The kept range is half open, [first, last). Trimming stops at the first line from each side
    // that is not dark, so dark bars further in stay. A picture that is dark throughout leaves an
    // empty range and no result.
    int32_t first = 0, last = extent;
    while (first < last && dark(first)) ++first;
    while (last > first && dark(last - 1)) --last;
    if (first >= last) return std::nullopt;
    LinearCandidateRegion widened = candidate;
    if (rows) {
        widened.x = first;
        widened.width = last - first;
    } else {
        widened.y = first;
        widened.height = last - first;
    }
    const int64_t before = (std::min<int64_t>(x1, width) - std::max<int64_t>(x0, 0)) *
                           (std::min<int64_t>(y1, height) - std::max<int64_t>(y0, 0));
    const int64_t after = int64_t{widened.width} * widened.height;
    // Integer form of "at least a quarter larger": a clipped area of 1000 needs a widened area of
    // 1250 or more.
    if (after * 4 < before * 5) return std::nullopt;
    return widened;
}

std::vector<LinearCandidateRegion> LinearRegionSearch::TightPictureCandidates(
    const std::vector<LinearCandidateRegion>& candidates, const GrayImage& picture) {
    std::vector<LinearCandidateRegion> widened;
    size_t widening = 0;
    for (const auto& candidate : candidates) {
        const auto wide = WidenedAcrossBars(candidate, picture);
        if (!wide) continue;
        // Counted before duplicates are dropped: two candidates widening to the same rectangle use
        // up both places, and a third empties the whole result.
        if (++widening > kTightCandidates) return {};
        const bool known = std::any_of(widened.begin(), widened.end(), [&](const LinearCandidateRegion& c) {
            return c.x == wide->x && c.y == wide->y && c.width == wide->width && c.height == wide->height;
        });
        if (!known) widened.push_back(*wide);
    }
    return widened;
}

LinearRegionSearch::LinearRegionSearch(const GrayImage& picture) {
    if (picture.Width <= 0 || picture.Height <= 0) return;
    const int32_t scale = ScaleFor(picture);
    // The search runs over the picture's subsample by scale, read in place.
    TileDirectionStatistics stats;
    stats.Accumulate(picture, kTile, kEdgeThreshold, scale);
    // Must run between Accumulate and BuildCellMaps: it needs the edge totals of the one and sets
    // the mask without which the other skips every cell.
    stats.MaskLowEdgeDensity(kRadius);
    CellDirectionMaps maps = stats.BuildCellMaps(kRadius);
    TileDirectionStatistics::BuildCandidateMask(maps);
    // Sampled at the tile side in picture pixels, so a tile's grid coordinates address its pixel
    // here directly; DarkFraction relies on this.
    const GrayImage reduced = ImageOps::Subsample(picture, kTile * scale);
    std::vector<TileGroup> groups;
    TileGroupGrower::FindGroups(maps, reduced, kTile * scale, scale, picture.Width, picture.Height, groups);
    // Filter measures each group against the best one, so it needs the complete list and cannot
    // run while groups are still being found.
    groups = TileGroupMeasures::Filter(std::move(groups));
    CandidateMerger::Finish(groups, candidates_, picture.Width, picture.Height);
}

std::vector<LinearCandidateRegion> BlockComponentSearch::Find(const GrayImage& picture, int32_t reduction,
                                                              int32_t tile, int32_t window) {
    std::vector<LinearCandidateRegion> out;
    if (picture.Width <= 0 || picture.Height <= 0 || reduction <= 0 || tile <= 0) return out;
    TileDirectionStatistics stats;
    stats.Accumulate(picture, tile, 10, reduction);
    const auto& dirs = stats.Directions();
    const int32_t gw = dirs[0].Width, gh = dirs[0].Height;
    std::array<FloatGrid, 4> means{FloatGrid(0, 0), FloatGrid(0, 0), FloatGrid(0, 0), FloatGrid(0, 0)};
    for (int k = 0; k < 4; ++k) means[k] = IntegralImage::FromFloat(dirs[k]).WindowMeans(window);
    FloatGrid dominance(gw, gh);
    for (int32_t y = 0; y < gh; ++y)
        for (int32_t x = 0; x < gw; ++x) {
            std::array<float, 4> q{};
            for (int k = 0; k < 4; ++k) q[k] = means[k].At(x, y);
            // The dominance is the largest mean less the smallest: means of 2, 9, 3 and 2 give 7.
            float minimum = 0;
            dominance.At(x, y) = TileDirectionStatistics::SubtractMinimum(q, minimum);
        }
    GrayImage map = ImageOps::FloatToGray(MinMaxFilter::NormalizeFloat(dominance));
    // After the inversion a high dominance is a low value, and the fill below collects the tiles
    // that the threshold marks 0.
    for (auto& p : map.Pixels) p = static_cast<uint8_t>(255 - p);
    GrayImage marks = Binarizer::BinarizeLocalMean(ImageOps::BoxMean(map, window), 5);
    const size_t w = static_cast<size_t>(gw);
    for (int32_t y = 0; y < gh; ++y)
        for (int32_t x = 0; x < gw; ++x) {
            if (marks.Pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * w] != 0) continue;
            // The list is both the component and the queue of the fill over eight neighbours. A
            // tile is set to 255 when it is queued, so it enters one component once.
            std::vector<Point> tiles{{x, y}};
            marks.Pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * w] = 255;
            for (size_t i = 0; i < tiles.size(); ++i) {
                // Copied, not referenced: push_back below may move the list's storage.
                const Point p = tiles[i];
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int32_t nx = p.X + dx, ny = p.Y + dy;
                        if (nx < 0 || ny < 0 || nx >= gw || ny >= gh) continue;
                        uint8_t& m = marks.Pixels[static_cast<size_t>(nx) + static_cast<size_t>(ny) * w];
                        if (m != 0) continue;
                        m = 255;
                        tiles.push_back({nx, ny});
                    }
            }
            const PointBounds bounds(tiles);
            const Rectangle tb = bounds.GetRectangle();
            // The angle comes from the unsmoothed totals of the component's own tiles; the window
            // means served only to find the component.
            std::array<float, 4> totals{};
            for (const Point& t : tiles)
                for (int k = 0; k < 4; ++k) totals[k] += dirs[k].At(t.X, t.Y);
            float minimum = 0;
            const float dom = TileDirectionStatistics::SubtractMinimum(totals, minimum);
            int32_t dominant = 0;
            // The exact comparison is sound because dom is one of the totals, unchanged. With four
            // equal totals all remainders are 0, direction 0 is taken and the angle is 0.
            for (int k = 0; k < 4; ++k)
                if (totals[k] == dom) {
                    dominant = k;
                    break;
                }
            const Orientation o = OrientationOf(totals, dominant);
            // Picture pixels per tile side: with reduction 2 and tile 8, tile 3 starts at pixel
            // 48. The last tile of a row or column may reach past the picture, hence the clipping.
            const int64_t f = static_cast<int64_t>(reduction) * tile;
            const Rectangle rect = ImageOps::ClipRectangle(
                {static_cast<int32_t>(tb.X * f), static_cast<int32_t>(tb.Y * f), static_cast<int32_t>(tb.Width * f),
                 static_cast<int32_t>(tb.Height * f)},
                picture.Width, picture.Height);
            out.push_back({o.Angle, reduction, false, rect.X, rect.Y, rect.Width, rect.Height});
        }
    return out;
}

}  // namespace zelkar::recognition
