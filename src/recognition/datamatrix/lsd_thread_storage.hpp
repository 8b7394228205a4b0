#pragma once
// Storage of the line segment detector kept by each thread between
// searches (a search reads many pictures in a row): the level-line field's
// grids, its order, the used map, the growing region and the rectangles
// awaiting validation. A field takes the arrays over while it lives and
// gives them back.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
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
    // The table made ready for OfWhole.
    void Prepare() {
        if (entries_.empty()) entries_.assign(kSide * kSide, Entry{std::numeric_limits<float>::quiet_NaN(), 0, 0});
    }
    // The entry of whole differences, each within 255, once Prepare has
    // run. The reference stays valid until the next call.
    const Entry& OfWhole(int32_t com1, int32_t com2) {
        Entry& e = entries_[static_cast<size_t>(com1 + kReach) * kSide + static_cast<size_t>(com2 + kReach)];
        if (std::isnan(e.Angle)) e = Compute(static_cast<float>(com1), static_cast<float>(com2));
        return e;
    }
    // OfWhole by the entry's index (com1 + 255) 511 + com2 + 255, as
    // IndexOf gives it.
    const Entry& OfIndex(int32_t index, int32_t com1, int32_t com2) {
        Entry& e = entries_[static_cast<size_t>(index)];
        if (std::isnan(e.Angle)) e = Compute(static_cast<float>(com1), static_cast<float>(com2));
        return e;
    }
    static constexpr int32_t IndexOf(int32_t com1, int32_t com2) {
        return (com1 + kReach) * static_cast<int32_t>(kSide) + com2 + kReach;
    }
    // The reference stays valid until the next call.
    const Entry& Of(float com1, float com2) {
        // Whole differences of 8-bit levels come from the table, filled as
        // they are met; any other pair is worked out in `spare_`.
        if (std::fabs(com1) <= static_cast<float>(kReach) && std::fabs(com2) <= static_cast<float>(kReach)) {
            const auto i1 = static_cast<int32_t>(com1), i2 = static_cast<int32_t>(com2);
            if (static_cast<float>(i1) == com1 && static_cast<float>(i2) == com2) {
                if (entries_.empty()) entries_.assign(kSide * kSide, Entry{std::numeric_limits<float>::quiet_NaN(), 0, 0});
                Entry& e = entries_[static_cast<size_t>(i1 + kReach) * kSide + static_cast<size_t>(i2 + kReach)];
                if (std::isnan(e.Angle)) e = Compute(com1, com2);
                return e;
            }
        }
        spare_ = Compute(com1, com2);
        return spare_;
    }
    // A pixel's angle with its cosine and sine into the field's grids; no
    // entry: the angle is not defined.
    static void Store(const Entry* e, float* angle, float* cosineSine) {
        *angle = e ? e->Angle : LevelLineField::kNotDefined;
        cosineSine[0] = e ? e->Cosine : 0.0f;
        cosineSine[1] = e ? e->Sine : 0.0f;
    }
    // Store of an entry.
    static void StoreEntry(const Entry& e, float* angle, float* cosineSine) {
        *angle = e.Angle;
        std::memcpy(cosineSine, &e.Cosine, 2 * sizeof(float));
    }

private:
    static constexpr int32_t kReach = 255;
    static constexpr size_t kSide = 2 * kReach + 1;
    static Entry Compute(float com1, float com2);

    std::vector<Entry> entries_;  // NaN angle: not met yet
    Entry spare_{};
};

// The grids of a level-line field, kept while no field uses them.
struct FieldArrays {
    std::vector<float> Angles, Magnitudes, CosineSine;
};

struct LsdThreadStorage {
    // Two sets of grids: a field takes the one nearer its size, so that the
    // full-size fields of a picture and the sub-images read between them
    // keep to their own set, whose arrays then grow by a difference of sizes
    // at most (growing fills what they gain).
    FieldArrays Fields[2];
    std::vector<PackedPixel> Order;
    std::vector<uint16_t> Bins;
    std::vector<uint64_t> Defined;
    std::vector<uint8_t> GrayRows;
    UsedMap Used;
    std::vector<PackedPixel> Region;
    // The rectangles awaiting validation and the gate's marks.
    std::vector<SegmentRectangle> Grown;
    std::vector<uint8_t> Keep;
    GradientAngles Angles8;
};

LsdThreadStorage& ThreadLsdStorage();

}  // namespace zelkar::recognition
