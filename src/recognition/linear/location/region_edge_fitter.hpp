#pragma once
// The four edge lines of a bar region fitted to its members' outlines: the
// lines across the bars touch the outermost bar ends, the lines along them
// the outlines of the first and last bar; then a widening of one pixel on
// each side across the bars when it keeps the region inside the picture.
#include <cstdint>

#include "recognition/linear/oriented_box.hpp"

namespace zelkar::recognition {

struct RegionEdgeFitter {
    static void Summarise(BarRegion& region);
    static void Fit(BarRegion& region, int32_t width, int32_t height);
    static void FitSteep(BarRegion& region, int32_t width, int32_t height);
    static void FitShallow(BarRegion& region, int32_t width, int32_t height);
    static void Widen(BarRegion& region, int32_t width, int32_t height);
};

}  // namespace zelkar::recognition
