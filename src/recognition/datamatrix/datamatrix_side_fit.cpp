#include "recognition/datamatrix/datamatrix_side_fit.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "recognition/core/box_side_fit.hpp"
#include "recognition/datamatrix/datamatrix_grid_locator.hpp"
#include "recognition/datamatrix/datamatrix_symbol_size.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

Point Rounded(const PointF& p) {
    return {SaturatingCast<int32_t>(std::nearbyint(p.X)), SaturatingCast<int32_t>(std::nearbyint(p.Y))};
}

// `from` moved `pixels` towards `to`.
Point Toward(const Point& from, const Point& to, double pixels) {
    const double dx = static_cast<double>(to.X) - from.X, dy = static_cast<double>(to.Y) - from.Y, length = std::hypot(dx, dy);
    if (length < 1) return from;
    return {SaturatingCast<int32_t>(std::nearbyint(from.X + dx * pixels / length)),
            SaturatingCast<int32_t>(std::nearbyint(from.Y + dy * pixels / length))};
}

}  // namespace

std::optional<Quadrilateral> DataMatrixSideFit::FitCorners(const GrayImage& image, const DataMatrixCandidate& c,
                                                           int32_t threshold) {
    const BoxSideFit::Box box{c.Left, c.Top, c.Right, c.Bottom};
    const int32_t w = c.Right - c.Left, h = c.Bottom - c.Top;
    if (w < 12 || h < 12) return std::nullopt;
    // Scans start a module of the smallest symbol outside the box: a clock
    // module that touches no other dark module lies outside the region's box.
    const int32_t margin = 3 + std::min(w, h) / 10;
    // Each corner near its box corner: at most the margin outside the box and
    // 35 % of the box inside it. Sides are fitted, and corners tested, one by
    // one: the first that fails ends the fit.
    bool moved = false;
    const auto near = [&](const PointF& fitted, Point corner, bool left, bool top) {
        const double inX = (left ? 1 : -1) * (static_cast<double>(fitted.X) - corner.X);
        const double inY = (top ? 1 : -1) * (static_cast<double>(fitted.Y) - corner.Y);
        if (inX < -margin || inY < -margin || inX > 0.35 * w || inY > 0.35 * h) return false;
        if (std::abs(inX) > 1.5 || std::abs(inY) > 1.5) moved = true;
        return true;
    };
    const auto left = BoxSideFit::Fit(image, box, BoxSide::Left, threshold, margin, w * 3 / 10);
    if (!left) return std::nullopt;
    const auto top = BoxSideFit::Fit(image, box, BoxSide::Top, threshold, margin, h * 3 / 10);
    if (!top) return std::nullopt;
    const auto lt = BoxSideFit::Intersect(*left, *top);
    if (!lt || !near(*lt, {c.Left, c.Top}, true, true)) return std::nullopt;
    const auto right = BoxSideFit::Fit(image, box, BoxSide::Right, threshold, margin, w * 3 / 10);
    if (!right) return std::nullopt;
    const auto rt = BoxSideFit::Intersect(*right, *top);
    if (!rt || !near(*rt, {c.Right, c.Top}, false, true)) return std::nullopt;
    const auto bottom = BoxSideFit::Fit(image, box, BoxSide::Bottom, threshold, margin, h * 3 / 10);
    if (!bottom) return std::nullopt;
    const auto lb = BoxSideFit::Intersect(*left, *bottom), rb = BoxSideFit::Intersect(*right, *bottom);
    if (!lb || !near(*lb, {c.Left, c.Bottom}, true, false)) return std::nullopt;
    if (!rb || !near(*rb, {c.Right, c.Bottom}, false, false)) return std::nullopt;
    if (!moved) return std::nullopt;
    float angle = 0;
    return DataMatrixGridLocator::FrameOf(Rounded(*lt), Rounded(*rt), Rounded(*lb), Rounded(*rb), c.Orientation,
                                          angle);
}

std::optional<std::pair<int32_t, int32_t>> DataMatrixSideFit::CountModules(const GrayImage& image,
                                                                           const Quadrilateral& quad,
                                                                           int32_t threshold) {
    const Point p0 = quad.P1, p1 = quad.P2, p2 = quad.P3, p3 = quad.P4;
    // The tracks a pixel or two inside the sides, each end moved along its
    // own side, so the line follows the track through the perspective.
    std::array<int32_t, 2> columns{}, rows{};
    for (int32_t d = 1; d <= 2; ++d) {
        columns[d - 1] = DataMatrixGridLocator::CountModules(
            image.RunLengthsAlongLine(Toward(p0, p2, d), Toward(p1, p3, d), threshold));
        rows[d - 1] = DataMatrixGridLocator::CountModules(
            image.RunLengthsAlongLine(Toward(p3, p2, d), Toward(p1, p0, d), threshold));
    }
    for (int32_t r : rows)
        for (int32_t col : columns)
            if (DataMatrixSymbolSize::Lookup(r, col)) return std::pair{col, r};
    return std::nullopt;
}

}  // namespace zelkar::recognition
