#pragma once
// The search for QR Code and Micro QR finder patterns (the 7 x 7-module
// squares of dark ring, light ring and 3 x 3 dark core): rows of the picture
// are cut into runs, five runs are matched against 1:1:3:1:1, hits are
// clustered into candidates, and each candidate is checked by denser row
// scans, column scans and shape tests, then finished with its exact centre,
// two axis cuts and coverage. Stateless.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/core/scan_run_analysis.hpp"
#include "recognition/qr/qr_finder_pattern.hpp"

namespace zelkar::recognition {

// Folded angles (into [0, pi)) averaged as they come.
struct RunningMean {
    explicit RunningMean(double angle);
    void Add(double angle);
    double Mean = 0, Count = 0, Total = 0;
};

// Working buffers of the strip matcher, reused from strip to strip; the
// matches of the last strip stay in Matches.
struct QrStripScratch {
    std::vector<PixelRun> Runs, Merged, Twice;
    std::vector<RunPatternMatch> Matches, Second;
};

struct QrFinderPatternFinder {
    // With `expired` set by the scan's time limit, the search ends between
    // candidates and returns nothing. Where fewer than `fewest` candidates
    // would be found it returns nothing either, and stops as soon as that is
    // certain (a QR Code symbol needs three finders).
    static std::vector<QrFinderPatternPtr> FindFinderPatterns(const GrayImage& image,
                                                              const std::atomic<bool>* expired = nullptr,
                                                              size_t fewest = 1);

    // The hit of a finder crossed by the cut of half-length L through (x, y)
    // at the angle whose centre lies within 2 pixels of (x, y), or none.
    static std::optional<QrFinderRowHit> FinderNear(const GrayImage& image, float x, float y, double angle, float L);

    // Strip scans.
    static QrHitList ScanPoints(const GrayImage& image, const std::vector<Point>& points, int32_t offsetX,
                                int32_t offsetY);
    static QrHitList ScanRows(const GrayImage& image, int32_t step, int32_t offsetX, int32_t offsetY);
    // Rows cut into segments of the length overlapping by half, each at its
    // own threshold: a row whose brightest and darkest parts lie outside the
    // symbol (a white page, a dark surround) keeps the symbol's contrast.
    // Nothing for pictures no wider than a segment.
    static QrHitList ScanRowSegments(const GrayImage& image, int32_t length);
    // ScanRows (step 1, no offset) and ScanRowSegments in one pass a row.
    struct RowScanHits {
        QrHitList Rows, Segments;
    };
    static RowScanHits ScanRowsAndSegments(const GrayImage& image, int32_t length);
    // The segment hits not found on their whole row appended to the row hits
    // (both lists in row order, a row's segment hits apart in their ends, as
    // ScanRowsAndSegments gives them): a hit is the same by its row and both ends.
    static void AddSegmentHits(QrHitList& rowHits, const QrHitList& segmentHits);
    // The runs of the pixels binarised at the level (at most the level dark,
    // colour 0; else 255), as RunValuesOfRow gives them.
    // Binarizer::OtsuThresholdOfCounts over the levels lo .. hi (those of a
    // strip's darkest and lightest pixel), its splits scored apart.
    static int32_t StripLevel(std::span<const int32_t, 256> counts, int32_t lo, int32_t hi);
    // The strip's level when its grey range reaches smallestRange: StripLevel
    // of its counts between its darkest and lightest pixel (strips up to
    // kShortStrip pixels find their occupied levels without a pass over the 256).
    static constexpr size_t kShortStrip = 255;
    static std::optional<int32_t> ContrastLevel(std::span<const uint8_t> pixels, int32_t smallestRange);
    static void RunsAtLevel(std::span<const uint8_t> pixels, int32_t level, std::vector<PixelRun>& runs);
    static QrHitList ScanRowsInBox(const GrayImage& image, const Rectangle& box);
    static QrHitList ScanColumnsInBox(const GrayImage& image, const Rectangle& box);
    // The strip at its own Otsu threshold when its grey range reaches the limit.
    static std::optional<GrayImage> BinarizeIfContrast(const GrayImage& strip, int32_t smallestRange);
    static std::vector<RunPatternMatch> MatchFinderRuns(const GrayImage& binarized, float tolerance, float quality);
    static std::vector<RunPatternMatch> MatchFinderRuns(std::span<const uint8_t> binarized, float tolerance,
                                                        float quality);
    // With scratch buffers, the matches are those the buffers hold until the
    // next strip.
    static const std::vector<RunPatternMatch>& MatchFinderRuns(std::span<const uint8_t> binarized, float tolerance,
                                                               float quality, QrStripScratch& scratch);
    // MatchFinderRuns over the runs already in the scratch buffers.
    static const std::vector<RunPatternMatch>& MatchRuns(float tolerance, float quality, QrStripScratch& scratch);
    // The matches of a strip of gray pixels at its own threshold (none without
    // contrast); the scratch buffers hold the binarised strip and its runs.
    static const std::vector<RunPatternMatch>& MatchStrip(std::span<const uint8_t> pixels, float tolerance,
                                                          float quality, QrStripScratch& scratch);

    // Candidates from hits.
    static std::vector<QrHitList> ClusterHits(QrHitList hits, const HitClusterParams& params, bool useGrid);
    // With `shapeChecked`, only the candidates that pass the shape check.
    static std::vector<QrFinderPatternPtr> BuildCandidates(QrHitList rowHits, const HitClusterParams& params,
                                                           bool shapeChecked);
    static PointBounds BoundsOfHits(const QrHitList& hits);
    static PointF CentreOfHits(const QrHitList& hits);
    static float DistanceToClusterCentre(const QrHitList& hits, Point p);
    // |height - width| over the longer side.
    static float Elongation(const Rectangle& r);
    // The cluster of the hits (those ClusterHits makes, in its order) nearest
    // to the middle of the rectangle, the first on ties, copied into `chosen`:
    // the clusters are not kept in a list. False, `chosen` left as it is, when
    // the hits form no cluster.
    static bool TakeNearestCluster(QrHitList& hits, const HitClusterParams& params, const Rectangle& r,
                                   QrHitList& chosen);
    static void RescanRows(QrFinderPattern& candidate, const GrayImage& image, const HitClusterParams& params);
    // BuildCandidates (shape-checked), RescanRowsAll and the row check of
    // KeepRowCheckedAndMerge candidate by candidate: those the check turns
    // down (most on textures) are let go at once. With `expired` set the
    // rescans stop (the list is then incomplete).
    static std::vector<QrFinderPatternPtr> RowCheckedCandidates(QrHitList rowHits, const GrayImage& image,
                                                                const std::atomic<bool>* expired = nullptr);
    static void AddColumnHits(QrFinderPattern& candidate, const GrayImage& image, const HitClusterParams& params);
    // The columns within this reach of the middle column of a candidate's row
    // hits hold a hit of every cluster of column hits (clustered with these
    // parameters) that passes the cross check.
    static int32_t CrossingReach(const HitClusterParams& params);
    // The hits of ScanColumnsInBox over the candidate's column box, or none
    // when the columns within CrossingReach of the middle hold no hit: the
    // other columns are then left unread (a candidate without row hits has
    // every column read).
    static std::optional<QrHitList> ScanCrossingColumns(const GrayImage& image, const QrFinderPattern& candidate,
                                                        const HitClusterParams& params);
    // AddColumnHits where ScanCrossingColumns gives hits; false, the
    // candidate left as it is, where it gives none (a candidate that cannot
    // pass the cross check).
    static bool AddCrossingColumnHits(QrFinderPattern& candidate, const GrayImage& image,
                                      const HitClusterParams& params);
    // The candidates that pass the cross check, in order, those of
    // AddColumnHitsAll and KeepCrossChecked. With `expired` set the list is
    // incomplete; it is too where fewer than `fewest` would pass (the
    // candidates left are then not checked).
    static std::vector<QrFinderPatternPtr> CrossCheckedCandidates(const std::vector<QrFinderPatternPtr>& candidates,
                                                                  const GrayImage& image,
                                                                  const std::atomic<bool>* expired = nullptr,
                                                                  size_t fewest = 0);
    static void RescanRowsAll(const std::vector<QrFinderPatternPtr>& candidates, const GrayImage& image,
                              const HitClusterParams& params, const std::atomic<bool>* expired = nullptr);
    static void AddColumnHitsAll(const std::vector<QrFinderPatternPtr>& candidates, const GrayImage& image,
                                 const HitClusterParams& params, const std::atomic<bool>* expired = nullptr);
    // The shape check of a candidate with these row hits.
    static bool ShapeFits(const QrHitList& rowHits);
    static bool PassesRowCheck(const QrFinderPattern& candidate);
    static bool PassesCrossCheck(const QrFinderPattern& candidate);
    static std::vector<QrFinderPatternPtr> KeepRowCheckedAndMerge(const std::vector<QrFinderPatternPtr>& list);
    // The merge of KeepRowCheckedAndMerge, of candidates that passed the row check.
    static void MergeRowChecked(std::vector<QrFinderPatternPtr>& kept);
    static std::vector<QrFinderPatternPtr> KeepCrossChecked(const std::vector<QrFinderPatternPtr>& list);

    // Finishing: widths, centre, axis cuts, edge probe, coverage.
    static void FinalizePatterns(const std::vector<QrFinderPatternPtr>& candidates, const GrayImage& image);
    static void FinalizePattern(QrFinderPattern& candidate, const GrayImage& image);
    // FinalizePattern without the coverage.
    static void FinalizeCuts(QrFinderPattern& candidate, const GrayImage& image);
    static void RefineCentre(QrFinderPattern& candidate, const GrayImage& image);
    static void FindAxes(QrFinderPattern& candidate, const GrayImage& image);
    static const QrFinderRowHit& NearestHit(const QrHitList& hits, float x, float y);
    static std::optional<QrFinderRowHit> DominantDirectionCut(const GrayImage& image, float x, float y,
                                                              double startAngle, double step, int32_t steps, float L);
    static float EdgeAngleOfCut(const QrFinderRowHit& cut, const GrayImage& image);
    static RunningMean* FindAngleGroup(std::vector<RunningMean>& groups, double angle, float tolerance);
    static QrFinderRowHit RefineCutDirection(const QrFinderRowHit& cut, const GrayImage& image, float x, float y,
                                             float L);
    static std::optional<QrFinderRowHit> ShortestCutInFan(const GrayImage& image, float x, float y, double angle,
                                                          double step, int32_t steps, float L);
    static const QrFinderRowHit& CutCloserInAngle(const QrFinderRowHit& c1, const QrFinderRowHit& c2, double angle);
    static void ComputeCoverage(QrFinderPattern& candidate, const GrayImage& image);
    static double CoverageAlong(const QrFinderRowHit& a, const QrFinderRowHit& b, const GrayImage& image, float x,
                                float y);
    static bool PassesAxisCheck(const QrFinderPattern& candidate);
    // The axis check without the coverage: the centre lies on both cuts.
    static bool PassesCentreCheck(const QrFinderPattern& candidate);
    static std::vector<QrFinderPatternPtr> KeepAxisConsistent(const std::vector<QrFinderPatternPtr>& list);
    // FinalizePatterns and KeepAxisConsistent in one pass, the coverage made
    // only for candidates that pass the centre check (the others have theirs
    // left as it was). Where fewer than `fewest` would be kept the list is
    // incomplete (the candidates left are then not finished).
    static std::vector<QrFinderPatternPtr> FinishCandidates(const std::vector<QrFinderPatternPtr>& list,
                                                            const GrayImage& image, size_t fewest = 0);
};

}  // namespace zelkar::recognition
