#pragma once
// The search for patches of parallel bars: tile direction statistics over
// the (halved) picture grouped into candidate regions; and the lighter block
// split that the locator runs inside one candidate region.
#include <cstdint>
#include <optional>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/linear/location/tile_groups.hpp"

namespace zelkar::recognition {

class LinearRegionSearch {
public:
    static constexpr int32_t kTile = 5;
    static constexpr int32_t kRadius = 2;
    static constexpr int32_t kEdgeThreshold = 10;

    explicit LinearRegionSearch(const GrayImage& picture);
    const std::vector<LinearCandidateRegion>& Candidates() const { return candidates_; }
    // The scale the search ran at: 1 for pictures whose shorter side is at
    // most 100 pixels, else 2.
    static int32_t ScaleFor(const GrayImage& picture);
    // Whether a tile group covering every tile of a picture of that size
    // reaches the smallest accepted group area; below it the search can
    // find no candidate at all.
    static bool CanHoldCandidate(int32_t width, int32_t height);
    // A candidate whose bars (within pi/12 of an axis) run from one picture
    // border to the other, within a tile of the search at each end, shows a
    // picture cut tight around one symbol; its rectangle widened across the
    // bars to the whole picture less a dark frame (lines along the bars at
    // the picture's sides with no pixel of 128 or more over the candidate's
    // extent), when that makes it at least a quarter larger. Nothing for
    // other candidates (weak ones included).
    static std::optional<LinearCandidateRegion> WidenedAcrossBars(const LinearCandidateRegion& candidate,
                                                                 const GrayImage& picture);
    // The distinct widened rectangles of the candidates, in candidate order,
    // when at most kTightCandidates candidates widen (one symbol, perhaps
    // split once by the masks); none when more do: bars from border to
    // border side by side across the picture are texture (a page of stripes)
    // or several symbols whose own candidates were read.
    static constexpr size_t kTightCandidates = 2;
    static std::vector<LinearCandidateRegion> TightPictureCandidates(const std::vector<LinearCandidateRegion>& candidates,
                                                                     const GrayImage& picture);

private:
    std::vector<LinearCandidateRegion> candidates_;
};

struct BlockComponentSearch {
    static std::vector<LinearCandidateRegion> Find(const GrayImage& picture, int32_t reduction, int32_t tile,
                                                   int32_t window);
};

}  // namespace zelkar::recognition
