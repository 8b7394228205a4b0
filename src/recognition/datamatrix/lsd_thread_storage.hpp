#pragma once
// Storage of the line segment detector kept by each thread between
// searches (a search reads many pictures in a row): the level-line field's
// grids, its order, the used map and the growing region. A field takes the
// arrays over while it lives and gives them back.

#include <cstdint>
#include <vector>

#include "recognition/datamatrix/line_segment_detector.hpp"

namespace zelkar::recognition {

struct LsdThreadStorage {
    std::vector<float> Angles, Magnitudes, CosineSine;
    std::vector<PackedPixel> Order;
    std::vector<uint16_t> Bins;
    std::vector<float> Rows;
    UsedMap Used;
    std::vector<PackedPixel> Region;
};

LsdThreadStorage& ThreadLsdStorage();

}  // namespace zelkar::recognition
