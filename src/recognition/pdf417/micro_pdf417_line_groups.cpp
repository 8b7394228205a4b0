#include "recognition/pdf417/micro_pdf417_line_groups.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "recognition/pdf417/pdf417_tally.hpp"

namespace zelkar::recognition {

using MicroPdf417LineReader::Wrap52;

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

// Rows of one symbol start on its left edge, close to each other: the rows
// are grouped by their starts and each group of three or more decoded. The
// groups are lists of indices into `all` (a textured picture gives many rows:
// each group is copied out only while it is decoded).
std::vector<std::vector<size_t>> MicroPdf417LineGroups::GroupRows(const std::vector<MicroPdf417LineRow>& all) {
    // Union of rows whose starts lie within twelve module widths, found through
    // a grid of cells as wide as the largest reach: the rows sorted by cell,
    // each cell's rows looked up by binary search.
    float reachMax = 1;
    for (const auto& r : all) reachMax = std::max(reachMax, 12.0f * r.ModuleWidth);
    using Cell = std::pair<int64_t, int64_t>;
    const auto cellOf = [&](const PointF& p) {
        return Cell{static_cast<int64_t>(std::floor(p.X / reachMax)), static_cast<int64_t>(std::floor(p.Y / reachMax))};
    };
    std::vector<std::pair<Cell, size_t>> cells(all.size());
    for (size_t k = 0; k < all.size(); ++k) cells[k] = {cellOf(all[k].Start), k};
    std::sort(cells.begin(), cells.end());
    std::vector<size_t> parent(all.size());
    for (size_t k = 0; k < parent.size(); ++k) parent[k] = k;
    const auto find = [&](size_t k) {
        while (parent[k] != k) k = parent[k] = parent[parent[k]];
        return k;
    };
    // The starts and module widths side by side: the pairs read them again
    // and again (the rows of one symbol crowd a few cells). A pair already
    // joined is passed by: the groups are the same.
    struct Place {
        float x, y, width;
    };
    std::vector<Place> places(all.size());
    for (size_t k = 0; k < all.size(); ++k) places[k] = {all[k].Start.X, all[k].Start.Y, all[k].ModuleWidth};
    for (size_t k = 0; k < all.size(); ++k) {
        const auto [x, y] = cellOf(all[k].Start);
        const Place here = places[k];
        size_t root = find(k);
        for (int64_t ox = -1; ox <= 1; ++ox)
            for (int64_t oy = -1; oy <= 1; ++oy) {
                const Cell cell{x + ox, y + oy};
                auto it = std::lower_bound(cells.begin(), cells.end(), std::pair<Cell, size_t>{cell, 0});
                for (; it != cells.end() && it->first == cell; ++it) {
                    const size_t m = it->second;
                    if (m >= k) break;  // a cell's rows are in index order
                    const size_t other = find(m);
                    if (other == root) continue;
                    const Place& there = places[m];
                    const float reach = 12.0f * std::max(there.width, here.width);
                    const float ddx = there.x - here.x, ddy = there.y - here.y;
                    if (ddx * ddx + ddy * ddy <= reach * reach) {
                        parent[root] = other;
                        root = other;
                    }
                }
            }
    }
    // Groups in the order of their first rows, rows in index order.
    std::vector<int64_t> groupOf(all.size(), -1);
    std::vector<std::vector<size_t>> groups;
    for (size_t k = 0; k < all.size(); ++k) {
        int64_t& g = groupOf[find(k)];
        if (g < 0) {
            g = static_cast<int64_t>(groups.size());
            groups.emplace_back();
        }
        groups[static_cast<size_t>(g)].push_back(k);
    }
    std::erase_if(groups, [](const std::vector<size_t>& g) { return g.size() < 3; });
    return groups;
}

std::vector<MicroPdf417LineRow> MicroPdf417LineGroups::RowsOf(const std::vector<MicroPdf417LineRow>& all, const std::vector<size_t>& group) {
    std::vector<MicroPdf417LineRow> rows;
    rows.reserve(group.size());
    for (size_t k : group) rows.push_back(all[k]);
    return rows;
}


// Whether a result repeats one already found: the same text over an
// overlapping box (two groups of lines of one symbol).
bool MicroPdf417LineGroups::Repeats(const ResultLog& found, const DecodedResult& result) {
    const Rectangle a = result.GetBoundingBox();
    for (const auto& other : found) {
        if (other->Text != result.Text) continue;
        const Rectangle b = other->GetBoundingBox();
        if (a.X <= b.X + b.Width && b.X <= a.X + a.Width && a.Y <= b.Y + b.Height && b.Y <= a.Y + a.Height) return true;
    }
    return false;
}

// The direction in which a group that did not decode is worth reading again
// at fine angles, or none. Whole rows that agree on the layout and the right
// row address offset, from two or more row addresses, two or more of them
// read in one direction; and those rows lie within one symbol (a textured
// picture chains rows over its whole area into one group).
std::optional<int32_t> MicroPdf417LineGroups::RefinementDirection(const std::vector<MicroPdf417LineRow>& group) {
    using MicroPdf417LineReader::ColumnsOf;
    const auto layoutOf = [](const MicroPdf417LineRow& r) {
        return 100 * ColumnsOf(r) + Wrap52(r.RightAddress - r.RowAddress + 1);
    };
    const auto directionOf = [](const MicroPdf417LineRow& r) { return static_cast<int32_t>(std::lround(r.Angle)) % 360; };
    Pdf417Tally layouts;
    for (const auto& r : group)
        if (ColumnsOf(r) > 0) layouts.Count(layoutOf(r));
    const int32_t layout = layouts.Winner(-1);
    Pdf417Tally directions;
    std::array<bool, 53> addresses{};
    for (const auto& r : group)
        if (ColumnsOf(r) > 0 && layoutOf(r) == layout) {
            directions.Count(directionOf(r));
            addresses[static_cast<size_t>(r.RowAddress)] = true;
        }
    const int32_t degrees = directions.Winner(-1);
    int32_t agreeing = 0;
    for (const auto& r : group)
        if (ColumnsOf(r) > 0 && directionOf(r) == degrees) ++agreeing;
    if (degrees < 0 || agreeing < 2 || std::count(addresses.begin(), addresses.end(), true) < 2) return std::nullopt;
    // The rows of the layout read in that direction: two or more, spanning
    // no more than a symbol does (99 modules wide, up to 44 rows of a few
    // modules high), in their median module width.
    float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
    std::vector<float> widths;
    for (const auto& r : group) {
        if (ColumnsOf(r) < 1 || layoutOf(r) != layout || directionOf(r) != degrees) continue;
        for (const PointF& q : {r.Start, r.End}) {
            left = std::min(left, q.X);
            top = std::min(top, q.Y);
            right = std::max(right, q.X);
            bottom = std::max(bottom, q.Y);
        }
        widths.push_back(r.ModuleWidth);
    }
    if (widths.size() < 2) return std::nullopt;
    std::nth_element(widths.begin(), widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2), widths.end());
    constexpr float kSymbolReach = 300;  // module widths
    if (std::max(right - left, bottom - top) > kSymbolReach * widths[widths.size() / 2]) return std::nullopt;
    return degrees;
}

// Up to three directions (degrees, 0-180) in which the gray edges of the
// picture are strongest: across the bars of a symbol, along its rows. Each
// block of pixels gives the direction of its structure tensor, weighted by
// how much one direction dominates (a pixel staircase averages out).
std::vector<double> MicroPdf417LineGroups::EdgeDirections(const GrayImage& image) {
    std::array<double, 180> histogram{};
    const int64_t area = int64_t{image.Width} * image.Height;
    const auto step = static_cast<int32_t>(std::max<int64_t>(1, static_cast<int64_t>(std::sqrt(area / 150000.0))));
    const int32_t block = 8 * step;
    const uint8_t* p = image.Pixels.data();
    const auto w = static_cast<size_t>(image.Width);
    // Whole-number sums of each block of a row of blocks, exact in doubles
    // too (a block's are far below 2^53). With unit steps each pixel column
    // sums its 8 rows first (at most 8 * 255^2: 32 bits), a loop that
    // vectorises, then the blocks sum their columns.
    struct Sums {
        int64_t xx = 0, yy = 0, xy = 0;
    };
    std::vector<Sums> blocks;
    std::vector<int32_t> cxx(w), cyy(w), cxy(w);
    for (int32_t by = 1; by + 1 < image.Height; by += block) {
        blocks.clear();
        for (int32_t bx = 1; bx + 1 < image.Width; bx += block) blocks.emplace_back();
        if (step == 1) {
            std::fill(cxx.begin(), cxx.end(), 0);
            std::fill(cyy.begin(), cyy.end(), 0);
            std::fill(cxy.begin(), cxy.end(), 0);
            for (int32_t y = by; y < by + block && y + 1 < image.Height; ++y) {
                const uint8_t* row = p + static_cast<size_t>(y) * w;
                const uint8_t *above = row - w, *below = row + w;
                for (size_t x = 1; x + 1 < w; ++x) {
                    const int32_t gx = int32_t{row[x + 1]} - row[x - 1], gy = int32_t{below[x]} - above[x];
                    cxx[x] += gx * gx;
                    cyy[x] += gy * gy;
                    cxy[x] += gx * gy;
                }
            }
            size_t k = 0;
            for (int32_t bx = 1; bx + 1 < image.Width; bx += block, ++k) {
                const int32_t end = std::min(bx + block, image.Width - 1);
                for (auto x = static_cast<size_t>(bx); x < static_cast<size_t>(end); ++x) {
                    blocks[k].xx += cxx[x];
                    blocks[k].yy += cyy[x];
                    blocks[k].xy += cxy[x];
                }
            }
        } else {
            for (int32_t y = by; y < by + block && y + 1 < image.Height; y += step) {
                const uint8_t* row = p + static_cast<size_t>(y) * w;
                const uint8_t *above = row - w, *below = row + w;
                size_t k = 0;
                for (int32_t bx = 1; bx + 1 < image.Width; bx += block, ++k) {
                    const int32_t end = std::min(bx + block, image.Width - 1);
                    for (int32_t x = bx; x < end; x += step) {
                        const int32_t gx = int32_t{row[x + 1]} - row[x - 1], gy = int32_t{below[x]} - above[x];
                        blocks[k].xx += gx * gx;
                        blocks[k].yy += gy * gy;
                        blocks[k].xy += gx * gy;
                    }
                }
            }
        }
        for (const Sums& sums : blocks) {
            const auto jxx = static_cast<double>(sums.xx), jyy = static_cast<double>(sums.yy);
            const auto jxy = static_cast<double>(sums.xy);
            const double coherent = std::sqrt((jxx - jyy) * (jxx - jyy) + 4 * jxy * jxy);
            if (coherent <= 0) continue;
            double degrees = 0.5 * std::atan2(2 * jxy, jxx - jyy) * 180.0 / kPi;
            if (degrees < 0) degrees += 180;
            histogram[static_cast<size_t>(degrees) % 180] += std::sqrt(coherent);
        }
    }
    return MicroPdf417LineGroups::DirectionPeaks(histogram);
}

std::vector<double> MicroPdf417LineGroups::DirectionPeaks(const std::array<double, 180>& histogram) {
    std::array<double, 180> smooth{};
    for (size_t k = 0; k < 180; ++k)
        for (int32_t d = -2; d <= 2; ++d) smooth[k] += histogram[(k + 180 + static_cast<size_t>(d + 180)) % 180];
    const double top = *std::max_element(smooth.begin(), smooth.end());
    std::vector<double> peaks;
    if (top <= 0) return peaks;
    std::vector<size_t> order(180);
    for (size_t k = 0; k < 180; ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return smooth[a] > smooth[b]; });
    for (size_t k : order) {
        if (peaks.size() == 3 || smooth[k] < 0.3 * top) break;
        const bool apart = std::all_of(peaks.begin(), peaks.end(), [&](double q) {
            const double d = std::abs(q - static_cast<double>(k));
            return std::min(d, 180 - d) >= 10;
        });
        if (apart) peaks.push_back(static_cast<double>(k) + 0.5);
    }
    return peaks;
}

}  // namespace zelkar::recognition
