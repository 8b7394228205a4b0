#pragma once
// Storage of the line segment detector kept by each thread between
// searches (a search reads many pictures in a row): the level-line field's
// grids, its order, the used map and the growing region. A field takes the
// arrays over while it lives and gives them back.

#include <cstdint>
#include <vector>

#include "recognition/datamatrix/line_segment_detector.hpp"

namespace zelkar::recognition {

// The level-line angle of a 2 x 2 gradient with its cosine and sine, from
// the two diagonal differences: atan2 of the gradient, as float.
class GradientAngles {
public:
    struct Entry {
        float Angle, Cosine, Sine;
    };
    // The reference stays valid until the next call.
    const Entry& Of(float com1, float com2);

private:
    static constexpr int32_t kReach = 255;
    static constexpr size_t kSide = 2 * kReach + 1;
    static Entry Compute(float com1, float com2);

    std::vector<Entry> entries_;  // NaN angle: not met yet
    Entry spare_{};
};

struct LsdThreadStorage {
    std::vector<float> Angles, Magnitudes, CosineSine;
    std::vector<PackedPixel> Order;
    std::vector<uint16_t> Bins;
    std::vector<float> Rows;
    UsedMap Used;
    std::vector<PackedPixel> Region;
    GradientAngles Angles8;
};

LsdThreadStorage& ThreadLsdStorage();

}  // namespace zelkar::recognition
