#pragma once
// Gathers verified bars into groups of neighbouring, parallel bars of
// similar length, runs the group rules and, on large busy pictures, the
// texture test of a group's crop.
#include <cstdint>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/linear/location/group_geometry.hpp"

namespace zelkar::recognition {

// Bar centres bucketed in at most 128 by 128 cells.
class CentreGrid {
public:
    void Allocate(int32_t width, int32_t height);
    void Insert(const std::vector<BarCandidatePtr>& bars);
    std::vector<BarCandidatePtr> Query(const BarCandidate& bar, double radius) const;
    // Cell count and cell size for one picture side.
    static void CellLayout(int32_t n, int32_t& cells, float& size);
    int32_t Columns() const { return columns_; }
    int32_t Rows() const { return rows_; }

private:
    std::vector<std::vector<BarCandidatePtr>> buckets_;
    int32_t columns_ = 0, rows_ = 0;
    float cellWidth_ = 16, cellHeight_ = 16;
};

struct BarGrouper {
    static constexpr double kTolerance = 0.39269908169872414;
    static BarGroupList Group(const std::vector<BarCandidatePtr>& bars, const GrayImage& picture, bool lengthSwitch,
                              double tolerance);
    static BarGroupList GrowGroups(const std::vector<BarCandidatePtr>& bars, int32_t width, int32_t height,
                                   bool lengthSwitch, double tolerance);
    static bool TryJoin(Point c1, Point c2, Point m1, Point m2, BarGroup& group, const BarCandidatePtr& c, double gap);
    static bool IsEnclosedPair(const BarCandidate& a, const BarCandidate& b, double shorter, double longer);
};

struct TextureTest {
    static bool Passes(const GrayImage& crop);
};

}  // namespace zelkar::recognition
