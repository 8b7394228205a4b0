#pragma once
// The outer corners of a QR Code symbol from its finder triple: the three
// finder corners moved onto the finder patterns' outer corners, and the
// fourth corner found as the meeting point of the bottom and right edges,
// traced by rays cast across each edge. The same edge finder re-measures a
// finder pattern along its outer edges. A missing finder corner is
// (-10000, -10000), a missing traced edge end (-100, -100); the corner
// concerned then keeps its previous estimate.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/core/homography_matrix.hpp"
#include "recognition/qr/qr_finder_triple.hpp"

namespace zelkar::recognition {

struct EdgeCandidate {
    double Score = 0;
    Point A, B;
};

struct QrCornerEstimator {
    static constexpr float kNoCorner = -10000.0f;
    static constexpr float kNoEdge = -100.0f;

    // Refines the triple's four corner points in place.
    static void EstimateFourthCorner(QrFinderTriple& triple, const GrayImage& image);
    // May replace the pattern's two axis cuts by cuts along its outer edges.
    static void ProbeFinderEdge(QrFinderPattern& pattern, const GrayImage& image);

    static int32_t SymbolThreshold(const QrFinderTriple& triple, const GrayImage& image);
    // The histogram of the nearest-sample warp of the picture through the
    // mapping, made without the warped picture.
    static std::array<int32_t, 256> WarpedHistogram(const GrayImage& image, int32_t width, int32_t height,
                                                    const HomographyMatrix& mapping);
    static void RefineFinderCorners(QrFinderTriple& triple, const GrayImage& image, int32_t threshold);
    static PointF FinderOuterCorner(const QrFinderPattern& pattern, PointF reference1, PointF reference2,
                                    const GrayImage& image, int32_t threshold);
    static void AcceptCorner(PointF& current, PointF candidate, const QrFinderPattern& pattern, double factor);
    // The pattern's outer edge on the side facing away from the target.
    static std::optional<EdgeCandidate> FindFinderEdge(const QrFinderPattern& pattern, PointF target,
                                                       double minFraction, double scoreCap, const GrayImage& image,
                                                       int32_t threshold);
    static double DarkFraction(Point p, Point q, const GrayImage& image, int32_t threshold);
    // The angle at `from` between the direction to `point` and (1, 1) is at most pi/2.
    static bool IsDiagonalSide(PointF point, PointF from);
    static void LocateFourthCorner(QrFinderTriple& triple, const GrayImage& image, int32_t threshold);
    static PointF TraceFarEdge(const QrFinderPattern& near, const QrFinderPattern& opposite, PointF startCorner,
                               PointF topLeft, PointF fourth, PointF oppositeCorner, const GrayImage& image,
                               int32_t threshold);
    static int32_t FinderThreshold(const QrFinderPattern& pattern, const GrayImage& image);
};

}  // namespace zelkar::recognition
