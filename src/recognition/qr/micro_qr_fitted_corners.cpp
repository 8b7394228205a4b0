// The corners of a Micro QR symbol in perspective: its four sides fitted as
// lines (the finder's edges and the envelope of the timing and data modules
// along each side) and crossed. The finder's frame makes a parallelogram,
// which a tilted symbol is not.
#include <algorithm>
#include <array>
#include <cmath>

#include "recognition/core/box_side_fit.hpp"
#include "recognition/qr/micro_qr_locator.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

bool NearAxis(PointF a, PointF b) {
    const double dx = std::abs(double{b.X} - a.X), dy = std::abs(double{b.Y} - a.Y);
    const double t = std::tan(25 * 3.141592653589793 / 180);
    return dy <= t * dx || dx <= t * dy;
}

}  // namespace

std::optional<MicroQrGeometry> MicroQrLocator::FittedCorners(const MicroQrGeometry& g, const GrayImage& image) {
    std::array<PointF*, 4> corners{};
    MicroQrGeometry fitted = g;
    corners = {&fitted.FinderCorner, &fitted.SideAEnd, &fitted.FarCorner, &fitted.SideBEnd};
    if (!NearAxis(g.FinderCorner, g.SideAEnd) || !NearAxis(g.FinderCorner, g.SideBEnd)) return std::nullopt;
    float x0 = corners[0]->X, x1 = x0, y0 = corners[0]->Y, y1 = y0;
    for (const PointF* p : corners) {
        x0 = std::min(x0, p->X), x1 = std::max(x1, p->X), y0 = std::min(y0, p->Y), y1 = std::max(y1, p->Y);
    }
    const BoxSideFit::Box box{SaturatingCast<int32_t>(x0), SaturatingCast<int32_t>(y0), SaturatingCast<int32_t>(x1),
                              SaturatingCast<int32_t>(y1)};
    const int32_t w = box.Right - box.Left, h = box.Bottom - box.Top;
    const int32_t modules = g.Count + 7;
    if (w < 10 || h < 10 || modules <= 7 || int64_t{w} * h > 4000000) return std::nullopt;
    // The parallelogram's corners away from the finder may lie modules off
    // (the finder's modules are the far ones when the symbol tilts away at
    // its side): scans start 2.5 modules outside its box on the finder's
    // sides (the quiet zone and a half) and 4 on the others, and reach a
    // third into it.
    const double module = static_cast<double>(std::min(w, h)) / modules;
    const int32_t near = 1 + static_cast<int32_t>(2.5 * module), far = 1 + static_cast<int32_t>(4 * module);
    const bool finderLeft = 2 * double{g.FinderCorner.X} < double{x0} + x1;
    const bool finderTop = 2 * double{g.FinderCorner.Y} < double{y0} + y1;
    const int32_t t = SymbolThreshold(g, image);
    // The sides away from the finder hold data modules only: a sixth of the positions on the line will do.
    const auto fit = [&](BoxSide side, bool nearSide, int32_t extent) {
        return BoxSideFit::Fit(image, box, side, t, nearSide ? near : far, extent / 3, 1.0 / 6);
    };
    const auto left = fit(BoxSide::Left, finderLeft, w), right = fit(BoxSide::Right, !finderLeft, w);
    const auto top = fit(BoxSide::Top, finderTop, h), bottom = fit(BoxSide::Bottom, !finderTop, h);
    if (!left || !right || !top || !bottom) return std::nullopt;
    std::array<std::optional<PointF>, 4> found{BoxSideFit::Intersect(*left, *top), BoxSideFit::Intersect(*right, *top),
                                               BoxSideFit::Intersect(*right, *bottom),
                                               BoxSideFit::Intersect(*left, *bottom)};
    // Each corner of the geometry takes the fitted corner nearest it, within half the symbol.
    const double reach = std::max(w, h) / 2.0;
    std::array<bool, 4> taken{};
    for (PointF* c : corners) {
        size_t best = 4;
        double bestDistance = reach;
        for (size_t k = 0; k < 4; ++k) {
            if (!found[k] || taken[k]) continue;
            const double d = std::hypot(double{found[k]->X} - c->X, double{found[k]->Y} - c->Y);
            if (d <= bestDistance) best = k, bestDistance = d;
        }
        if (best == 4) return std::nullopt;
        taken[best] = true;
        *c = *found[best];
    }
    return fitted;
}

}  // namespace zelkar::recognition
