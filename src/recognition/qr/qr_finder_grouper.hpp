#pragma once
// Finder patterns grouped into QR Code triples: every ordered choice of three
// patterns is tested for a right angle at the first and matching sides,
// scored by the timing patterns between the inner corners, and the best
// kept; then the patterns' cuts are re-aimed along the triple's sides and the
// four outer corners estimated, the fourth from an alignment pattern when one
// is found. Stateless.

#include <cstdint>
#include <optional>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/core/scan_run_analysis.hpp"
#include "recognition/qr/qr_finder_geometry.hpp"
#include "recognition/qr/qr_finder_triple.hpp"

namespace zelkar::recognition {

struct TripleTolerances {
    float StrictAngle = 0.17453292f;  // 10 degrees
    float LooseAngle = 1.0471976f;    // 60 degrees
    float AxisDeviation = 0.20943952f;  // 12 degrees
    float StrictLength = 0.05f;
    float LooseLength = 0.2f;
};

struct QrFinderGrouper {
    static constexpr size_t kMaxPatterns = 200;

    // More than 200 patterns: ArgumentException.
    static std::vector<QrFinderTriple> GroupIntoTriples(const std::vector<QrFinderPatternPtr>& patterns,
                                                        const GrayImage& image);
    // Sets the corners (and the alignment fields) of each triple; a triple
    // whose estimate fails keeps what it had.
    static void RefineTriples(std::vector<QrFinderTriple>& triples, const GrayImage& image);

    static std::vector<QrFinderTriple> CandidateTriples(const std::vector<QrFinderPatternPtr>& patterns,
                                                        const QrFinderPatternPtr& corner, const GrayImage& image);
    static std::vector<QrFinderTriple> GroupExhaustive(const std::vector<QrFinderPatternPtr>& patterns,
                                                       const GrayImage& image);
    static std::vector<QrFinderTriple> GroupBestPerCorner(const std::vector<QrFinderPatternPtr>& patterns,
                                                          const GrayImage& image);
    static bool IsTripleCandidate(const QrFinderPattern& a, const QrFinderPattern& b, const QrFinderPattern& c,
                                  const TripleTolerances& tolerances);
    static float MeanWidthBetween(const QrFinderPattern& p, const QrFinderPattern& q);
    static double AxisDeviation(const QrFinderPattern& p, const LineEquation& line);
    static double MaxAxisDeviation(const QrFinderPattern& a, const QrFinderPattern& b, const QrFinderPattern& c);
    static int32_t TimingScore(const QrFinderPattern& a, const QrFinderPattern& b, const QrFinderPattern& c,
                               const GrayImage& image);
    static PointF InnerCornerPoint(const QrFinderPattern& p, const QrFinderPattern& toward,
                                   const QrFinderPattern& then);
    static bool AnyTimingRun(const std::vector<PixelRunList>& lists, float n, float m);
    static bool IsTimingRun(const PixelRunList& runs, float n, float m);
    static const QrFinderTriple& BetterTriple(const QrFinderTriple& t1, const QrFinderTriple& t2);
    static float TripleSpan(const QrFinderTriple& t);
    static void ReaimAxes(QrFinderTriple& t, const GrayImage& image);
    static void ReaimAxisCut(QrFinderPattern& p, const LineEquation& line, const GrayImage& image);

    static void EstimateCorners(QrFinderTriple& t);
    static PointF TopLeftOuterCorner(const QrFinderPattern& a, LineEquation lab, LineEquation lac, bool square,
                                     PointF d0);
    static PointF OuterCornerOf(const QrFinderPattern& p, const LineEquation& l1, const LineEquation& l2, bool square,
                                PointF target);
    static void RefineFourthCorner(QrFinderTriple& t, const GrayImage& image);
    static bool CornerFromAlignment(QrFinderTriple& t, const GrayImage& image);
    static std::optional<AlignmentCandidate> FindAlignmentCandidate(const QrFinderTriple& t, const GrayImage& image);
};

}  // namespace zelkar::recognition
