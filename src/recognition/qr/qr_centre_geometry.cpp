/*
 * Predicts where the alignment pattern should lie from the three finder centres, searches the
 * picture around that point, and recomputes the symbol's four outer corners from the points found.
 * FindAlignment scores small dark regions by the light and dark rings around them. Realign uses
 * its result as the fourth reference point, or the existing bottom right corner when there is
 * none, and extends the mapping of modules to picture out to the symbol's corners.
 */
#include "recognition/qr/qr_centre_geometry.hpp"

#include <array>
#include <cmath>

#include "recognition/core/binarizer.hpp"
#include "recognition/core/geometry_2d.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/core/projective_transform.hpp"
#include "recognition/qr/qr_finder_geometry.hpp"
#include "util/grids.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

double Length(PointF v) { return std::hypot(static_cast<double>(v.X), static_cast<double>(v.Y)); }

}  // namespace

std::optional<PointF> QrCentreGeometry::FindAlignment(const QrFinderTriple& t, const GrayImage& image,
                                                      int32_t dimension) {
    if (dimension < 25) return std::nullopt;
    const PointF c0 = t.TopLeft->Centre(), c1 = t.TopRight->Centre(), c2 = t.BottomLeft->Centre();
    // Finder centres sit at module coordinates 3.5 and d - 3.5, so they are d - 7 modules apart,
    // and ux and uy are the picture steps of one module along the two axes.
    const float span = static_cast<float>(dimension - 7);
    const PointF ux{(c1.X - c0.X) / span, (c1.Y - c0.Y) / span}, uy{(c2.X - c0.X) / span, (c2.Y - c0.Y) / span};
    // The alignment centre is at d - 6.5, which is d - 10 modules from the top left finder centre:
    // for d = 25 it is at 18.5, 15 modules away.
    const float k = static_cast<float>(dimension - 10);
    const PointF predicted{c0.X + (ux.X + uy.X) * k, c0.Y + (ux.Y + uy.Y) * k};
    const double m = (Length(ux) + Length(uy)) / 2;
    // Written as a negated comparison so that a NaN module size is rejected together with sizes
    // below one pixel.
    if (!(m >= 1) || !std::isfinite(predicted.X) || !std::isfinite(predicted.Y)) return std::nullopt;
    const int32_t reach = SaturatingCast<int32_t>(6 * m + 1);
    const Point p = Geometry2D::RoundPoint(predicted.X, predicted.Y);
    const Rectangle box = ImageOps::ClipToImage(image, {p.X - reach, p.Y - reach, 2 * reach + 1, 2 * reach + 1});
    if (box.Width <= 0 || box.Height <= 0) return std::nullopt;
    const GrayImage bin =
        Binarizer::BinarizeAdaptive(ImageOps::Crop(image, box), SaturatingCast<int32_t>(2 * m + 0.5), 0.05f);
    // Light at one module from the centre, dark at two, along the symbol's
    // axes and diagonals.
    auto darkAt = [&](float x, float y) {
        // Picture coordinates become crop coordinates here. A point outside the crop reads as
        // light, which helps the inner ring's score and costs the outer ring's.
        const int32_t px = SaturatingCast<int32_t>(x) - box.X, py = SaturatingCast<int32_t>(y) - box.Y;
        if (px < 0 || py < 0 || px >= bin.Width || py >= bin.Height) return false;
        return bin.Pixels[static_cast<size_t>(px) + static_cast<size_t>(py) * static_cast<size_t>(bin.Width)] == 0;
    };
    SByteGrid mark(bin.Width, bin.Height, 255);
    for (size_t i = 0; i < bin.Pixels.size(); ++i)
        if (bin.Pixels[i] == 0) mark.Cells[i] = 0;
    std::optional<PointF> best;
    // Eight directions with two tests each give at most 16. A region needs 14 or more to be taken
    // first, or exactly 13 if it is closer than four modules.
    int32_t bestScore = 13;
    double bestDistance = 4 * m;
    for (const PixelRegion& r : QrFinderGeometry::FindRegions(mark)) {
        const Rectangle b = r.Bounds->GetRectangle();
        // The centre is a single dark module: with m = 4, regions with a side over 10 pixels or
        // with fewer than 4 pixels are skipped.
        if (std::max(b.Width, b.Height) > 2 * m + 2 || r.Pixels.size() * 4 < m * m) continue;
        const float cx = r.CentroidX + static_cast<float>(box.X), cy = r.CentroidY + static_cast<float>(box.Y);
        const double distance = Geometry2D::DistanceF(cx, cy, predicted.X, predicted.Y);
        // The limit moves with the best region so far: a better score may win from up to one
        // module farther away, but not beyond that.
        if (distance >= bestDistance + m) continue;
        int32_t score = 0;
        for (int32_t i = -1; i <= 1; ++i)
            for (int32_t j = -1; j <= 1; ++j) {
                if (i == 0 && j == 0) continue;
                const float dx = ux.X * static_cast<float>(i) + uy.X * static_cast<float>(j);
                const float dy = ux.Y * static_cast<float>(i) + uy.Y * static_cast<float>(j);
                if (!darkAt(cx + dx, cy + dy)) ++score;
                if (darkAt(cx + 2 * dx, cy + 2 * dy)) ++score;
            }
        if (score > bestScore || (score == bestScore && distance < bestDistance)) {
            bestScore = score;
            bestDistance = distance;
            best = PointF{cx, cy};
        }
    }
    return best;
}

std::optional<QrFinderTriple> QrCentreGeometry::Realign(const QrFinderTriple& t, const GrayImage& image,
                                                        int32_t dimension) {
    const float d = static_cast<float>(dimension);
    const PointF c0 = t.TopLeft->Centre(), c1 = t.TopRight->Centre(), c2 = t.BottomLeft->Centre();
    PointF fourth = t.BottomRightCorner;
    float at = d;  // module coordinate of the fourth point
    if (const auto alignment = FindAlignment(t, image, dimension)) {
        fourth = *alignment;
        // The alignment centre lies 6.5 modules inside the symbol's edge, while the traced corner
        // is the edge itself at d.
        at = d - 6.5f;
    }
    // Module coordinates to picture: the unit square to both quadrilaterals.
    const PerspectiveTransform toPicture =
        PerspectiveTransform::SquareToQuadrilateral(c0.X, c0.Y, c1.X, c1.Y, fourth.X, fourth.Y, c2.X, c2.Y);
    // The adjoint equals the inverse up to a scale factor, which a projective mapping ignores.
    // Both quadrilaterals must list their points in the same order: top left, top right, fourth,
    // bottom left.
    const PerspectiveTransform toSquare =
        PerspectiveTransform::SquareToQuadrilateral(3.5f, 3.5f, d - 3.5f, 3.5f, at, at, 3.5f, d - 3.5f).BuildAdjoint();
    const PerspectiveTransform map = toPicture.Times(toSquare);
    std::array<float, 8> corners = {0, 0, d, 0, d, d, 0, d};
    map.TransformPoints(corners);
    for (float v : corners)
        if (!std::isfinite(v)) return std::nullopt;
    // Only the corners of the copy change; the caller's triple keeps its own.
    QrFinderTriple r = t.CopyFrom();
    r.TopLeftCorner = {corners[0], corners[1]};
    r.TopRightCorner = {corners[2], corners[3]};
    r.BottomRightCorner = {corners[4], corners[5]};
    r.BottomLeftCorner = {corners[6], corners[7]};
    return r;
}

}  // namespace zelkar::recognition
