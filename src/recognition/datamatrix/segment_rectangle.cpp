/*
 * Works out the corners and length of a rotated rectangle, and the logarithm of the gamma function
 * by two approximations. Evaluate in the header chooses between those two, taking Windschitl above
 * 15 and Lanczos otherwise.
 */
#include "recognition/datamatrix/segment_rectangle.hpp"

#include <cmath>

namespace zelkar::recognition {

std::array<PointF, 4> SegmentRectangle::Corners() const {
    const double h = Width / 2;
    const PointF c[4] = {
        {static_cast<float>(X1 - DirY * h), static_cast<float>(Y1 + DirX * h)},
        {static_cast<float>(X2 - DirY * h), static_cast<float>(Y2 + DirX * h)},
        {static_cast<float>(X2 + DirY * h), static_cast<float>(Y2 - DirX * h)},
        {static_cast<float>(X1 + DirY * h), static_cast<float>(Y1 - DirX * h)},
    };
    // c runs round the rectangle from the first end, so turning its start by r keeps the order. A
    // segment from (0, 0) to (10, 0) with direction (1, 0) and width 2 has r = 0 and starts at (0,
    // 1).
    int r = 3;
    if (X1 < X2 && Y1 <= Y2) {
        r = 0;
    } else if (X1 >= X2 && Y1 < Y2) {
        r = 1;
    } else if (X1 > X2 && Y1 >= Y2) {
        r = 2;
    }
    return {c[r % 4], c[(r + 1) % 4], c[(r + 2) % 4], c[(r + 3) % 4]};
}

double SegmentRectangle::Length() const {
    const float dx = static_cast<float>(X1) - static_cast<float>(X2);
    const float dy = static_cast<float>(Y1) - static_cast<float>(Y2);
    return std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
}

// Taking logarithms turns the product x (x + 1) .. (x + 6) into a sum; x must be above 0.
double LogGamma::Lanczos(double x) {
    static const double q[7] = {75122.633153, 80916.6278952, 36308.2951477, 8687.24529705,
                                1168.92649479, 83.8676043424, 2.50662827511};
    double a = (x + 0.5) * std::log(x + 5.5) - (x + 5.5);
    double b = 0;
    for (int n = 0; n < 7; ++n) {
        a -= std::log(x + n);
        b += q[n] * std::pow(x, n);
    }
    return a + std::log(b);
}

double LogGamma::Windschitl(double x) {
    return 0.918938533204673 + (x - 0.5) * std::log(x) - x +
           0.5 * x * std::log(x * std::sinh(1 / x) + 1 / (810.0 * std::pow(x, 6.0)));
}

}  // namespace zelkar::recognition
