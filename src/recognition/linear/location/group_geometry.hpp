#pragma once
// The angle and box of a group of bars, and the rules that accept, split
// and trim groups. Groups live in a list of shared records so that a split
// can append to the list while a group of it is being processed.
#include <cstdint>
#include <memory>
#include <vector>

#include "recognition/linear/oriented_box.hpp"

namespace zelkar::recognition {

using BarGroupPtr = std::shared_ptr<BarGroup>;
using BarGroupList = std::vector<BarGroupPtr>;

struct GapRun {
    int32_t Start = 0;
    int32_t Length = 0;
};

struct GroupGeometry {
    // Length-weighted mean angle of the members; members of length 0 carry
    // no weight.
    static void WeightedAngle(BarGroup& group);
    // The perpendicular angles of the two chains of bar ends.
    static std::pair<double, double> EndChainAngles(BarGroup& group, int32_t width, int32_t height, int32_t cap = 5);
    static void RefineAngle(BarGroup& group, int32_t width, int32_t height);
    // RefineAngle and FitGroupBox on every group.
    static void RefineAll(BarGroupList& groups, int32_t width, int32_t height);
    static void FitGroupBox(BarGroup& group, int32_t width, int32_t height);
};

struct GroupSplitter {
    static bool Accept(BarGroup& group);
    static bool SplitByLength(BarGroup& group, BarGroupList& groups, int32_t width, int32_t height);
    // Reports a split only when both parts keep members.
    static bool SplitAtGap(BarGroup& group, BarGroupList& groups, int32_t width, int32_t height);
    static void DropLongBars(BarGroup& group, int32_t width, int32_t height);
    static std::vector<GapRun> GapRuns(const std::vector<int32_t>& coverage);
};

}  // namespace zelkar::recognition
