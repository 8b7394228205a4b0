#pragma once
// A bucket grid of segment end points: the segments with an end within a
// given distance (in x and in y) of a point, as a superset, so that the
// pair tests of the L-finder look at near segments only and still find the
// same first partner. Segments with a non-finite end are in every answer.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "recognition/datamatrix/segment_rectangle.hpp"

namespace zelkar::recognition {

class SegmentEndGrid {
public:
    SegmentEndGrid(const std::vector<SegmentRectangle>& segments, double cell) : cell_(cell) {
        for (size_t k = 0; k < segments.size(); ++k) {
            const SegmentRectangle& s = segments[k];
            if (!std::isfinite(s.X1) || !std::isfinite(s.Y1) || !std::isfinite(s.X2) || !std::isfinite(s.Y2)) {
                everywhere_.push_back(k);
                continue;
            }
            Add(s.X1, s.Y1, k);
            if (Key(s.X1, s.Y1) != Key(s.X2, s.Y2)) Add(s.X2, s.Y2, k);
        }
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
        if (static_cast<double>(x1 - x0 + 1) * static_cast<double>(y1 - y0 + 1) > static_cast<double>(cells_.size())) {
            out.push_back(kAll);
            return;
        }
        for (int64_t cy = y0; cy <= y1; ++cy) {
            for (int64_t cx = x0; cx <= x1; ++cx) {
                const auto it = cells_.find(Pack(cx, cy));
                if (it != cells_.end()) out.insert(out.end(), it->second.begin(), it->second.end());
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
    void Add(double x, double y, size_t k) { cells_[Key(x, y)].push_back(k); }

    double cell_;
    std::unordered_map<uint64_t, std::vector<size_t>> cells_;
    std::vector<size_t> everywhere_;
};

}  // namespace zelkar::recognition
