#pragma once
// One PDF417 symbol candidate (corners and running estimates gathered from
// the pixel rows that showed a start and a stop pattern) and the three ways
// of reading its codewords: run-length rows voted into a grid, the scan grid
// and the module grid. The codeword list runs row by row from the top, data
// columns only, 0 for an unread codeword, the length descriptor first.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "recognition/core/bit_vector.hpp"
#include "recognition/core/gray_image.hpp"
#include "recognition/core/corner_points.hpp"
#include "recognition/pdf417/pdf417_row_grouper.hpp"

namespace zelkar::recognition {

// A pixel row on which a start pattern and the stop pattern after it were found.
struct Pdf417RowHit {
    double WidthInModules = 0;
    float ModuleWidth = 0;
    int32_t Threshold = 0;
    Point Start;  // first pixel of the start pattern
    Point End;    // last pixel of the stop pattern
};

// A codeword (0-928) and its cluster (0, 3, 6).
struct Pdf417Character {
    int32_t Codeword;
    int32_t Cluster;
};

// Row count, data column count and error-correction level.
struct Pdf417SymbolShape {
    int32_t Rows;
    int32_t Columns;
    int32_t Level;
};

// The straightened picture, made at most once per picture for all its candidates.
struct Pdf417DeskewCache {
    bool Done = false;
    std::optional<GrayImage> Image;
};

class Pdf417RowReader {
public:
    explicit Pdf417RowReader(const Pdf417RowHit& hit);

    // True when the hit continues this candidate, which then absorbs it.
    bool TryAddRow(const Pdf417RowHit& hit, const GrayImage& image);
    int32_t RoundedModuleWidth() const;
    // Moves the corners outward to the first and last full symbol rows.
    void ExtendCorners(GrayImage& image);
    // The best codeword list of the three strategies, or none; sets EcLevel
    // when it returns a list. Lists whose error correction succeeded are
    // preferred to lists whose correction failed.
    std::optional<std::vector<int32_t>> ReadCodewords(GrayImage& image);

    // ---- Strategies ----------------------------------------------------------
    std::optional<std::vector<int32_t>> ReadByRunLengthRows(GrayImage& image, int32_t& level);
    std::optional<std::vector<int32_t>> ReadByScanGrid(GrayImage& image, int32_t& level);
    std::optional<std::vector<int32_t>> ReadByModuleGrid(GrayImage& image, int32_t& level);
    // The run-length rows between the corners of the symbol's fitted sides
    // (a symbol in perspective); the corners stay when it reads nothing.
    std::optional<std::vector<int32_t>> ReadByFittedSides(GrayImage& image, int32_t& level);
    // The corrected list, or none when the correction fails or is impossible.
    static std::optional<std::vector<int32_t>> TryCorrectErrors(const std::optional<std::vector<int32_t>>& list,
                                                                int32_t level);

    // ---- Corner work ----------------------------------------------------------
    void WalkToFullRow(Point& a, Point& b, int32_t dx, int32_t dy, GrayImage& image) const;
    bool StopPatternNearEnd(std::span<const int32_t> runs) const;
    void TraceCorners(const GrayImage& image);
    static std::pair<bool, Point> ProbeNeighbour(int32_t direction, Point p, const GrayImage& image);
    void FindStopCorner(const GrayImage& image, bool top);

    // ---- Run-length rows --------------------------------------------------------
    // Scan lines from the left side to the right at equal fractions of each.
    std::optional<std::vector<int32_t>> ReadRowsBetweenCorners(GrayImage& image, int32_t& level);
    // The corners where the four sides, fitted as lines, cross; none when a
    // side does not fit or the corners leave the candidate's neighbourhood.
    std::optional<Quadrilateral> FittedCorners(const GrayImage& image) const;
    static bool PatternsClose(std::span<const int32_t> a, std::span<const int32_t> b);
    // Widths to modules with the running remainder; with detectAmbiguous a
    // fraction between 0.4 and 0.6 stops the pass and gives its index.
    std::pair<std::vector<int32_t>, int32_t> NormaliseWidths(std::span<const int32_t> widths,
                                                             bool detectAmbiguous) const;
    std::vector<int32_t> NormaliseCodewordWidths(std::span<const int32_t> widths) const;
    // The same without allocating: NormaliseWidths into `modules` (at least
    // as many as the widths), the ambiguous index returned (-1 for none);
    // NormaliseCodewordWidths of exactly 8 widths into `result`.
    int32_t NormaliseWidthsInto(std::span<const int32_t> widths, bool detectAmbiguous, std::span<int32_t> modules) const;
    void NormaliseCodewordInto(std::span<const int32_t> widths, std::span<int32_t, 8> result) const;
    static std::optional<Pdf417Character> DecodeCodeword(std::span<const int32_t> modules);
    static std::vector<std::pair<int32_t, int32_t>> IndicatorSequence(const std::vector<std::vector<int32_t>>& lines,
                                                                      bool left);
    static std::optional<Pdf417SymbolShape> EstimateSymbolShape(const std::vector<std::vector<int32_t>>& lines);
    // The most voted codeword of each cell, row-major, 0 for no vote.
    static std::vector<int32_t> FillCodewordGrid(const std::vector<std::vector<int32_t>>& lines, int32_t columns,
                                                 int32_t rows);

    // ---- Module grid ------------------------------------------------------------
    int32_t CountRowsInBox(GrayImage& image, const Quadrilateral& corners);
    // Symbol rows of a 0/1 image; sets RowHeight. -1 for no image; a box
    // without any row boundary is a failure.
    int32_t CountRows(const GrayImage& binary);
    static int32_t RefineRowCount(const std::vector<int32_t>& flags, int32_t count);
    std::optional<BitGrid> SampleModuleGrid(GrayImage& image, const Quadrilateral& corners, bool skewed);
    static int32_t EcLevelFromRowGroups(const Pdf417RowGrouper& grouper);

    // ---- State --------------------------------------------------------------------
    Quadrilateral Corners;  // top-left, top-right, bottom-left, bottom-right
    double WidthInModules = 0;
    double Threshold = 0;
    float RowHeight = 0;
    int32_t EcLevel = 0;
    int32_t RowCount = -2147483647 - 1;
    float ModuleWidth = 0;
    int32_t HitCount = 1;  // row hits absorbed
    bool Corrected = false;  // the list ReadCodewords returned passed its correction at EcLevel
    bool CodewordModuleWidths = false;  // widths in modules of each codeword's own width (the fitted sides)
    // Shared by the candidates of one picture; none: straightened per call.
    Pdf417DeskewCache* Deskewed = nullptr;
};

}  // namespace zelkar::recognition
