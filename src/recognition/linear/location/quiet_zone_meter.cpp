#include "recognition/linear/location/quiet_zone_meter.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "recognition/core/geometry_2d.hpp"
#include "recognition/linear/location/column_profile_patterns.hpp"
#include "recognition/linear/oriented_crop.hpp"

namespace zelkar::recognition {

namespace {

// The dark (0) pixels of one column of a strip's upright cut, read at the
// points OrientedCropFrame::PixelAt reads (the same float offsets, rounded
// to the nearest pixel, ties to even) with the rows' terms formed once.
class StripColumns {
public:
    void Start(const OrientedBox& strip, const GrayImage& picture, int32_t rows) {
        frame_ = OrientedCropFrame(strip);
        picture_ = &picture;
        rows_ = std::max(rows, 0);
        along_.resize(static_cast<size_t>(rows_));
        across_.resize(static_cast<size_t>(rows_));
        for (int32_t i = 0; i < rows_; ++i) {
            const float fi = static_cast<float>(i);
            across_[static_cast<size_t>(i)] = frame_.S * fi;
            along_[static_cast<size_t>(i)] = frame_.C * fi;
        }
    }
    // False where the column leaves the picture's stored pixels or the range
    // of the rounding used here (the caller counts it by PixelAt then);
    // otherwise `dark` is the column's count, or `enough` once that many
    // were met.
    bool CountDark(int32_t column, int32_t enough, int32_t& dark) const {
        const GrayImage& picture = *picture_;
        const int64_t width = picture.Width, height = picture.Height;
        if (width <= 0 || height <= 0 || picture.Pixels.size() < static_cast<size_t>(width * height)) return false;
        const float fj = static_cast<float>(column);
        const OrientedCropFrame& f = frame_;
        // Offset's terms for this column: dx = C j -/+ S i, dy = S j + C i or -S j + C i.
        const float cj = f.C * fj, sj = f.Negative ? f.S * fj : -f.S * fj;
        const auto dxAt = [&](size_t i) { return f.Negative ? cj - across_[i] : cj + across_[i]; };
        const auto dyAt = [&](size_t i) { return sj + along_[i]; };
        // Both offsets change monotonically down the column: its ends bound them.
        const size_t last = static_cast<size_t>(rows_) - 1;
        if (!(Small(dxAt(0)) && Small(dyAt(0)) && Small(dxAt(last)) && Small(dyAt(last)))) return false;
        const uint8_t* pixels = picture.Pixels.data();
        const int64_t ox = f.Origin.X, oy = f.Origin.Y;
        int32_t count = 0;
        for (size_t i = 0; i <= last; ++i) {
            const int64_t x = ox + Round(dxAt(i)), y = oy + Round(dyAt(i));
            if (x < 0 || y < 0 || x >= width || y >= height) continue;
            if (pixels[static_cast<size_t>(x + y * width)] == 0 && ++count >= enough) break;
        }
        dark = count;
        return true;
    }

private:
    static bool Small(float v) { return std::fabs(v) < 1073741824.0f; }
    static int64_t Round(float v) {
        constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52
        return static_cast<int64_t>((static_cast<double>(v) + kShift) - kShift);
    }

    OrientedCropFrame frame_{OrientedBox{}};
    const GrayImage* picture_ = nullptr;
    int32_t rows_ = 0;
    std::vector<float> along_, across_;
};

Point Cross(const LineEquation& a, const LineEquation& b) {
    Point p;
    Geometry2D::IntersectLinesRounded(a, b, p);
    return p;
}

// The edge parallel to the bars at the distance from `start` along the
// guide, away from `other`, with its ends on the two given lines.
EdgePoints EdgeAt(const LineEquation& guide, Point start, Point other, double distance, const LineEquation& firstLine,
                  const LineEquation& secondLine) {
    const Point p = Geometry2D::OffsetAlongLine(guide, start, other, true, distance);
    const LineEquation cross = Geometry2D::PerpendicularThroughPoint(p, guide.Angle);
    return {Cross(cross, firstLine), Cross(cross, secondLine)};
}

}  // namespace

OrientedBox QuietZoneMeter::BoxFromCorners(Point tl, Point tr, Point bl, Point br, double a) {
    OrientedBox box;
    box.Angle = a;
    box.TopLeft = tl, box.TopRight = tr, box.BottomLeft = bl, box.BottomRight = br;
    if (OrientedBox::IsSteepAngle(a)) {
        box.TopLine = Geometry2D::PerpendicularThroughPoint(tl, a);
        box.LeftLine = Geometry2D::LineAtAngleThroughPoint(tl, a);
        box.BottomLine = Geometry2D::PerpendicularThroughPoint(bl, a);
        box.RightLine = Geometry2D::LineAtAngleThroughPoint(tr, a);
        box.Length = Geometry2D::Distance(tl, bl);
        box.Width = Geometry2D::Distance(tl, tr);
    } else {
        box.TopLine = Geometry2D::LineAtAngleThroughPoint(tl, a);
        box.LeftLine = Geometry2D::PerpendicularThroughPoint(tl, a);
        box.BottomLine = Geometry2D::LineAtAngleThroughPoint(bl, a);
        box.RightLine = Geometry2D::PerpendicularThroughPoint(tr, a);
        box.Length = Geometry2D::Distance(tl, tr);
        box.Width = Geometry2D::Distance(tl, bl);
    }
    return box;
}

EdgePoints QuietZoneMeter::EdgeBefore(const OrientedBox& b, double x) {
    if (b.IsSteep()) return EdgeAt(b.TopLine, b.TopLeft, b.TopRight, x, b.TopLine, b.BottomLine);
    if (b.Angle < 0) return EdgeAt(b.LeftLine, b.TopLeft, b.BottomLeft, x, b.RightLine, b.LeftLine);
    return EdgeAt(b.LeftLine, b.BottomLeft, b.TopLeft, x, b.LeftLine, b.RightLine);
}

EdgePoints QuietZoneMeter::EdgeAfter(const OrientedBox& b, double x) {
    if (b.IsSteep()) return EdgeAt(b.TopLine, b.TopRight, b.TopLeft, x, b.TopLine, b.BottomLine);
    if (b.Angle < 0) return EdgeAt(b.LeftLine, b.BottomLeft, b.TopLeft, x, b.RightLine, b.LeftLine);
    return EdgeAt(b.LeftLine, b.TopLeft, b.BottomLeft, x, b.LeftLine, b.RightLine);
}

OrientedBox QuietZoneMeter::StripBefore(const OrientedBox& box, double nearDistance, double farDistance) {
    const EdgePoints n = EdgeBefore(box, nearDistance), f = EdgeBefore(box, farDistance);
    if (box.IsSteep()) return BoxFromCorners(f.First, n.First, f.Second, n.Second, box.Angle);
    if (box.Angle < 0) return BoxFromCorners(f.Second, f.First, n.Second, n.First, box.Angle);
    return BoxFromCorners(n.First, n.Second, f.First, f.Second, box.Angle);
}

OrientedBox QuietZoneMeter::StripAfter(const OrientedBox& box, double nearDistance, double farDistance) {
    const EdgePoints n = EdgeAfter(box, nearDistance), f = EdgeAfter(box, farDistance);
    if (box.IsSteep()) return BoxFromCorners(n.First, f.First, n.Second, f.Second, box.Angle);
    if (box.Angle < 0) return BoxFromCorners(n.Second, n.First, f.Second, f.First, box.Angle);
    return BoxFromCorners(f.First, f.Second, n.First, n.Second, box.Angle);
}

std::vector<float> QuietZoneMeter::ColumnDarkFraction(const GrayImage& picture) {
    return ColumnProfilePatterns::DarkFraction(picture);
}

QuietZone QuietZoneMeter::MeasureStrips(Point tl, Point tr, Point bl, Point br, const GrayImage& picture, int32_t start,
                                        int32_t cap, double angle, float clear) {
    const OrientedBox box = BoxFromCorners(tl, tr, bl, br, angle);
    const double l = std::min(2 * box.Length, static_cast<double>(cap));
    // Columns of the strip's upright cut from the region's side outward,
    // sampled only until the first one that is not clear. With no dark pixel
    // allowed, a column's count stops at its first one.
    const int32_t enough = clear == 0.0f ? 1 : std::numeric_limits<int32_t>::max();
    StripColumns sampler;
    auto count = [&](const OrientedBox& strip, bool fromLast) {
        const OrientedCropColumns columns(strip, picture, 0, 255);
        const int32_t n = columns.Columns(), rows = columns.Rows();
        sampler.Start(strip, picture, rows);
        int32_t k = start;
        for (; k < n; ++k) {
            const int32_t column = fromLast ? n - 1 - k : k;
            int32_t dark = 0;
            if (rows > 0 && !sampler.CountDark(column, enough, dark)) dark = columns.CountBelow(column, 1);
            const float fraction = rows > 0 ? static_cast<float>(dark) / static_cast<float>(rows) : 0.0f;
            if (!(fraction <= clear)) break;
        }
        return k;
    };
    return {count(StripBefore(box, 1, l), true), count(StripAfter(box, 1, l), false)};
}

QuietZone QuietZoneMeter::Measure(const GrayImageRegion& crop, const GrayImage& picture) {
    const auto& c = crop.Corners;
    return MeasureStrips(c[0], c[1], c[2], c[3], picture, 3, 200, crop.Angle, 0.0f);
}

}  // namespace zelkar::recognition
