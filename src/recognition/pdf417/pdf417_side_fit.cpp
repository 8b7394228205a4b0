// The sides of a PDF417 symbol in perspective: the outer edges of the start
// pattern's wide bar and of the stop pattern's closing bar, and the outer
// envelopes of the first and last rows, fitted as lines and crossed.
#include <algorithm>
#include <array>
#include <cmath>

#include "recognition/core/box_side_fit.hpp"
#include "recognition/pdf417/pdf417_row_reader.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

Point Rounded(const PointF& p) {
    return {SaturatingCast<int32_t>(std::nearbyint(p.X)), SaturatingCast<int32_t>(std::nearbyint(p.Y))};
}

}  // namespace

std::optional<Quadrilateral> Pdf417RowReader::FittedCorners(const GrayImage& image) const {
    const BoxSideFit::Box box{std::min(Corners.P1.X, Corners.P3.X), std::min(Corners.P1.Y, Corners.P2.Y),
                              std::max(Corners.P2.X, Corners.P4.X), std::max(Corners.P3.Y, Corners.P4.Y)};
    const int32_t w = box.Right - box.Left, h = box.Bottom - box.Top;
    if (w < 20 || h < 6 || !(ModuleWidth > 0)) return std::nullopt;
    // Scans start two modules outside the corners' box (a corner of the row
    // hits may lie a row inside the symbol) and reach 30 % across it.
    const int32_t margin = 3 + static_cast<int32_t>(2 * ModuleWidth);
    const auto t = static_cast<int32_t>(Threshold + 0.5);
    const auto left = BoxSideFit::Fit(image, box, BoxSide::Left, t, margin, w * 3 / 10);
    const auto right = BoxSideFit::Fit(image, box, BoxSide::Right, t, margin, w * 3 / 10);
    const auto top = BoxSideFit::Fit(image, box, BoxSide::Top, t, margin, h * 3 / 10);
    const auto bottom = BoxSideFit::Fit(image, box, BoxSide::Bottom, t, margin, h * 3 / 10);
    if (!left || !right || !top || !bottom) return std::nullopt;
    const auto tl = BoxSideFit::Intersect(*left, *top), tr = BoxSideFit::Intersect(*right, *top);
    const auto bl = BoxSideFit::Intersect(*left, *bottom), br = BoxSideFit::Intersect(*right, *bottom);
    if (!tl || !tr || !bl || !br) return std::nullopt;
    const std::array<PointF, 4> fitted{*tl, *tr, *bl, *br};
    // The row hits' corners may lie well inside a tilted symbol's: its
    // corners reach a little beyond their box.
    const double outX = margin + 0.08 * w, outY = margin + 0.25 * h;
    for (const PointF& p : fitted) {
        if (p.X < box.Left - outX || p.X > box.Right + outX || p.Y < box.Top - outY || p.Y > box.Bottom + outY)
            return std::nullopt;
    }
    // Each side at least half as long as its opposite one.
    const double leftLength = std::hypot(bl->X - tl->X, bl->Y - tl->Y);
    const double rightLength = std::hypot(br->X - tr->X, br->Y - tr->Y);
    if (2 * leftLength < rightLength || 2 * rightLength < leftLength || leftLength < 6) return std::nullopt;
    return Quadrilateral{Rounded(*tl), Rounded(*tr), Rounded(*bl), Rounded(*br)};
}

std::optional<std::vector<int32_t>> Pdf417RowReader::ReadByFittedSides(GrayImage& image, int32_t& level) {
    level = EcLevel;
    const auto fitted = FittedCorners(image);
    if (!fitted) return std::nullopt;
    const Quadrilateral kept = Corners;
    Corners = *fitted;
    CodewordModuleWidths = true;
    auto list = ReadRowsBetweenCorners(image, level);
    CodewordModuleWidths = false;
    if (!list) Corners = kept;
    return list;
}

}  // namespace zelkar::recognition
