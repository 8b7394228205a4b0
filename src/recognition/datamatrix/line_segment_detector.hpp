#pragma once
// The line segment detector (a contrario, with control of the number of
// false alarms): level-line angles from a 2 x 2 gradient, pixels taken in
// decreasing order of gradient magnitude, regions grown among neighbours
// whose angle agrees within 22.5 degrees, each region approximated by a
// rectangle, refined when too sparse, and kept when meaningful.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/datamatrix/segment_rectangle.hpp"
#include "util/grids.hpp"

namespace zelkar::recognition {

// A pixel as two 16-bit coordinates.
struct PackedPixel {
    int16_t X;
    int16_t Y;
};

// Taken marks of the pixels (0 free, 1 in a region, 2 never free: no angle),
// with a frame of never-free cells round the grid so that neighbour tests
// need no bounds test.
class UsedMap {
public:
    UsedMap() = default;
    UsedMap(int32_t width, int32_t height) { Reset(width, height); }
    // Every cell never free again, for a grid of this size (the storage is kept).
    void Release() { std::vector<uint8_t>().swap(marks_); }
    size_t Bytes() const { return marks_.capacity(); }
    // The cells round the grid are never free; one more byte past the last
    // lets a neighbourhood be read as three 4-byte rows.
    void Reset(int32_t width, int32_t height) {
        SetStride(width);
        marks_.assign(stride_ * (static_cast<size_t>(height) + 2) + 1, 2);
    }
    // Sized for the grid with only the frame marked (2): every cell of the
    // grid is to be marked by the caller.
    void ResetFrame(int32_t width, int32_t height) {
        const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
        if (marks_.size() != (w + 2) * (h + 2) + 1) marks_.resize((w + 2) * (h + 2) + 1, 2);
        SetStride(width);
        std::fill_n(marks_.begin(), stride_ + 1, uint8_t{2});
        for (size_t y = 1; y <= h; ++y) marks_[y * stride_ + w + 1] = marks_[(y + 1) * stride_] = 2;
        std::fill(marks_.end() - static_cast<ptrdiff_t>(stride_ + 1), marks_.end(), uint8_t{2});
    }
    // Index offsets of the eight neighbours, x outer and y inner.
    const ptrdiff_t* NeighbourSteps() const { return steps_; }
    size_t Index(int32_t x, int32_t y) const { return (static_cast<size_t>(y) + 1) * stride_ + static_cast<size_t>(x) + 1; }
    uint8_t& At(int32_t x, int32_t y) { return marks_[Index(x, y)]; }
    uint8_t* Data() { return marks_.data(); }
    size_t Stride() const { return stride_; }

private:
    void SetStride(int32_t width) {
        stride_ = static_cast<size_t>(width) + 2;
        const auto s = static_cast<ptrdiff_t>(stride_);
        const ptrdiff_t steps[8] = {-s - 1, -1, s - 1, -s, s, -s + 1, 1, s + 1};
        for (int n = 0; n < 8; ++n) steps_[n] = steps[n];
    }

    size_t stride_ = 2;
    ptrdiff_t steps_[8] = {-3, -1, 1, -2, 2, -1, 1, 3};
    std::vector<uint8_t> marks_;
};

class LevelLineField {
public:
    static constexpr float kNotDefined = -1024.0f;

    // The storage of the grids comes from the thread's last field and goes
    // back to it: a search reads many pictures in a row.
    LevelLineField(const FloatGrid& image, double tolerance);
    // The same field as of the gray levels as floats.
    LevelLineField(const GrayImage& image, double tolerance);
    ~LevelLineField();
    LevelLineField(const LevelLineField&) = delete;
    LevelLineField& operator=(const LevelLineField&) = delete;

    FloatGrid Angles;
    FloatGrid Magnitudes;
    // Cosine and sine of each defined angle (0 elsewhere), side by side, as
    // region growing sums them.
    std::vector<float> CosineSine;
    // Pixels of columns 0 .. W-2 and rows 0 .. H-2 that have an angle,
    // strongest bins first.
    std::vector<PackedPixel> Order;

private:
    // The grids sized to the picture, their storage lent by the thread.
    void Prepare(int32_t width, int32_t height);
    // rows(y) gives row y of the image as floats, valid while row y - 1 is in use.
    template <class Rows>
    void ComputeGradient(int32_t width, int32_t height, Rows rows, double threshold);
    // The same values from whole 8-bit differences.
    void ComputeGrayGradient(const GrayImage& image, double threshold);
    void PseudoOrder();

    // The largest magnitude of columns 0 .. W-2 and rows 0 .. H-2.
    float largest_ = 0;
    // The thread's set of grids lent to this field.
    size_t set_ = 0;
};

struct RegionGrower {
    // Grows the region (emptied first) from the seed; returns its angle.
    static float Grow(PackedPixel seed, const LevelLineField& field, std::vector<PackedPixel>& region, UsedMap& used,
                      double tolerance);
    static SegmentRectangle RegionToRectangle(const std::vector<PackedPixel>& region, const FloatGrid& magnitudes,
                                              double regionAngle, double tolerance, double probability);
    static float PrincipalAngle(const std::vector<PackedPixel>& region, const FloatGrid& magnitudes, double cx,
                                double cy, double regionAngle, double tolerance);
    static bool Refine(std::vector<PackedPixel>& region, const LevelLineField& field, SegmentRectangle& rectangle,
                       UsedMap& used, double tolerance, double probability, double densityThreshold);
    static bool ReduceRadius(std::vector<PackedPixel>& region, const FloatGrid& magnitudes, SegmentRectangle& rectangle,
                             UsedMap& used, double regionAngle, double tolerance, double probability,
                             double densityThreshold);
};

struct LineSegmentDetector {
    static constexpr double kTolerance = 0.39269908169872414;  // pi / 8
    static constexpr double kProbability = 0.125;
    static constexpr int32_t kMaxSide = 32767;
    // How far validation may move a rectangle's ends: it keeps its angle,
    // direction and length and shifts it across, a quarter pixel a step
    // while it is at least a pixel wide, five steps at most (either way).
    static constexpr double kValidationShift = 1.25;

    // Marks (1) the rectangles worth validating among every grown one, in
    // detection order, ends not yet moved by half a pixel; `keep` comes
    // sized and cleared.
    using ValidationGate = void (*)(const std::vector<SegmentRectangle>& rectangles, std::vector<uint8_t>& keep);

    // Segments in detection order, ends moved by half a pixel. A grid wider
    // or taller than 32,767 pixels is refused (ArgumentOutOfRangeException).
    // Pixels marked in `excluded` (one byte a pixel, row-major, when it has
    // one for each pixel) neither seed nor join a region; the angles of the
    // validation are those of the whole grid. With a gate, only the
    // rectangles it marks are validated (and can be segments): validation
    // changes no region, so the others' segments stay as they are.
    static std::vector<SegmentRectangle> Detect(const FloatGrid& image, const std::vector<uint8_t>* excluded = nullptr,
                                                ValidationGate gate = nullptr);
    // The segments of the gray levels as floats (ToFloatGrid), without the float copy.
    static std::vector<SegmentRectangle> Detect(const GrayImage& image, const std::vector<uint8_t>* excluded = nullptr,
                                                ValidationGate gate = nullptr);
    // Lets go of the thread's kept storage arrays of more than `keep` bytes.
    static void ReleaseStorage(size_t keep);

private:
    static std::vector<SegmentRectangle> DetectInField(const LevelLineField& field, int32_t width, int32_t height,
                                                       const std::vector<uint8_t>* excluded, ValidationGate gate);
};

}  // namespace zelkar::recognition
