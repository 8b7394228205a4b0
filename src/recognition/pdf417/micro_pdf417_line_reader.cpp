#include "recognition/pdf417/micro_pdf417_line_reader.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <optional>
#include <utility>

#include "recognition/core/dark_changes.hpp"
#include "recognition/core/scan_threshold.hpp"
#include "recognition/pdf417/micro_pdf417_line_gate.hpp"
#include "recognition/pdf417/pdf417_tally.hpp"

namespace zelkar::recognition {

using MicroPdf417LineReader::Wrap52;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A box of the image in which lines are scanned.
struct ScanBox {
    double left, top, right, bottom;
};

// Reads the lines at one angle through the box, spaced by `spacing` pixels,
// in both directions, and appends the rows found; lines that meet no edge
// along their direction are passed by.
void ScanAngle(const GrayImage& image, const MicroPdf417LineGate& gate, double degrees, const ScanBox& box,
               double spacing, MicroPdf417LineMatches& matches, std::vector<MicroPdf417LineRow>& rows) {
    const double a = degrees * kPi / 180.0;
    const double dx = std::cos(a), dy = std::sin(a);
    const double cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    const double half = std::hypot(box.right - box.left, box.bottom - box.top) / 2 + 1;
    std::vector<uint8_t> values;
    std::vector<int32_t> forward, backward;
    std::vector<uint32_t> firstPixel, lastPixel;
    std::vector<int32_t> offsets;
    // Level counts of a line (zero between lines) and their sums.
    std::array<std::array<uint32_t, 256>, 4> levels{};
    std::array<int64_t, 256> histogram;
    // The box inside the image, in which every sampled point lies.
    const double left = std::max(box.left, 0.0), top = std::max(box.top, 0.0);
    const double right = std::min<double>(box.right, image.Width), bottom = std::min<double>(box.bottom, image.Height);
    const uint8_t* pixels = image.Pixels.data();
    const auto stride = static_cast<int32_t>(image.Width);
    const bool offsets32 = int64_t{image.Width} * image.Height <= INT32_MAX;
    for (double o = -half; o <= half; o += spacing) {
        // The stretch of the line inside the box.
        const double x0 = cx - o * dy, y0 = cy + o * dx;
        double t0 = -half, t1 = half;
        const auto clip = [&](double origin, double step, double lo, double hi) {
            if (std::abs(step) < 1e-12) {
                if (origin < lo || origin >= hi) t1 = t0 - 1;
                return;
            }
            double a = (lo - origin) / step, b = (hi - origin) / step;
            if (a > b) std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
        };
        clip(x0, dx, left, right);
        clip(y0, dy, top, bottom);
        const double tBegin = std::ceil(t0);
        if (!(t1 >= tBegin)) continue;
        if (!gate.Crosses(x0, y0, dx, dy, tBegin, t1)) continue;
        // x and y are monotone in t (rounding included), so the points inside
        // the box are one stretch of whole t, found from both ends; a point is
        // found again from its t.
        const auto inside = [&](double t) {
            const double x = x0 + t * dx, y = y0 + t * dy;
            return !(x < left || y < top || x >= right || y >= bottom);
        };
        double tFirst = tBegin, tLast = std::floor(t1);
        while (tFirst <= tLast && !inside(tFirst)) tFirst += 1.0;
        while (tLast >= tFirst && !inside(tLast)) tLast -= 1.0;
        const size_t count = tLast >= tFirst ? static_cast<size_t>(tLast - tFirst) + 1 : 0;
        if (count < 30) continue;
        values.resize(count);
        int32_t threshold = 0;
        // Every point lies in the image, below 2^31: the 32-bit truncation
        // is the one of any wider type, and the offsets are worked out apart
        // from the reads, which vectorises them. The reads count the levels
        // on the way, into four histograms of every fourth value (a run of
        // equal values does not wait on its own count), cleared again over
        // the levels met: the counts of OtsuThresholdOfValues, so its level.
        if (offsets32) {
            offsets.resize(count);
            for (size_t k = 0; k < count; ++k) {
                const double t = tFirst + static_cast<double>(static_cast<int32_t>(k));
                offsets[k] = static_cast<int32_t>(x0 + t * dx) + static_cast<int32_t>(y0 + t * dy) * stride;
            }
            size_t k = 0;
            for (; k + 4 <= count; k += 4) {
                const uint8_t v0 = pixels[static_cast<uint32_t>(offsets[k])];
                const uint8_t v1 = pixels[static_cast<uint32_t>(offsets[k + 1])];
                const uint8_t v2 = pixels[static_cast<uint32_t>(offsets[k + 2])];
                const uint8_t v3 = pixels[static_cast<uint32_t>(offsets[k + 3])];
                values[k] = v0;
                values[k + 1] = v1;
                values[k + 2] = v2;
                values[k + 3] = v3;
                ++levels[0][v0];
                ++levels[1][v1];
                ++levels[2][v2];
                ++levels[3][v3];
            }
            for (; k < count; ++k) ++levels[0][values[k] = pixels[static_cast<uint32_t>(offsets[k])]];
            uint8_t lowest = 255, highest = 0;
            for (const uint8_t v : values) {
                lowest = std::min(lowest, v);
                highest = std::max(highest, v);
            }
            for (int32_t i = lowest; i <= highest; ++i) {
                const auto at = static_cast<size_t>(i);
                histogram[at] = int64_t{levels[0][at]} + levels[1][at] + levels[2][at] + levels[3][at];
                levels[0][at] = levels[1][at] = levels[2][at] = levels[3][at] = 0;
            }
            threshold = OtsuThresholdOfHistogram(histogram, static_cast<int64_t>(count), lowest, highest);
        } else {
            for (size_t k = 0; k < count; ++k) {
                const double t = tFirst + static_cast<double>(k);
                values[k] = pixels[static_cast<size_t>(x0 + t * dx) +
                                   static_cast<size_t>(y0 + t * dy) * static_cast<size_t>(stride)];
            }
            threshold = OtsuThresholdOfValues(values);
        }
        // The runs of the line, once: the other direction holds the same
        // runs reversed, each starting at the last pixel of its forward run.
        // The colour changes are found sixteen pixels at a time (dark below
        // the threshold: at most threshold - 1, which lies in 1..255).
        firstPixel.resize(count + 1);
        firstPixel[0] = 0;
        size_t boundaries = 1;
        ForEachDarkChange(values, threshold - 1,
                          [&](size_t k) { firstPixel[boundaries++] = static_cast<uint32_t>(k); });
        firstPixel.resize(boundaries);
        forward.resize(boundaries);
        for (size_t j = 0; j + 1 < boundaries; ++j) forward[j] = static_cast<int32_t>(firstPixel[j + 1] - firstPixel[j]);
        forward[boundaries - 1] = static_cast<int32_t>(count - firstPixel[boundaries - 1]);
        const size_t total = forward.size();
        if (total < 20) continue;
        firstPixel.push_back(static_cast<uint32_t>(count - 1));
        backward.resize(total);
        lastPixel.resize(total + 1);
        for (size_t j = 0; j < total; ++j) {
            backward[j] = forward[total - 1 - j];
            lastPixel[j] = (j == 0 ? static_cast<uint32_t>(count) : firstPixel[total - j]) - 1;
        }
        lastPixel[total] = 0;
        const bool firstDark = values[0] < threshold, lastDark = values[count - 1] < threshold;
        for (int32_t direction = 0; direction < 2; ++direction) {
            const std::span<const int32_t> runs = direction == 0 ? forward : backward;
            const std::span<const uint32_t> starts = direction == 0 ? firstPixel : lastPixel;
            // Bars first.
            const size_t skip = (direction == 0 ? firstDark : lastDark) ? 0 : 1;
            if (runs.size() < skip + 20) continue;
            const MicroPdf417RunPlaces places{starts.subspan(skip), x0, y0, dx, dy, tFirst};
            for (auto& r : MicroPdf417LineReader::ParseRuns(runs.subspan(skip), places, matches)) {
                // A row address pattern and one codeword alone say too little to keep.
                if (!r.Complete && r.CentreAfter < 0 && r.Codewords.size() < 2) continue;
                r.Angle = static_cast<float>(direction == 0 ? degrees : degrees + 180);
                rows.push_back(std::move(r));
            }
        }
    }
}


// Rows of one symbol start on its left edge, close to each other: the rows
// are grouped by their starts and each group of three or more decoded. The
// groups are lists of indices into `all` (a textured picture gives many rows:
// each group is copied out only while it is decoded).
std::vector<std::vector<size_t>> GroupRows(const std::vector<MicroPdf417LineRow>& all) {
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
    for (size_t k = 0; k < all.size(); ++k) {
        const auto [x, y] = cellOf(all[k].Start);
        for (int64_t ox = -1; ox <= 1; ++ox)
            for (int64_t oy = -1; oy <= 1; ++oy) {
                const Cell cell{x + ox, y + oy};
                auto it = std::lower_bound(cells.begin(), cells.end(), std::pair<Cell, size_t>{cell, 0});
                for (; it != cells.end() && it->first == cell; ++it) {
                    const size_t m = it->second;
                    if (m >= k) break;  // a cell's rows are in index order
                    const float reach = 12.0f * std::max(all[m].ModuleWidth, all[k].ModuleWidth);
                    const float ddx = all[m].Start.X - all[k].Start.X, ddy = all[m].Start.Y - all[k].Start.Y;
                    if (ddx * ddx + ddy * ddy <= reach * reach) parent[find(k)] = find(m);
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

std::vector<MicroPdf417LineRow> RowsOf(const std::vector<MicroPdf417LineRow>& all, const std::vector<size_t>& group) {
    std::vector<MicroPdf417LineRow> rows;
    rows.reserve(group.size());
    for (size_t k : group) rows.push_back(all[k]);
    return rows;
}


// Whether a result repeats one already found: the same text over an
// overlapping box (two groups of lines of one symbol).
bool Repeats(const ResultLog& found, const DecodedResult& result) {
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
std::optional<int32_t> RefinementDirection(const std::vector<MicroPdf417LineRow>& group) {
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
std::vector<double> EdgeDirections(const GrayImage& image) {
    std::array<double, 180> histogram{};
    const int64_t area = int64_t{image.Width} * image.Height;
    const auto step = static_cast<int32_t>(std::max<int64_t>(1, static_cast<int64_t>(std::sqrt(area / 150000.0))));
    const int32_t block = 8 * step;
    const uint8_t* p = image.Pixels.data();
    const auto w = static_cast<size_t>(image.Width);
    for (int32_t by = 1; by + 1 < image.Height; by += block)
        for (int32_t bx = 1; bx + 1 < image.Width; bx += block) {
            // Whole-number sums, exact in doubles too (a block's are far
            // below 2^53): summed in integers, they vectorise.
            int64_t sxx = 0, syy = 0, sxy = 0;
            for (int32_t y = by; y < by + block && y + 1 < image.Height; y += step) {
                const int32_t end = std::min(bx + block, image.Width - 1);
                const uint8_t* row = p + static_cast<size_t>(y) * w;
                const uint8_t *above = row - w, *below = row + w;
                for (int32_t x = bx; x < end; x += step) {
                    const int32_t gx = int32_t{row[x + 1]} - row[x - 1], gy = int32_t{below[x]} - above[x];
                    sxx += gx * gx;
                    syy += gy * gy;
                    sxy += gx * gy;
                }
            }
            const auto jxx = static_cast<double>(sxx), jyy = static_cast<double>(syy), jxy = static_cast<double>(sxy);
            const double coherent = std::sqrt((jxx - jyy) * (jxx - jyy) + 4 * jxy * jxy);
            if (coherent <= 0) continue;
            double degrees = 0.5 * std::atan2(2 * jxy, jxx - jyy) * 180.0 / kPi;
            if (degrees < 0) degrees += 180;
            histogram[static_cast<size_t>(degrees) % 180] += std::sqrt(coherent);
        }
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

}  // namespace

ResultLog MicroPdf417LineReader::Read(const GrayImage& image, const std::atomic<bool>* expired) {
    ResultLog results;
    const auto stopped = [expired] { return expired && expired->load(std::memory_order_relaxed); };
    if (image.Width <= 1 || image.Height <= 1 ||
        image.Pixels.size() < static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height))
        return results;
    const ScanBox picture{0, 0, static_cast<double>(image.Width), static_cast<double>(image.Height)};
    const double spacing = std::max(2.0, std::min(image.Width, image.Height) / 80.0);
    std::vector<MicroPdf417LineRow> all;
    const MicroPdf417LineGate gate(image);
    MicroPdf417LineMatches matches;
    // Lines along the strongest edge directions (rows run across the bars)
    // and every 15 degrees over the whole picture, then fine angles about
    // the best angle of each group that read whole rows, inside its box.
    std::vector<double> angles;
    for (int32_t degrees = 0; degrees < 180; degrees += 15) angles.push_back(degrees);
    for (const double peak : EdgeDirections(image))
        for (const double d : {-3.0, -1.5, 0.0, 1.5, 3.0}) angles.push_back(peak + d);
    for (const double a : angles) {
        if (stopped()) return results;
        ScanAngle(image, gate, a, picture, spacing, matches, all);
    }
    // Each group of rows is decoded; a group that fails but read whole rows
    // is read again at fine angles about its best angle, inside its box.
    for (const auto& indices : GroupRows(all)) {
        if (stopped()) return results;
        const std::vector<MicroPdf417LineRow> group = RowsOf(all, indices);
        if (auto result = DecodeGroup(group)) {
            if (!Repeats(results, *result)) results.push_back(std::move(result));
            continue;
        }
        const std::optional<int32_t> degrees = RefinementDirection(group);
        if (!degrees) continue;
        ScanBox box{1e300, 1e300, -1e300, -1e300};
        for (const auto& r : group) {
            if (ColumnsOf(r) < 1) continue;
            for (const PointF& q : {r.Start, r.End}) {
                box.left = std::min<double>(box.left, q.X);
                box.top = std::min<double>(box.top, q.Y);
                box.right = std::max<double>(box.right, q.X);
                box.bottom = std::max<double>(box.bottom, q.Y);
            }
        }
        const double margin = (box.right - box.left + box.bottom - box.top) / 4 + 8;
        box = {std::max(0.0, box.left - margin), std::max(0.0, box.top - margin),
               std::min<double>(image.Width, box.right + margin), std::min<double>(image.Height, box.bottom + margin)};
        std::vector<MicroPdf417LineRow> refined = group;
        for (const double fine : {-4.5, -3.0, -2.0, -1.0, 1.0, 2.0, 3.0, 4.5})
            ScanAngle(image, gate, (*degrees % 180) + fine, box, 1.5, matches, refined);
        for (const auto& g : GroupRows(refined))
            if (auto result = DecodeGroup(RowsOf(refined, g)); result && !Repeats(results, *result))
                results.push_back(std::move(result));
    }
    return results;
}

}  // namespace zelkar::recognition
