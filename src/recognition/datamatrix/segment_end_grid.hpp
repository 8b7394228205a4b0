#pragma once
// A bucket grid of segment end points: the segments with an end within a
// given distance (in x and in y) of a point, as a superset, so that the
// pair tests of the L-finder look at near segments only and still find the
// same first partner. Segments with a non-finite end are in every answer.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "recognition/datamatrix/segment_rectangle.hpp"

namespace zelkar::recognition {

class SegmentEndGrid {
public:
    SegmentEndGrid(const std::vector<SegmentRectangle>& segments, double cell) : cell_(cell) {
        ends_.reserve(2 * segments.size());
        for (size_t k = 0; k < segments.size(); ++k) {
            const SegmentRectangle& s = segments[k];
            if (!std::isfinite(s.X1) || !std::isfinite(s.Y1) || !std::isfinite(s.X2) || !std::isfinite(s.Y2)) {
                everywhere_.push_back(k);
                continue;
            }
            const uint64_t first = Key(s.X1, s.Y1), second = Key(s.X2, s.Y2);
            ends_.emplace_back(first, k);
            if (second != first) ends_.emplace_back(second, k);
        }
        // Sorted, the ends of one cell form a run, by segment.
        std::sort(ends_.begin(), ends_.end());
        for (size_t e = 0; e < ends_.size(); ++e)
            if (e == 0 || ends_[e].first != ends_[e - 1].first) ++cells_;
    }

    // Indexes (ascending, each once) of the segments that may have an end
    // within r of (x, y) in both coordinates; every segment for a
    // non-finite query.
    void Near(double x, double y, double r, std::vector<size_t>& out) const {
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(r)) {
            out.push_back(kAll);
            return;
        }
        // A margin for the single-precision distances of the tests.
        r = r * 1.001 + 0.01;
        const int64_t x0 = Cell(x - r), x1 = Cell(x + r), y0 = Cell(y - r), y1 = Cell(y + r);
        // A window of more cells than the grid holds: every segment instead.
        if (static_cast<double>(x1 - x0 + 1) * static_cast<double>(y1 - y0 + 1) > static_cast<double>(cells_)) {
            out.push_back(kAll);
            return;
        }
        for (int64_t cy = y0; cy <= y1; ++cy) {
            for (int64_t cx = x0; cx <= x1; ++cx) {
                const uint64_t key = Pack(cx, cy);
                auto it = std::lower_bound(ends_.begin(), ends_.end(), key,
                                           [](const std::pair<uint64_t, size_t>& e, uint64_t k) { return e.first < k; });
                for (; it != ends_.end() && it->first == key; ++it) out.push_back(it->second);
            }
        }
        out.insert(out.end(), everywhere_.begin(), everywhere_.end());
    }

    // Sorts and dedupes a list built by Near; false when it holds every segment.
    static bool Finish(std::vector<size_t>& list) {
        if (std::find(list.begin(), list.end(), kAll) != list.end()) return false;
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
        return true;
    }

private:
    static constexpr size_t kAll = static_cast<size_t>(-1);

    int64_t Cell(double v) const { return static_cast<int64_t>(std::floor(std::clamp(v / cell_, -1.0e9, 1.0e9))); }
    static uint64_t Pack(int64_t cx, int64_t cy) {
        return (static_cast<uint64_t>(cx) << 32) ^ (static_cast<uint64_t>(cy) & 0xFFFFFFFFull);
    }
    uint64_t Key(double x, double y) const { return Pack(Cell(x), Cell(y)); }

    double cell_;
    std::vector<std::pair<uint64_t, size_t>> ends_;  // by cell, then segment
    size_t cells_ = 0;                                // cells holding an end
    std::vector<size_t> everywhere_;
};

}  // namespace zelkar::recognition
