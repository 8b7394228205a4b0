/*
 * Tells whether a bar direction is nearer vertical than horizontal, and finds in one pass the
 * outline points furthest up, down, left and right, with y growing downwards.
 */
#include "recognition/linear/oriented_box.hpp"

#include <cmath>

namespace zelkar::recognition {

bool OrientedBox::IsSteepAngle(double angle) {
    constexpr double kQuarterPi = 0.7853981633974483;
    return std::fabs(angle) > kQuarterPi;
}

void ExtremePoints::FromOutline(std::span<const Point> outline) {
    if (outline.empty()) return;
    Top = Bottom = Left = Right = outline.front();
    for (const Point& p : outline) {
        if (p.Y < Top.Y) Top = p;
        if (p.Y > Bottom.Y) Bottom = p;
        if (p.X < Left.X) Left = p;
        if (p.X > Right.X) Right = p;
    }
}

}  // namespace zelkar::recognition
