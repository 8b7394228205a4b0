#include "recognition/linear/oriented_crop.hpp"

#include <algorithm>
#include <cmath>

#include "recognition/core/geometry_2d.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

// Where the crop starts and how it runs: picture point of column j, row i =
// origin + j * across + i * along.
struct CropFrame {
    Point Origin;
    double AcrossLength = 0, AlongLength = 0;
    float C = 1, S = 0;
    bool Negative = false;

    explicit CropFrame(const OrientedBox& box) {
        const double a = box.Angle;
        Negative = a < 0;
        // The first column lies on the left side (steep), the top side
        // (shallow, negative angle) or the bottom side (shallow, otherwise).
        if (box.IsSteep()) {
            Origin = box.TopLeft;
            AcrossLength = Geometry2D::Distance(box.TopLeft, box.TopRight);
            AlongLength = Geometry2D::Distance(box.TopLeft, box.BottomLeft);
        } else if (Negative) {
            Origin = box.TopRight;
            AcrossLength = Geometry2D::Distance(box.TopRight, box.BottomRight);
            AlongLength = Geometry2D::Distance(box.TopRight, box.TopLeft);
        } else {
            Origin = box.BottomLeft;
            AcrossLength = Geometry2D::Distance(box.BottomLeft, box.TopLeft);
            AlongLength = Geometry2D::Distance(box.BottomLeft, box.BottomRight);
        }
        const float turn = static_cast<float>(Negative ? a + Geometry2D::kHalfPi : Geometry2D::kHalfPi - a);
        C = static_cast<float>(std::cos(static_cast<double>(turn)));
        S = static_cast<float>(std::sin(static_cast<double>(turn)));
    }
    // Offset of crop point (j, i) from the origin.
    void Offset(float j, float i, float& dx, float& dy) const {
        if (Negative) {
            dx = C * j - S * i;
            dy = S * j + C * i;
        } else {
            dx = C * j + S * i;
            dy = -S * j + C * i;
        }
    }
};

// Rows x columns of the picture sampled at frame points (j + i * shear -
// shift, i), nearest pixel; points outside read as fill.
GrayImageRegion Sample(const CropFrame& f, const GrayImage& picture, int32_t columns, int32_t rows, double shear,
                       double shift, uint8_t fill) {
    GrayImageRegion crop(columns, rows);
    const size_t stride = static_cast<size_t>(columns);
    const size_t available = picture.Pixels.size();
    for (int32_t i = 0; i < rows; ++i) {
        const float fi = static_cast<float>(i);
        const double start = i * shear - shift;
        for (int32_t j = 0; j < columns; ++j) {
            const auto fj = static_cast<float>(j + start);
            float dx, dy;
            f.Offset(fj, fi, dx, dy);
            const int64_t x = static_cast<int64_t>(f.Origin.X) + RoundToInt32(static_cast<double>(dx));
            const int64_t y = static_cast<int64_t>(f.Origin.Y) + RoundToInt32(static_cast<double>(dy));
            uint8_t value = fill;
            if (x >= 0 && y >= 0 && x < picture.Width && y < picture.Height) {
                const size_t index = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(picture.Width);
                if (index < available) value = picture.Pixels[index];
            }
            crop.Pixels[static_cast<size_t>(j) + static_cast<size_t>(i) * stride] = value;
        }
    }
    return crop;
}

}  // namespace

GrayImageRegion OrientedCrop::Cut(const OrientedBox& box, const GrayImage& picture, int32_t margin, uint8_t fill) {
    const CropFrame f(box);
    const int32_t columns = RoundToInt32(f.AcrossLength) + margin + 1;
    const int32_t rows = RoundToInt32(f.AlongLength);
    GrayImageRegion crop = Sample(f, picture, columns, rows, 0, 0, fill);
    crop.Angle = box.Angle;
    crop.Corners = {box.TopLeft, box.TopRight, box.BottomLeft, box.BottomRight};
    return crop;
}

GrayImageRegion OrientedCrop::CutAlongBars(const OrientedBox& box, const GrayImage& picture, int32_t margin,
                                           uint8_t fill, double barAngle) {
    const CropFrame f(box);
    const int32_t rows = RoundToInt32(f.AlongLength);
    // The bar direction in crop steps: columns moved per row.
    float ax, ay, lx, ly;
    f.Offset(1, 0, ax, ay);
    f.Offset(0, 1, lx, ly);
    const double bx = std::cos(barAngle), by = std::sin(barAngle);
    const double along = bx * lx + by * ly;
    if (!(std::fabs(along) > 1e-6)) return Cut(box, picture, margin, fill);
    const double perRow = (bx * ax + by * ay) / along;
    // The box holds the leaning bars, which are narrower than it by their
    // lean over the rows. Each row starts the lean before the first bar's
    // edge and ends the lean after the last one: the light beside the bars
    // that the upright cut holds at the end where the bars are furthest
    // from its side.
    const double lean = perRow * std::max(rows - 1, 0);
    if (!(std::fabs(lean) >= 0.5) || !(std::fabs(lean) < f.AcrossLength)) return Cut(box, picture, margin, fill);
    const double shift = std::max(lean, 0.0);
    const int32_t columns = RoundToInt32(f.AcrossLength + std::fabs(lean)) + margin + 1;
    GrayImageRegion crop = Sample(f, picture, columns, rows, perRow, shift, fill);
    // Corners of the cut in crop terms: first and last column of the first
    // and last row.
    auto at = [&](double j, double i) {
        float dx, dy;
        f.Offset(static_cast<float>(j + i * perRow - shift), static_cast<float>(i), dx, dy);
        return Point{WrappingAdd(f.Origin.X, RoundToInt32(static_cast<double>(dx))),
                     WrappingAdd(f.Origin.Y, RoundToInt32(static_cast<double>(dy)))};
    };
    const double last = columns - 1 - margin;
    const Point first0 = at(0, 0), last0 = at(last, 0), firstN = at(0, rows), lastN = at(last, rows);
    crop.Angle = box.Angle;
    if (box.IsSteep())
        crop.Corners = {first0, last0, firstN, lastN};
    else if (f.Negative)
        crop.Corners = {firstN, first0, lastN, last0};
    else
        crop.Corners = {last0, lastN, first0, firstN};
    return crop;
}

}  // namespace zelkar::recognition
