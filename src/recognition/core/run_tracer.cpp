/*
 * Does the 32-bit integer geometry and the pixel walks on gray images. Follow carries both public
 * walks: FollowVertical and FollowHorizontal only choose which axis is the step and which is
 * sideways. Each move it tries goes through IsSameColor, which checks the bounds and then asks
 * DarkPixelTest, so the threshold rule lives in one place. No state is kept between calls.
 */
#include "recognition/core/run_tracer.hpp"

#include <cmath>

#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

Point IntSegment::ProjectPoint(Point p) const {
    const int32_t d = WrappingSub(X1, X2), e = WrappingSub(Y1, Y2);
    // With the segment (0,0)-(10,0) and p = (3,5), d = -10 and e = 0, so dd = n = 100, xNum = 300
    // and yNum = 0, which gives the foot (3,0).
    const int32_t dd = WrappingMul(d, d);
    const int32_t n = WrappingAdd(dd, WrappingMul(e, e));
    // x = (d^2 px + e (x1 e - d (y1 - py))) / n
    const int32_t xNum =
        WrappingAdd(WrappingMul(dd, p.X), WrappingMul(e, WrappingSub(WrappingMul(X1, e), WrappingMul(d, WrappingSub(Y1, p.Y)))));
    // y = (d^2 y1 - e (d (x1 - px) - e py)) / n
    const int32_t yNum =
        WrappingSub(WrappingMul(dd, Y1), WrappingMul(e, WrappingSub(WrappingMul(d, WrappingSub(X1, p.X)), WrappingMul(e, p.Y))));
    return {CheckedDiv(xNum, n), CheckedDiv(yNum, n)};
}

namespace {

// The pixel byte of a point inside the image; a short pixel array is an
// out-of-range failure.
uint8_t PixelInside(const GrayImage& image, int32_t x, int32_t y) {
    // Both coordinates must already be non-negative, since a negative one would turn into a huge
    // unsigned value here; IsDarkAt tests Inside first.
    const uint64_t index = static_cast<uint64_t>(x) + static_cast<uint64_t>(y) * static_cast<uint64_t>(image.Width);
    if (index >= image.Pixels.size()) ThrowArgumentOutOfRange("point", "The pixel lies outside the pixel array.");
    return image.Pixels[static_cast<size_t>(index)];
}

bool Inside(const GrayImage& image, int64_t x, int64_t y) { return x >= 0 && y >= 0 && x < image.Width && y < image.Height; }

}  // namespace

bool DarkPixelTest::IsDarkAt(Point p, const GrayImage& image, int32_t threshold) {
    if (!Inside(image, p.X, p.Y)) return false;
    // The comparison is strict: with threshold 0 the limit is 128, so gray 127 is dark and 128 is
    // light.
    return PixelInside(image, p.X, p.Y) < (threshold > 0 ? threshold : 128);
}

double RunTracer::Distance(Point a, Point b) {
    // The differences are taken in 64 bits, so coordinates at opposite ends of the int32 range do
    // not overflow.
    const double dx = static_cast<double>(int64_t{a.X} - b.X), dy = static_cast<double>(int64_t{a.Y} - b.Y);
    return std::sqrt(dx * dx + dy * dy);
}

int32_t RunTracer::DistanceSquared(Point a, Point b) {
    const int32_t dx = WrappingSub(a.X, b.X), dy = WrappingSub(a.Y, b.Y);
    return WrappingAdd(WrappingMul(dx, dx), WrappingMul(dy, dy));
}

bool RunTracer::IsSameColor(Point p, bool dark, const GrayImage& image, int32_t threshold) {
    // The bounds test cannot be left to IsDarkAt: it answers false outside the image, which would
    // match a light run and let the walk leave the picture.
    return Inside(image, p.X, p.Y) && DarkPixelTest::IsDarkAt(p, image, threshold) == dark;
}

namespace {

// Walks along the major axis (dx, dy) is the step, (sx, sy) the sideways
// unit.
Point Follow(Point p, int32_t dx, int32_t dy, int32_t sx, int32_t sy, const GrayImage& image, int32_t t) {
    const bool dark = DarkPixelTest::IsDarkAt(p, image, t);
    auto at = [](Point q, int32_t ax, int32_t ay) { return Point{WrappingAdd(q.X, ax), WrappingAdd(q.Y, ay)}; };
    for (;;) {
        const Point straight = at(p, dx, dy);
        if (RunTracer::IsSameColor(straight, dark, image, t)) {
            p = straight;
            continue;
        }
        // A diagonal move also needs the pixel beside p to have the colour, so runs that touch
        // only at a corner are not joined. Going down from (5,5), (4,6) is taken only if (4,5)
        // matches too. The negative side is tried first and wins when both sides are open.
        const Point before = at(straight, -sx, -sy);
        if (RunTracer::IsSameColor(before, dark, image, t) && RunTracer::IsSameColor(at(p, -sx, -sy), dark, image, t)) {
            p = before;
            continue;
        }
        const Point after = at(straight, sx, sy);
        if (RunTracer::IsSameColor(after, dark, image, t) && RunTracer::IsSameColor(at(p, sx, sy), dark, image, t)) {
            p = after;
            continue;
        }
        return p;
    }
}

}  // namespace

Point RunTracer::FollowVertical(Point p, int32_t step, const GrayImage& image, int32_t threshold) {
    // With a step of 0 the straight neighbour would be p itself, and the walk would never end.
    if (step == 0) ThrowArgumentOutOfRange("step", "The step must not be 0.");
    return Follow(p, 0, step, 1, 0, image, threshold);
}

Point RunTracer::FollowHorizontal(Point p, int32_t step, const GrayImage& image, int32_t threshold) {
    if (step == 0) ThrowArgumentOutOfRange("step", "The step must not be 0.");
    return Follow(p, step, 0, 0, 1, image, threshold);
}

}  // namespace zelkar::recognition
