#pragma once
// The outer edge of a dark symbol seen from one side of its box, fitted as a
// straight line. Under perspective the sides of a symbol stay straight but
// leave the axis-aligned box; scans across the box side find the first dark
// pixel at every position, and the line that runs along the outermost of them
// (the envelope: a side of alternating modules touches it only at its dark
// ones) is the side.

#include <cstdint>
#include <optional>

#include "recognition/core/gray_image.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

enum class BoxSide { Left, Top, Right, Bottom };

// A line through Origin along the unit vector Direction (pixel-centre coordinates).
struct FittedLine {
    PointF Origin;
    PointF Direction;
};

struct BoxSideFit {
    struct Box {
        int32_t Left, Top, Right, Bottom;
    };

    // The side's line: scans start `margin` pixels outside the box and reach
    // `depth` pixels into it; a pixel below `threshold` is dark. None when
    // fewer than a third of the positions meet a dark pixel or no line holds
    // `share` of them (a quarter by default; less for a side of data modules).
    static std::optional<FittedLine> Fit(const GrayImage& image, const Box& box, BoxSide side, int32_t threshold,
                                         int32_t margin, int32_t depth, double share = 0.25);

    // The crossing of two lines; none for (nearly) parallel lines.
    static std::optional<PointF> Intersect(const FittedLine& a, const FittedLine& b);
};

}  // namespace zelkar::recognition
