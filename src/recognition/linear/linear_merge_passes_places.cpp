// The rows at a reading's place: those of its own families, and those whose
// boxes hold the middle of one of its spans (or, asked for, whose middles
// one of its rows' boxes holds), read the reading's way.
#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "recognition/linear/linear_merge_passes.hpp"
#include "recognition/linear/result_collector.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

Point Rounded(PointF p) { return {static_cast<int32_t>(RoundHalfAway(p.X)), static_cast<int32_t>(RoundHalfAway(p.Y))}; }

// A row's box with the rows its corners span: a point above or below every
// corner lies on no edge and crosses none, so only points between those
// rows are put to the polygon test.
struct Box {
    std::array<Point, 4> Corners{};
    int32_t Top = 0, Bottom = 0;

    static Box Of(const RowLog::Row& row) {
        Box b{row.Box, row.Box[0].Y, row.Box[0].Y};
        for (const Point& c : row.Box) {
            b.Top = std::min(b.Top, c.Y);
            b.Bottom = std::max(b.Bottom, c.Y);
        }
        return b;
    }
    bool Holds(Point p) const {
        if (p.Y < Top || p.Y > Bottom) return false;
        thread_local std::vector<Point> polygon(4);
        std::copy(Corners.begin(), Corners.end(), polygon.begin());
        return PolygonOps::PointInPolygon(p, polygon);
    }
    bool operator<(const Box& o) const {
        for (size_t i = 0; i < 4; ++i) {
            if (Corners[i].X != o.Corners[i].X) return Corners[i].X < o.Corners[i].X;
            if (Corners[i].Y != o.Corners[i].Y) return Corners[i].Y < o.Corners[i].Y;
        }
        return false;
    }
    bool operator==(const Box& o) const { return Corners == o.Corners; }
};

}  // namespace

std::vector<bool> LinearMergePasses::RowsAtPlace(const RowLog& log, const std::vector<const RowLog::Reading*>& readings,
                                                 bool inItsBoxes) {
    std::vector<bool> atPlace(log.Rows().size(), false);
    if (readings.empty()) return atPlace;
    // The families the reading was read in, the middles of its spans and the
    // boxes of its rows (each once: the tests below ask whether any holds).
    std::set<int32_t> groups;
    std::vector<Point> middles;
    std::vector<Box> boxes;
    for (const RowLog::Reading* r : readings) {
        const RowLog::Row& row = log.Rows()[r->Row];
        groups.insert(row.Group);
        middles.push_back(Rounded(row.Middle(r->First, r->Last)));
        boxes.push_back(Box::Of(row));
    }
    auto byPlace = [](Point a, Point b) { return a.Y != b.Y ? a.Y < b.Y : a.X < b.X; };
    std::sort(middles.begin(), middles.end(), byPlace);
    middles.erase(std::unique(middles.begin(), middles.end()), middles.end());
    std::sort(boxes.begin(), boxes.end());
    boxes.erase(std::unique(boxes.begin(), boxes.end()), boxes.end());
    // Rows are weighed that read the bars the reading's way: a row read
    // backwards decodes other values (the right half of an EAN-13 backwards
    // is a left half of other digits).
    auto direction = [](const RowLog::Row& row) -> std::pair<double, double> {
        if (row.Edges.size() < 2) return {0, 0};
        return {row.Edges.back().X - row.Edges.front().X, row.Edges.back().Y - row.Edges.front().Y};
    };
    const auto [ux, uy] = direction(log.Rows()[readings.front()->Row]);
    for (size_t i = 0; i < log.Rows().size(); ++i) {
        const RowLog::Row& row = log.Rows()[i];
        const auto [vx, vy] = direction(row);
        if (ux * vx + uy * vy <= 0) continue;
        if (groups.count(row.Group)) {
            atPlace[i] = true;
            continue;
        }
        const Box box = Box::Of(row);
        const Point middle = Rounded(row.Middle(1, static_cast<int32_t>(row.Runs.size()) - 2));
        // The middles sorted by height: those beside the box's rows are tried.
        auto first = std::lower_bound(middles.begin(), middles.end(), Point{INT32_MIN, box.Top}, byPlace);
        bool inside = false;
        for (auto m = first; m != middles.end() && m->Y <= box.Bottom && !inside; ++m) inside = box.Holds(*m);
        atPlace[i] = inside || (inItsBoxes && std::any_of(boxes.begin(), boxes.end(),
                                                          [&](const Box& b) { return b.Holds(middle); }));
    }
    return atPlace;
}

}  // namespace zelkar::recognition
