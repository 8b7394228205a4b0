#include "recognition/linear/oriented_crop.hpp"

#include <algorithm>
#include <cmath>

#include "recognition/core/geometry_2d.hpp"
#include "util/numeric.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelkar::recognition {

namespace {

// Nearest integer, ties to even, of a value of magnitude below 2^30: what
// RoundToInt32 gives there, without its library call.
inline int64_t RoundSmall(double v) {
    constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52
    return static_cast<int64_t>((v + kShift) - kShift);
}

inline bool IsSmall(float v) { return std::fabs(v) < 1073741824.0f; }

// Rows x columns of the picture sampled at frame points (j + i * shear -
// shift, i), nearest pixel; points outside read as fill. Along a row both
// picture coordinates change monotonically with j, so the columns inside the
// picture form one stretch: it is found from the row's ends and read without
// bound tests.
GrayImageRegion Sample(const OrientedCropFrame& f, const GrayImage& picture, int32_t columns, int32_t rows, double shear,
                       double shift, uint8_t fill) {
    GrayImageRegion crop(columns, rows);
    const size_t stride = static_cast<size_t>(columns);
    const int64_t width = picture.Width, height = picture.Height;
    const bool whole = picture.Pixels.size() >= static_cast<size_t>(std::max<int64_t>(width, 0) * std::max<int64_t>(height, 0));
    const uint8_t* source = picture.Pixels.data();
    const int64_t ox = f.Origin.X, oy = f.Origin.Y;
    for (int32_t i = 0; i < rows; ++i) {
        const float fi = static_cast<float>(i);
        const double start = i * shear - shift;
        uint8_t* row = crop.Pixels.data() + static_cast<size_t>(i) * stride;
        float ax, ay, bx, by;
        f.Offset(static_cast<float>(0 + start), fi, ax, ay);
        f.Offset(static_cast<float>((columns - 1) + start), fi, bx, by);
        if (!whole || !(IsSmall(ax) && IsSmall(ay) && IsSmall(bx) && IsSmall(by))) {
            for (int32_t j = 0; j < columns; ++j) row[j] = f.PixelAt(static_cast<float>(j + start), fi, picture, fill);
            continue;
        }
        auto at = [&](int32_t j, int64_t& x, int64_t& y) {
            float dx, dy;
            f.Offset(static_cast<float>(j + start), fi, dx, dy);
            x = ox + RoundSmall(static_cast<double>(dx));
            y = oy + RoundSmall(static_cast<double>(dy));
        };
        auto inside = [&](int32_t j) {
            int64_t x, y;
            at(j, x, y);
            return x >= 0 && y >= 0 && x < width && y < height;
        };
        int32_t first = 0, last = columns - 1;
        while (first < columns && !inside(first)) row[first++] = fill;
        while (last > first && !inside(last)) row[last--] = fill;
        int32_t j = first;
#if defined(__SSE2__)
        // Four columns a step: the same float offsets and roundings, the
        // picture read at the four positions.
        if (first <= last) {
            const float si = f.S * fi, ci = f.C * fi;
            const __m128 c = _mm_set1_ps(f.C), s = _mm_set1_ps(f.Negative ? f.S : -f.S);
            const __m128 across = _mm_set1_ps(f.Negative ? -si : si), along = _mm_set1_ps(ci);
            const __m128d shifted = _mm_set1_pd(start), round = _mm_set1_pd(6755399441055744.0);
            const auto whole = [&](__m128 v) {
                const __m128d low = _mm_sub_pd(_mm_add_pd(_mm_cvtps_pd(v), round), round);
                const __m128d high = _mm_sub_pd(_mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v)), round), round);
                return _mm_unpacklo_epi64(_mm_cvttpd_epi32(low), _mm_cvttpd_epi32(high));
            };
            alignas(16) int32_t xs[4], ys[4];
            for (; j + 3 <= last; j += 4) {
                const __m128d j01 = _mm_add_pd(_mm_cvtepi32_pd(_mm_setr_epi32(j, j + 1, 0, 0)), shifted);
                const __m128d j23 = _mm_add_pd(_mm_cvtepi32_pd(_mm_setr_epi32(j + 2, j + 3, 0, 0)), shifted);
                const __m128 jf = _mm_movelh_ps(_mm_cvtpd_ps(j01), _mm_cvtpd_ps(j23));
                const __m128 dx = _mm_add_ps(_mm_mul_ps(c, jf), across);
                const __m128 dy = _mm_add_ps(_mm_mul_ps(s, jf), along);
                _mm_store_si128(reinterpret_cast<__m128i*>(xs), whole(dx));
                _mm_store_si128(reinterpret_cast<__m128i*>(ys), whole(dy));
                for (int k = 0; k < 4; ++k)
                    row[j + k] = source[(ox + xs[k]) + (oy + ys[k]) * width];
            }
        }
#endif
        for (; j <= last; ++j) {
            int64_t x, y;
            at(j, x, y);
            row[j] = source[x + y * width];
        }
    }
    return crop;
}

}  // namespace

OrientedCropFrame::OrientedCropFrame(const OrientedBox& box) {
    const double a = box.Angle;
    Negative = a < 0;
    // The first column lies on the left side (steep), the top side (shallow,
    // negative angle) or the bottom side (shallow, otherwise).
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

uint8_t OrientedCropFrame::PixelAt(float j, float i, const GrayImage& picture, uint8_t fill) const {
    float dx, dy;
    Offset(j, i, dx, dy);
    const bool small = IsSmall(dx) && IsSmall(dy);
    const int64_t x = Origin.X + (small ? RoundSmall(dx) : RoundToInt32(static_cast<double>(dx)));
    const int64_t y = Origin.Y + (small ? RoundSmall(dy) : RoundToInt32(static_cast<double>(dy)));
    if (x < 0 || y < 0 || x >= picture.Width || y >= picture.Height) return fill;
    const size_t index = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(picture.Width);
    return index < picture.Pixels.size() ? picture.Pixels[index] : fill;
}

OrientedCropColumns::OrientedCropColumns(const OrientedBox& box, const GrayImage& picture, int32_t margin, uint8_t fill)
    : frame_(box), picture_(picture), fill_(fill) {
    columns_ = RoundToInt32(frame_.AcrossLength) + margin + 1;
    rows_ = RoundToInt32(frame_.AlongLength);
}

int32_t OrientedCropColumns::CountBelow(int32_t column, uint8_t level) const {
    const float fj = static_cast<float>(column);
    int32_t n = 0;
    for (int32_t i = 0; i < rows_; ++i) n += frame_.PixelAt(fj, static_cast<float>(i), picture_, fill_) < level;
    return n;
}

GrayImageRegion OrientedCrop::Cut(const OrientedBox& box, const GrayImage& picture, int32_t margin, uint8_t fill) {
    const OrientedCropFrame f(box);
    const int32_t columns = RoundToInt32(f.AcrossLength) + margin + 1;
    const int32_t rows = RoundToInt32(f.AlongLength);
    GrayImageRegion crop = Sample(f, picture, columns, rows, 0, 0, fill);
    crop.Angle = box.Angle;
    crop.Corners = {box.TopLeft, box.TopRight, box.BottomLeft, box.BottomRight};
    return crop;
}

GrayImageRegion OrientedCrop::CutAlongBars(const OrientedBox& box, const GrayImage& picture, int32_t margin,
                                           uint8_t fill, double barAngle) {
    const OrientedCropFrame f(box);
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
