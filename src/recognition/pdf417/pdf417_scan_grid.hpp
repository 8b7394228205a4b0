#pragma once
// The scan-grid reading of a PDF417 candidate: start and stop patterns
// traced row by row, the symbol's shape read from the left row indicators,
// every pixel row cut into codeword cells placed by their measured widths,
// and the cells of one codeword position voting for its value.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/pdf417/pdf417_start_stop_finder.hpp"

namespace zelkar::recognition {

struct Pdf417SymbolInfo {
    int32_t Columns = 0;
    int32_t EcLevel = 0;
    int32_t Rows = 0;
    int32_t RowsBase = 0;
    int32_t RowsRemainder = 0;
    Pdf417SymbolInfo() = default;
    Pdf417SymbolInfo(int32_t columns, int32_t level, int32_t rowsBase, int32_t rowsRemainder)
        : Columns(columns), EcLevel(level), Rows(rowsBase + rowsRemainder), RowsBase(rowsBase),
          RowsRemainder(rowsRemainder) {}
};

// One measured codeword of one pixel row.
struct Pdf417CodewordCell {
    std::array<int32_t, 8> Runs{};
    int64_t Start = 0;
    int32_t Value = -1;  // -1 only when the runs sum to 0
    int32_t Cluster = 0;
    int32_t Row = -1;

    explicit Pdf417CodewordCell(const std::array<int32_t, 8>& runs);
    int64_t Width() const;
    int32_t ComputeRow() const;
    bool WidthWithin(int64_t minimum, int64_t maximum) const;
    bool MatchesIndicator(const Pdf417SymbolInfo& info, bool rightSide) const;
};

namespace Pdf417BucketPattern {
// A width key for 8 measured runs: module centres spread over the runs,
// or the nearest valid pattern when that is no symbol character.
int32_t Key(std::span<const int32_t> runs);
std::array<int32_t, 8> ModuleWidths(std::span<const int32_t> runs);
int32_t KeyOf(std::span<const int32_t> widths);
std::array<int32_t, 8> WidthsOf(int32_t key);
}  // namespace Pdf417BucketPattern

class Pdf417ScanGrid {
public:
    Pdf417ScanGrid(GrayImage& image, int32_t left, int32_t top, int32_t width, int32_t height)
        : image_(image), left_(left), top_(top), width_(width), height_(height) {}

    // columns x rows codewords, row 0 first, 0 where no cell voted; sets EcLevel.
    std::vector<int32_t> ReadCodewords();
    int32_t EcLevel() const { return ecLevel_; }

    static int64_t MinCodewordWidth(const Pdf417PatternVertices& start, const Pdf417PatternVertices& stop);
    static int64_t MaxCodewordWidth(const Pdf417PatternVertices& start, const Pdf417PatternVertices& stop);
    Pdf417SymbolInfo ReadSymbolInfo(const Pdf417PatternVertices& start);
    // The cell that starts at the bar at a pixel offset of the runs.
    static Pdf417CodewordCell MakeCell(std::span<const int32_t> runs, int64_t offset);

private:
    std::vector<int32_t> BuildCellGrid(const Pdf417PatternVertices& start, const Pdf417PatternVertices& stop,
                                       int64_t minimum, int64_t maximum, const Pdf417SymbolInfo& info);

    GrayImage& image_;
    int32_t left_, top_, width_, height_;
    int32_t ecLevel_ = 0;
};

}  // namespace zelkar::recognition
