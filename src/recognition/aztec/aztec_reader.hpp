#pragma once
// The Aztec reader: bull's-eye search along image rows, the symbol's extent
// and three samplings of its module window around each bull's eye, and the
// data layers of an oriented grid read into corrected, unstuffed bits.
// Geometry is in pixels, x to the right and y downward.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "recognition/aztec/aztec_scan_image.hpp"
#include "recognition/aztec/aztec_symbol_grid.hpp"
#include "recognition/core/bit_vector.hpp"
#include "recognition/core/decoded_result.hpp"
#include "recognition/core/corner_points.hpp"
#include "symbology/bar_code_read_type.hpp"

namespace zelkar::recognition {

// A bull's eye found on one scan line.
struct AztecBullsEyeCandidate {
    // The line's end points.
    Point LineStart, LineEnd;
    // Pixels before the pattern's first run, and up to its last run.
    int32_t StartOffset = 0;
    int32_t EndOffset = 0;
    int32_t PatternWidth = 0;
    // PatternWidth / (runs - 1), integer division.
    float ModuleEstimate = 0;
    bool IsFullRange = false;
    bool IsHorizontal = true;
    bool IsSelected = true;
    int32_t CentreX = 0;
    int32_t CentreY = 0;
    int32_t GroupIndex = -1;

    // The pattern of runs[first .. last] on the line from start to end.
    AztecBullsEyeCandidate(const std::vector<int32_t>& runs, int32_t first, int32_t last, Point start, Point end);
    // The same with the runs before `first` already summed (`before`).
    AztecBullsEyeCandidate(const std::vector<int32_t>& runs, int32_t first, int32_t last, Point start, Point end,
                           int64_t before);
    Point Centre() const { return {CentreX, CentreY}; }
    // ModuleEstimate difference, truncated.
    int32_t CompareTo(const AztecBullsEyeCandidate& other) const;
};

// A ring pattern along a row whose bull's eye did not pass the upright
// checks (a turned symbol, or none at all): the middle of its centre run.
struct AztecRingHit {
    PointF Centre;
    float Module = 0;
    bool IsFullRange = false;
};

// The square of a bull's eye's symbol as the ring search finds it.
struct AztecExtent {
    // Top-left, top-right, bottom-left, bottom-right.
    Quadrilateral Corners;
    // The module size and its rounded value (at least 1).
    float ModuleSize = 0;
    int32_t U = 0;
    // Darkness of the last quiet ring (1 dark, 0 light, -1 none).
    int32_t QuietColour = -1;
    // False when the edge refinement collapsed the box.
    bool Refined = false;
};

enum class AztecSamplingMode : int32_t { Perspective = 0, RowDifferences = 1, RunLengthRows = 2 };

struct AztecReader {
    static constexpr uint64_t kReadType = static_cast<uint64_t>(ToBits(BarCodeReadType::Aztec));

    // Reads every Aztec symbol of the image and appends one result per
    // symbol; false when no bull's eye was found. An expired flag, when
    // given, ends the reading between rows and bull's eyes; line levels, when
    // given, are the scan's thresholds of whole rows and columns.
    static bool Read(const GrayImage& image, ResultLog& results, const std::atomic<bool>* expired = nullptr,
                     LineLevels* levels = nullptr);

    // The result of a grid, or null when its codewords do not correct or its
    // text does not decode or is blank; frameAngle (degrees) is added to the
    // grid's rotation.
    static std::shared_ptr<DecodedResult> DecodeGrid(const AztecSymbolGrid& grid, double frameAngle);

    // Bull's-eye search (one line's runs, from run index first).
    static void FindBullsEyes(const std::vector<int32_t>& runs, int32_t first, Point lineStart, Point lineEnd,
                              std::vector<AztecBullsEyeCandidate>& candidates, AztecScanImage& image);
    // The same, keeping the ring patterns that fail the checks in unverified
    // (up to kMaxRingHits of them).
    static void FindBullsEyes(const std::vector<int32_t>& runs, int32_t first, Point lineStart, Point lineEnd,
                              std::vector<AztecBullsEyeCandidate>& candidates, AztecScanImage& image,
                              std::vector<AztecRingHit>* unverified);
    static constexpr size_t kMaxRingHits = 4096;
    // Reads the symbols around ring hits away from the candidates already
    // read: rings measured along rays, no upright checks.
    static void ReadRingHits(const std::vector<AztecRingHit>& hits, const std::vector<AztecBullsEyeCandidate>& read,
                             AztecScanImage& image, ResultLog& results);
    // `before`: the sum of the runs before `index`, or -1 to sum them here.
    static std::optional<AztecBullsEyeCandidate> TryCandidateAt(const std::vector<int32_t>& runs, int32_t index,
                                                                int32_t count, Point lineStart, Point lineEnd,
                                                                int64_t before = -1);
    // The candidate of the window of count runs at index, which the caller
    // has found passing; before is the sum of the runs before index.
    static AztecBullsEyeCandidate CandidateAt(const std::vector<int32_t>& runs, int32_t index, int32_t count,
                                              Point lineStart, Point lineEnd, int64_t before);
    static bool RunsLookLikeRings(const std::vector<int32_t>& runs, int32_t index, int32_t count);
    static Point RecentreCandidate(const AztecBullsEyeCandidate& candidate, AztecScanImage& image);
    static void GroupCandidates(std::vector<AztecBullsEyeCandidate>& candidates, AztecScanImage& image);
    static void ChooseBestInGroup(std::vector<AztecBullsEyeCandidate*>& group, AztecScanImage& image);

    // Extent and sampling of one candidate; corners gets top-left, top-right,
    // bottom-left, bottom-right (all zero when the ring search fails).
    static std::optional<ModuleWindow> FindExtent(const AztecBullsEyeCandidate& candidate, int32_t mode,
                                                  AztecScanImage& image, Quadrilateral& corners);
    // The ring search and extents that FindExtent does before sampling, and
    // the sampling of one mode; none without a ring radius.
    static std::optional<AztecExtent> MeasureExtent(const AztecBullsEyeCandidate& candidate, AztecScanImage& image);
    static std::optional<ModuleWindow> SampleExtent(const AztecExtent& extent, const AztecBullsEyeCandidate& candidate,
                                                    int32_t mode, AztecScanImage& image);
    // Runs between the two points (clamped); a negative threshold is the
    // line's Otsu threshold. With a limit, only the first `limit` runs.
    static std::vector<int32_t> RunLengthsBetween(Point from, Point to, int32_t threshold, AztecScanImage& image);
    static std::vector<int32_t> RunLengthsBetween(Point from, Point to, int32_t threshold, AztecScanImage& image,
                                                  size_t limit);
    // The last pixel of the point's darkness (threshold 128) walking left (0),
    // up (1), right (2) or down (3); (0, 0) when the walk reaches the border.
    static Point EdgeOfRun(Point p, int32_t direction, const AztecScanImage& image);
    // Strictly inside the box of that corner and size.
    static bool PointInBox(Point p, Point topLeft, Point size);
    static float EstimateModuleSize(Point centre, AztecScanImage& image);
    // n x n module centres through the perspective map of the corners.
    static BitGrid SampleByPerspective(const Quadrilateral& corners, int32_t n, int32_t threshold,
                                       const AztecScanImage& image);
    // Mode 2: module rows from the run lengths of every pixel row of the box;
    // rows of the quiet colour (1 dark, 0 light, -1 none) made of one run
    // are left out.
    static std::optional<ModuleWindow> SampleByRunLengthRows(Point topLeft, Point bottomRight, float moduleSize,
                                                             int32_t u, bool fullRange, int32_t quietColour,
                                                             AztecScanImage& image);
    // Each run replaced by its module count at u pixels a module (u > 0).
    static std::vector<int32_t>& RunsToModules(std::vector<int32_t>& runs, int32_t u);
    static int32_t CountEqualRows(const std::vector<std::vector<int32_t>>& rows, const std::vector<int32_t>& row);

    // Row-run sampling of the extent box.
    // (module count, module size); count -1 for a box under two pixels high.
    static std::pair<int32_t, float> EstimateModuleCount(Point topLeft, Point bottomRight,
                                                         const AztecScanImage& image);
    static std::optional<ModuleWindow> SampleByRowRuns(Point topLeft, Point bottomRight, const AztecScanImage& image,
                                                       int32_t n, float moduleSize);

    // The corrected, unstuffed data bits of an oriented grid as '0'/'1';
    // none when the codewords do not correct.
    static std::optional<std::string> ReadSymbol(const AztecSymbolGrid& grid);
    // Outer and inner modules of every data-layer position, in reading order.
    static std::pair<std::string, std::string> ReadLayerModules(const AztecSymbolGrid& grid);
    // The codewords (data first) of the layer modules.
    static std::vector<int32_t> FormCodewords(const std::string& outer, const std::string& inner, int32_t bits);
    static std::optional<std::vector<int32_t>> CorrectErrors(const std::vector<int32_t>& codewords,
                                                             int32_t checkCodewords, int32_t layers);
    // The data bits of corrected data codewords of b bits, stuffed bits
    // removed.
    static std::string UnstuffedBits(const std::vector<int32_t>& dataCodewords, int32_t bits);
    // 6, 8, 10 or 12 bits; an out-of-range failure outside 1-32 layers.
    static int32_t CodewordSize(int32_t layers);
};

}  // namespace zelkar::recognition
