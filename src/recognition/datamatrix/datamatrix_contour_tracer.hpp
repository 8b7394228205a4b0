#pragma once
// The contour tracer: from each corner of a candidate's box it follows the
// outline of the dark region along the two sides that meet there, checks
// their lengths, angle and proportions and counts the runs along them; the
// corner whose legs show the fewest runs holds the solid L.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/datamatrix/datamatrix_candidate.hpp"
#include "recognition/datamatrix/whole_line_levels.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

struct DataMatrixContourTracer {
    struct Corner {
        int32_t Score = 0;
        uint32_t Code = 0;
    };

    // Drops every candidate without a passing corner, keeping the order.
    // `levels`, when given, belongs to this image (else one is made for the call).
    static void Trace(std::vector<DataMatrixCandidate>& candidates, const GrayImage& image,
                      WholeLineLevels* levels = nullptr);
    // Sets the orientation on success. `levels`, when given, belongs to this
    // image: the levels of upright and level legs (whole image columns and
    // rows) come from it.
    static bool TraceCandidate(DataMatrixCandidate& candidate, const GrayImage& image,
                               WholeLineLevels* levels = nullptr);
    // What the square and the perspective tests of one corner share, made
    // when first needed: the walk in from the corner, the ends of the traced
    // legs and the run counts along the two sides.
    struct CornerTrace {
        bool Walked = false;
        std::optional<Point> Start, C, D, G;
        std::optional<size_t> SideRuns, OtherSideRuns;
    };

    // code: one of the four corner codes, tried with its own settings;
    // perspective: legs and corner as a tilted symbol shows them. `trace`,
    // when given, holds this corner's traces of this candidate and image.
    // Unless scored, a passing corner's score is 0 (its runs are not counted).
    static std::optional<Corner> TraceCorner(const DataMatrixCandidate& candidate, const GrayImage& image, uint32_t code,
                                             bool perspective = false, WholeLineLevels* levels = nullptr,
                                             CornerTrace* trace = nullptr, bool scored = true);
    // The Otsu level along a line (GrayImage::OtsuThresholdAlongLine).
    static uint8_t LineLevel(const GrayImage& image, Point a, Point b, WholeLineLevels* levels);

    // The point where a walk from the corner by the step meets a pixel of
    // 128 or less within 49 moves.
    static std::optional<Point> WalkInFromCorner(Point corner, Point step, const GrayImage& image);
    // The first of the leg's last five points but the newest, each moved by
    // the jump, that is dark.
    static std::optional<Point> JumpGap(Point jump, const std::vector<Point>& leg, const GrayImage& image);
    static bool IsNearRightAngle(bool square, double radians);
    static bool IsRightTriangle(Point c, Point d, Point g, float x);
};

}  // namespace zelkar::recognition
