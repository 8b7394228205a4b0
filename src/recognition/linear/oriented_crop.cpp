#include "recognition/linear/oriented_crop.hpp"

#include <cmath>

#include "recognition/core/geometry_2d.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

GrayImageRegion OrientedCrop::Cut(const OrientedBox& box, const GrayImage& picture, int32_t margin, uint8_t fill) {
    const double a = box.Angle;
    const bool negative = a < 0;
    // The first column lies on the left side (steep), the top side (shallow,
    // negative angle) or the bottom side (shallow, otherwise).
    Point origin;
    double across, along;
    if (box.IsSteep()) {
        origin = box.TopLeft;
        across = Geometry2D::Distance(box.TopLeft, box.TopRight);
        along = Geometry2D::Distance(box.TopLeft, box.BottomLeft);
    } else if (negative) {
        origin = box.TopRight;
        across = Geometry2D::Distance(box.TopRight, box.BottomRight);
        along = Geometry2D::Distance(box.TopRight, box.TopLeft);
    } else {
        origin = box.BottomLeft;
        across = Geometry2D::Distance(box.BottomLeft, box.TopLeft);
        along = Geometry2D::Distance(box.BottomLeft, box.BottomRight);
    }
    const int32_t columns = RoundToInt32(across) + margin + 1;
    const int32_t rows = RoundToInt32(along);

    const float turn = static_cast<float>(negative ? a + Geometry2D::kHalfPi : Geometry2D::kHalfPi - a);
    const float c = static_cast<float>(std::cos(static_cast<double>(turn)));
    const float s = static_cast<float>(std::sin(static_cast<double>(turn)));

    GrayImageRegion crop(columns, rows);
    const size_t stride = static_cast<size_t>(columns);
    const size_t available = picture.Pixels.size();
    for (int32_t i = 0; i < rows; ++i) {
        const float fi = static_cast<float>(i);
        for (int32_t j = 0; j < columns; ++j) {
            const float fj = static_cast<float>(j);
            float dx, dy;
            if (negative) {
                dx = c * fj - s * fi;
                dy = s * fj + c * fi;
            } else {
                dx = c * fj + s * fi;
                dy = -s * fj + c * fi;
            }
            const int64_t x = static_cast<int64_t>(origin.X) + RoundToInt32(static_cast<double>(dx));
            const int64_t y = static_cast<int64_t>(origin.Y) + RoundToInt32(static_cast<double>(dy));
            uint8_t value = fill;
            if (x >= 0 && y >= 0 && x < picture.Width && y < picture.Height) {
                const size_t index = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(picture.Width);
                if (index < available) value = picture.Pixels[index];
            }
            crop.Pixels[static_cast<size_t>(j) + static_cast<size_t>(i) * stride] = value;
        }
    }
    crop.Angle = a;
    crop.Corners = {box.TopLeft, box.TopRight, box.BottomLeft, box.BottomRight};
    return crop;
}

}  // namespace zelkar::recognition
