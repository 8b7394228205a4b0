#pragma once
// The grid locator: names the corners of a candidate's symbol by its
// orientation code, counts the modules along the two clock tracks (with
// shifted tracks for the refinement of later attempts), and hands corners,
// counts and threshold to the grid sampler.

#include <cstdint>
#include <optional>
#include <vector>

#include "recognition/core/bit_vector.hpp"
#include "recognition/core/gray_image.hpp"
#include "recognition/core/corner_points.hpp"
#include "recognition/datamatrix/datamatrix_candidate.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

struct DataMatrixGridLocator {
    struct Located {
        std::optional<BitGrid> Grid;
        // P0, P1, P3, P2 of the symbol frame: round the symbol.
        std::vector<Point> Corners;
        float Angle = 0;  // 0, 90, 180 or 270
    };
    struct SizePair {
        int32_t Columns = 0;
        int32_t Rows = 0;
    };

    // What the attempts on one quadrilateral of one image share: its
    // threshold, its track counts, the counts of the shifted tracks, and the
    // module counts sampled so far. A grid of counts sampled before would be
    // the same grid again: the sampler then gives none (its attempt could
    // only repeat an earlier one).
    struct AttemptMemo {
        std::optional<int32_t> Threshold;
        std::optional<SizePair> Counts;
        // Per shifted track i (from 1): its column and row counts.
        std::vector<SizePair> Shifted;
        std::vector<SizePair> Sampled;
        // The grid shapes the caller reads (width, height), when it says:
        // counts whose grid can have no such shape are not sampled.
        bool (*Reads)(int32_t width, int32_t height) = nullptr;
    };

    static Located Locate(const GrayImage& image, const DataMatrixCandidate& candidate, int32_t attempt,
                          AttemptMemo* memo = nullptr);
    static SizePair EstimateSize(const GrayImage& image, const DataMatrixCandidate& candidate, int32_t attempt,
                                 AttemptMemo* memo = nullptr);
    // The symbol-frame quadrilateral of the box and its angle.
    static Quadrilateral CornersOf(const DataMatrixCandidate& candidate, float& angle);
    // The symbol frame of four image corners (left-top, right-top,
    // left-bottom, right-bottom) by the orientation code.
    static Quadrilateral FrameOf(const Point& lt, const Point& rt, const Point& lb, const Point& rb,
                                 uint32_t orientation, float& angle);
    static std::optional<BitGrid> Sample(const GrayImage& image, const Quadrilateral& quad, int32_t attempt, float angle,
                                         float share, AttemptMemo* memo = nullptr);

    // The primary counts along the clock tracks (steps 1 to 3 of sampling).
    static SizePair CountTrackModules(const GrayImage& image, const Quadrilateral& quad, int32_t threshold);
    static int32_t Threshold(const GrayImage& image, const Quadrilateral& quad);
    static int32_t CountModules(const std::vector<int32_t>& runs);
    static void CleanRuns(std::vector<int32_t>& runs);
    static std::vector<int32_t> ModeValues(const std::vector<int32_t>& values);
    static void ReconcileCounts(const std::vector<int32_t>& columns, const std::vector<int32_t>& rows, SizePair& size);
    static void ShiftSigns(float angle, int32_t& s1, int32_t& s2);
};

}  // namespace zelkar::recognition
