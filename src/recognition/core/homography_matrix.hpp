#pragma once
// A projective mapping of nine single-precision coefficients h0 ... h8 with
// h8 = 1: (x, y) maps to ((h0 x + h1 y + h2) / w, (h3 x + h4 y + h5) / w)
// with w = h6 x + h7 y + h8. A new matrix is the identity.

#include <array>
#include <span>
#include <vector>

#include "util/value_types.hpp"

namespace zelkar::recognition {

class HomographyMatrix {
public:
    HomographyMatrix() = default;

    // h0 ... h7 narrowed to single precision, h8 = 1; fewer than eight
    // values are an out-of-range failure.
    void SetCoefficients(std::span<const double> h);
    const std::array<float, 9>& Coefficients() const { return h_; }

    // The mapped point, each coordinate plus 0.5 truncated toward zero.
    Point MapPoint(const Point& p) const;
    std::vector<PointF> MapPoints(std::span<const PointF> points) const;
    PointF Map(float x, float y) const;

private:
    std::array<float, 9> h_ = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

}  // namespace zelkar::recognition
