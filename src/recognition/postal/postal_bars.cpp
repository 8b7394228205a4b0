// Bars of a postal walk: their extents above and below the walk, the three
// height levels of a four-state symbol, the bar letters and the rectangles
// of the results.
#include <algorithm>
#include <cstdlib>
#include <set>

#include "recognition/core/run_tracer.hpp"
#include "recognition/postal/postal_walk.hpp"

namespace zelkar::recognition::postal {

// Goes from p to one end of the bar, across the walk: vertically for East and West, horizontally
// for South and North.
Point Walk::Trace(Point p, int32_t step) const {
    const bool rows = Direction == Orientation::East || Direction == Orientation::West;
    return rows ? RunTracer::FollowVertical(p, step, Image(), Threshold)
                : RunTracer::FollowHorizontal(p, step, Image(), Threshold);
}

int32_t Walk::BarLength(Point p) const { return Rnd(RunTracer::Distance(Trace(p, -1), Trace(p, +1))); }

// Runs alternate between bars and spaces, so the even ones are measured. Heights, Uppers and
// Lowers are taken at the caller's points, while Tops and Bottoms stay on the walk's own starts,
// where SymbolRectangle needs them.
BarMeasures MeasureBars(const Walk& walk, std::span<const Point> points) {
    BarMeasures bars;
    const int32_t limit = std::min(walk.End, walk.RunCount());
    for (int32_t i = 0; i < limit; i += 2) {
        const auto k = static_cast<size_t>(i);
        const Point m = k < points.size() ? points[k] : walk.Starts[k];
        const int32_t up = Rnd(RunTracer::Distance(walk.Trace(m, -1), m));
        const int32_t down = Rnd(RunTracer::Distance(walk.Trace(m, +1), m));
        bars.Heights.push_back(up + down + 1);
        // The walk's own pixel counts with the upper part: 5 up and 5 down give height 11, upper 6
        // and lower 5, which ClassifyBars takes as an ascender when the height lies between the
        // levels.
        bars.Uppers.push_back(up + 1);
        bars.Lowers.push_back(down);
        bars.Tops.push_back(walk.Trace(walk.Starts[k], -1));
        bars.Bottoms.push_back(walk.Trace(walk.Starts[k], +1));
    }
    return bars;
}

std::optional<std::array<int32_t, 3>> ClusterHeights(std::span<const int32_t> heights) {
    const int64_t n = static_cast<int64_t>(heights.size());
    if (n == 0) return std::nullopt;
    int64_t spread = 0;
    for (int32_t hi : heights) {
        int64_t sum = 0;
        for (int32_t hj : heights) sum += std::llabs(int64_t{hi} - hj);
        spread += sum / n;
    }
    // A third of the mean difference between two heights separates the groups: 10, 10, 20, 20, 30,
    // 30 give 52 / 6 = 8 and a gap of 2.
    const int64_t gap = (spread / n) / 3;

    const std::set<int32_t> distinct(heights.begin(), heights.end());
    std::vector<int32_t> groups;
    std::vector<int32_t> members;
    auto close = [&] {
        double sum = 0;
        for (int32_t v : members) sum += v;
        groups.push_back(Rnd(sum / static_cast<double>(members.size())));
        members.clear();
    };
    for (int32_t v : distinct) {
        // Compared with the highest member so far, so a group can grow through small steps beyond
        // the gap. Repeated heights count once in the group's mean.
        if (!members.empty() && int64_t{v} - members.back() >= gap) close();
        members.push_back(v);
    }
    close();

    if (groups.size() > 3) {
        std::vector<int32_t> gaps;
        for (size_t j = 0; j + 1 < groups.size(); ++j) gaps.push_back(groups[j + 1] - groups[j]);
        std::vector<int32_t> sorted = gaps;
        std::stable_sort(sorted.begin(), sorted.end(), std::greater<>());
        // Only the groups beside the two widest gaps stay: 10, 12, 20, 30 have gaps 2, 8, 10 and
        // keep 12, 20, 30.
        const int32_t largest = sorted[0], second = sorted[1];
        std::vector<int32_t> collected;
        for (size_t j = 0; j < gaps.size() && collected.size() < 3; ++j) {
            if (gaps[j] != largest && gaps[j] != second) continue;
            collected.push_back(groups[j]);
            collected.push_back(groups[j + 1]);
        }
        std::vector<int32_t> values(collected.begin(), collected.end());
        std::sort(values.begin(), values.end());
        values.erase(std::unique(values.begin(), values.end()), values.end());
        // The two gaps do not touch, so the closest neighbours merge: 10, 20, 22, 32 become 10,
        // 21, 32.
        if (values.size() == 4) {
            size_t m = 0;
            for (size_t j = 1; j < 3; ++j)
                if (values[j + 1] - values[j] < values[m + 1] - values[m]) m = j;
            values[m] = Rnd((values[m] + values[m + 1]) * 0.5);
            values.erase(values.begin() + static_cast<std::ptrdiff_t>(m) + 1);
        }
        groups = std::move(values);
    }
    if (groups.size() != 3) return std::nullopt;
    return std::array<int32_t, 3>{groups[0], groups[1], groups[2]};
}

std::u16string ClassifyBars(const BarMeasures& bars, const std::array<int32_t, 3>& levels) {
    // Half the lowest level is the tolerance, exclusive: with levels 10, 20, 30 a height of 26 is
    // F, 14 is T, and 15 to 25 go by the longer side.
    const int32_t h = levels[0] / 2;
    std::u16string letters;
    for (size_t i = 0; i < bars.Heights.size(); ++i) {
        const int32_t height = bars.Heights[i];
        if (std::abs(levels[2] - height) < h) letters.push_back(u'F');
        else if (std::abs(levels[0] - height) < h) letters.push_back(u'T');
        else if (bars.Lowers[i] < bars.Uppers[i]) letters.push_back(u'A');
        else letters.push_back(u'D');
    }
    return letters;
}

// Reversal and exchange together give the reading after a half turn, AFTD to ATFD; without
// reversal only A and D change places.
std::u16string TurnedLetters(std::u16string_view letters, bool reverse) {
    std::u16string out(letters);
    if (reverse) std::reverse(out.begin(), out.end());
    for (char16_t& c : out) c = c == u'A' ? u'D' : c == u'D' ? u'A' : c;
    return out;
}

std::optional<FourStateBars> ReadFourStateBars(const Walk& walk, std::span<const Point> points) {
    FourStateBars read{MeasureBars(walk, points), {}};
    const auto levels = ClusterHeights(read.Bars.Heights);
    if (!levels) return std::nullopt;
    read.Letters = ClassifyBars(read.Bars, *levels);
    return read;
}

std::optional<Rectangle> SymbolRectangle(const Walk& walk, std::u16string_view letters, const BarMeasures& bars) {
    const size_t i = letters.find(u'F');
    if (i == std::u16string_view::npos || i >= bars.Tops.size()) return std::nullopt;
    const int32_t b = Rnd(RunTracer::Distance(bars.Tops[i], bars.Bottoms[i]));
    if (b == 0) return std::nullopt;
    const size_t n = letters.size();
    // Bar n - 1 is run 2n - 2, so this is the run just after it, whose start marks the symbol's
    // end; without one the last entry of Lasts serves.
    const size_t after = 2 * n - 1;
    const Point last = after < walk.Starts.size() ? walk.Starts[after] : walk.Lasts.back();
    const int32_t l = Rnd(RunTracer::Distance(walk.Starts[0], last));
    Point e = bars.Tops[i];
    const Point top0 = bars.Tops[0], bottom0 = bars.Bottoms[0];
    // The full bar may stand inside the symbol, so its top is moved onto the line of the first
    // bar; a first bar of one point has no line.
    if (letters[0] != u'F' && !(top0.X == bottom0.X && top0.Y == bottom0.Y))
        e = IntSegment{top0.X, top0.Y, bottom0.X, bottom0.Y}.ProjectPoint(e);
    Rectangle r{e.X, e.Y, l, b};
    switch (walk.Direction) {
        case Orientation::East: break;
        case Orientation::West: r = {e.X - l, e.Y, l, b}; break;
        case Orientation::South: r = {e.X, e.Y, b, l}; break;
        case Orientation::North: r = {e.X, e.Y - l, b, l}; break;
    }
    // Only the corner is clamped, not the size; the inner max keeps the bounds in order for an
    // empty image.
    r.X = std::clamp(r.X, 0, std::max(walk.Image().Width - 1, 0));
    r.Y = std::clamp(r.Y, 0, std::max(walk.Image().Height - 1, 0));
    return r;
}

Rectangle BarsRectangle(const Walk& walk, Point near, Point far) {
    const int32_t length = Rnd(RunTracer::Distance(near, far));
    // The end with the smaller coordinate, so the corner traced from it is the top left one.
    const Point at = walk.Direction == Orientation::East || walk.Direction == Orientation::South ? near : far;
    const Point corner = walk.Trace(at, -1);
    const int32_t across = walk.BarLength(at);
    if (walk.Direction == Orientation::East || walk.Direction == Orientation::West)
        return {corner.X, corner.Y, length, across};
    return {corner.X, corner.Y, across, length};
}

void SetCorners(DecodedResult& result, const Rectangle& r) {
    auto& points = result.GetPoints();
    // Added in 64 bits, so a rectangle near the limit saturates instead of overflowing.
    const int32_t right = static_cast<int32_t>(std::clamp<int64_t>(int64_t{r.X} + r.Width, INT32_MIN, INT32_MAX));
    const int32_t bottom = static_cast<int32_t>(std::clamp<int64_t>(int64_t{r.Y} + r.Height, INT32_MIN, INT32_MAX));
    points.push_back({r.X, r.Y});
    points.push_back({right, r.Y});
    points.push_back({right, bottom});
    points.push_back({r.X, bottom});
}

}  // namespace zelkar::recognition::postal
