/*
 * Maps points through a projective matrix, dividing by a w that depends on the point; MapPoint and
 * MapPoints both go through Map.
 */
#include "recognition/core/homography_matrix.hpp"

#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

void HomographyMatrix::SetCoefficients(std::span<const double> h) {
    if (h.size() < 8) ThrowArgumentOutOfRange("h", "A homography needs eight coefficients.");
    for (size_t i = 0; i < 8; ++i) h_[i] = static_cast<float>(h[i]);
    h_[8] = 1.0f;
}

PointF HomographyMatrix::Map(float x, float y) const {
    // With h6 = 0.5 and the other coefficients those of the identity, (2, 4) has w = 2 and maps to
    // (1, 2). Where w is 0 the results are infinite or NaN.
    const float w = h_[6] * x + h_[7] * y + h_[8];
    return {(h_[0] * x + h_[1] * y + h_[2]) / w, (h_[3] * x + h_[4] * y + h_[5]) / w};
}

Point HomographyMatrix::MapPoint(const Point& p) const {
    const PointF q = Map(static_cast<float>(p.X), static_cast<float>(p.Y));
    return {SaturatingCast<int32_t>(q.X + 0.5f), SaturatingCast<int32_t>(q.Y + 0.5f)};
}

std::vector<PointF> HomographyMatrix::MapPoints(std::span<const PointF> points) const {
    std::vector<PointF> mapped;
    mapped.reserve(points.size());
    for (const PointF& p : points) mapped.push_back(Map(p.X, p.Y));
    return mapped;
}

}  // namespace zelkar::recognition
