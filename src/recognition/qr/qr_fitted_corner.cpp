#include "recognition/qr/qr_fitted_corner.hpp"

#include <algorithm>
#include <cmath>

#include "recognition/core/box_side_fit.hpp"
#include "recognition/qr/qr_finder_geometry.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

// The box side that a side facing direction (dx, dy) looks out of; none
// beyond 25 degrees off an axis.
std::optional<BoxSide> Facing(double dx, double dy) {
    const double length = std::hypot(dx, dy);
    if (length < 1) return std::nullopt;
    const double c = std::cos(25 * 3.141592653589793 / 180);
    if (dx / length >= c) return BoxSide::Right;
    if (-dx / length >= c) return BoxSide::Left;
    if (dy / length >= c) return BoxSide::Bottom;
    if (-dy / length >= c) return BoxSide::Top;
    return std::nullopt;
}

}  // namespace

std::optional<PointF> QrFittedCorner::FourthCorner(const QrFinderTriple& t, const GrayImage& image) {
    const PointF tl = t.TopLeftCorner, tr = t.TopRightCorner, bl = t.BottomLeftCorner, br = t.BottomRightCorner;
    // The bottom side faces the way from the top-left to the bottom-left corner, the right side the way to the top-right.
    const auto bottomSide = Facing(double{bl.X} - tl.X, double{bl.Y} - tl.Y);
    const auto rightSide = Facing(double{tr.X} - tl.X, double{tr.Y} - tl.Y);
    if (!bottomSide || !rightSide) return std::nullopt;
    const double m = QrFinderGeometry::TripleModuleSize(t);
    if (!(m > 0.5) || m > 1000) return std::nullopt;
    const float xs[] = {tl.X, tr.X, bl.X, br.X}, ys[] = {tl.Y, tr.Y, bl.Y, br.Y};
    const BoxSideFit::Box box{SaturatingCast<int32_t>(*std::min_element(xs, xs + 4)),
                              SaturatingCast<int32_t>(*std::min_element(ys, ys + 4)),
                              SaturatingCast<int32_t>(*std::max_element(xs, xs + 4)),
                              SaturatingCast<int32_t>(*std::max_element(ys, ys + 4))};
    const int32_t w = box.Right - box.Left, h = box.Bottom - box.Top;
    if (w < 10 || h < 10 || int64_t{w} * h > 4000000) return std::nullopt;
    // The estimate may lie modules outside the symbol or inside it: scans
    // start three modules outside the box and reach 30 % into it.
    const int32_t margin = 2 + static_cast<int32_t>(3 * m);
    const int32_t threshold = image.OtsuThresholdInRectangle(box.Left, box.Top, w, h);
    auto depth = [&](BoxSide side) { return (side == BoxSide::Left || side == BoxSide::Right ? w : h) * 3 / 10; };
    const auto bottom = BoxSideFit::Fit(image, box, *bottomSide, threshold, margin, depth(*bottomSide));
    const auto right = BoxSideFit::Fit(image, box, *rightSide, threshold, margin, depth(*rightSide));
    if (!bottom || !right) return std::nullopt;
    const auto corner = BoxSideFit::Intersect(*bottom, *right);
    if (!corner) return std::nullopt;
    const double side = std::max(std::hypot(double{tr.X} - tl.X, double{tr.Y} - tl.Y),
                                 std::hypot(double{bl.X} - tl.X, double{bl.Y} - tl.Y));
    if (std::hypot(double{corner->X} - br.X, double{corner->Y} - br.Y) > side / 3) return std::nullopt;
    return corner;
}

}  // namespace zelkar::recognition
