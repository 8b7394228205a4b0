#pragma once
// The line segment detector (a contrario, with control of the number of
// false alarms): level-line angles from a 2 x 2 gradient, pixels taken in
// decreasing order of gradient magnitude, regions grown among neighbours
// whose angle agrees within 22.5 degrees, each region approximated by a
// rectangle, refined when too sparse, and kept when meaningful.

#include <cstdint>
#include <vector>

#include "recognition/datamatrix/segment_rectangle.hpp"
#include "util/grids.hpp"

namespace zelkar::recognition {

// A pixel as two 16-bit coordinates.
struct PackedPixel {
    int16_t X;
    int16_t Y;
};

class LevelLineField {
public:
    static constexpr float kNotDefined = -1024.0f;

    LevelLineField(const FloatGrid& image, double tolerance);

    FloatGrid Angles;
    FloatGrid Magnitudes;
    // Pixels of columns 0 .. W-2 and rows 0 .. H-2 that have an angle,
    // strongest bins first.
    std::vector<PackedPixel> Order;

private:
    void ComputeGradient(const FloatGrid& image, double threshold);
    void PseudoOrder();
};

struct RegionGrower {
    // Grows the region (emptied first) from the seed; returns its angle.
    static float Grow(PackedPixel seed, const FloatGrid& angles, std::vector<PackedPixel>& region,
                      std::vector<uint8_t>& used, double tolerance);
    static SegmentRectangle RegionToRectangle(const std::vector<PackedPixel>& region, const FloatGrid& magnitudes,
                                              double regionAngle, double tolerance, double probability);
    static float PrincipalAngle(const std::vector<PackedPixel>& region, const FloatGrid& magnitudes, double cx,
                                double cy, double regionAngle, double tolerance);
    static bool Refine(std::vector<PackedPixel>& region, const FloatGrid& magnitudes, SegmentRectangle& rectangle,
                       std::vector<uint8_t>& used, const FloatGrid& angles, double tolerance, double probability,
                       double densityThreshold);
    static bool ReduceRadius(std::vector<PackedPixel>& region, const FloatGrid& magnitudes, SegmentRectangle& rectangle,
                             std::vector<uint8_t>& used, double regionAngle, double tolerance, double probability,
                             double densityThreshold);
};

struct LineSegmentDetector {
    static constexpr double kTolerance = 0.39269908169872414;  // pi / 8
    static constexpr double kProbability = 0.125;
    static constexpr int32_t kMaxSide = 32767;

    // Segments in detection order, ends moved by half a pixel. A grid wider
    // or taller than 32,767 pixels is refused (ArgumentOutOfRangeException).
    static std::vector<SegmentRectangle> Detect(const FloatGrid& image);
};

}  // namespace zelkar::recognition
