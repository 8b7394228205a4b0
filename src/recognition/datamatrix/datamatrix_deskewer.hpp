#pragma once
// The deskewer of the Data Matrix reader: finds the straight outer edges of
// a candidate's symbol, estimates its corners and the skew of its left edge,
// and cuts the region out turned upright, reduced to two levels (0 dark,
// 1 light) and trimmed to the symbol.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/core/corner_points.hpp"
#include "recognition/datamatrix/datamatrix_candidate.hpp"
#include "recognition/datamatrix/whole_line_levels.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

struct DeskewedCandidate {
    GrayImage Image;
    // (0, 0), (width - 1, 0), (0, height - 1), (width - 1, height - 1).
    Quadrilateral Frame;
    float SkewDegrees = 0;
};

struct DataMatrixDeskewer {
    // An edge run: first end (upper or left) and second end.
    using Segment = std::pair<Point, Point>;

    // None for a box above 250000 square pixels, edges not found, an upright
    // symbol, a skew below 0.5 degrees or unequal opposite sides; any failure
    // inside gives none as well. `levels`, when given, belongs to this image.
    static std::optional<DeskewedCandidate> DeskewCandidate(const GrayImage& image, const DataMatrixCandidate& candidate,
                                                            WholeLineLevels* levels = nullptr);
    // Corners TL, TR, BL, BR with a margin of 5 pixels, clamped into the
    // image. skewedOnly: none as well when the left side's skew is none.
    static std::optional<Quadrilateral> FindEdgeQuadrilateral(const GrayImage& image, Point topLeft, Point bottomRight,
                                                              WholeLineLevels* levels = nullptr, bool skewedOnly = false);
    // The skew in degrees of the left side from P1 down to P3 (positive when
    // P3 lies left of P1); none for a level side or one within 0.5 degrees of upright.
    static std::optional<float> Skew(Point p1, Point p3);
    static std::vector<Segment> SelectEdgeSegments(const GrayImage& image, Point topLeft, Point bottomRight,
                                                   const std::vector<Segment>& lines, WholeLineLevels* levels = nullptr);
    static bool IsAxisAligned(const std::vector<Segment>& segments, bool vertical);
    // The crossing of line a-b with line c-d, truncated; (-1, -1) when parallel.
    static Point IntersectLines(Point a, Point b, Point c, Point d);
    static bool HasEqualOppositeSides(Point tl, Point tr, Point bl, Point br);
    // The crop of the quadrilateral turned by the angle (degrees) about its
    // centre into a square twice its larger side, so that none of it is cut,
    // then reduced to two levels and trimmed.
    static GrayImage RotateRegion(const GrayImage& image, const Quadrilateral& quad, float angle);
};

}  // namespace zelkar::recognition
