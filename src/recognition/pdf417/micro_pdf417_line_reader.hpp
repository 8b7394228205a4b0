#pragma once
// MicroPDF417 symbols read along scan lines at many angles: each line that
// crosses a row address pattern followed by codewords gives that row's
// codewords (following the clusters where the line drifts into the next
// row); the lines of one symbol vote per row and column, and the symbol's
// size comes from the row addresses seen and the column table. Reads turned,
// slanted and perspective-distorted symbols that the rectangle search misses.

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "recognition/core/decoded_result.hpp"
#include "recognition/core/gray_image.hpp"
#include "recognition/core/scan_threshold.hpp"
#include "recognition/pdf417/micro_pdf417_match_cache.hpp"

namespace zelkar::recognition {

// One scan line read from its left row address pattern on.
struct MicroPdf417LineRow {
    int32_t RowAddress = 0;            // 1-52 of the left pattern
    std::vector<int32_t> Codewords;    // data codewords in order
    std::vector<int32_t> RowAddresses; // the row address each codeword was placed in
    int32_t CentreAfter = -1;          // data codewords before the centre pattern, -1 for none
    int32_t CentreAddress = 0;         // 1-52 of the centre pattern, 0 for none
    int32_t RightAddress = 0;          // 1-52 of the right pattern, 0 when not read
    bool Complete = false;             // the right row address pattern was read
    PointF Start;                      // first pixel of the left pattern
    PointF End;                        // last pixel read
    float ModuleWidth = 0;
    float Angle = 0;                   // direction of the line, degrees
};

// Where the runs of a scan line start: boundary k at pixel Pixels[k] of the
// line, pixel j at (X0, Y0) + (T0 + j) (DX, DY); worked out only for the
// boundaries asked for (a line has many runs and few rows).
struct MicroPdf417RunPlaces {
    std::span<const uint32_t> Pixels;
    double X0 = 0, Y0 = 0, DX = 0, DY = 0, T0 = 0;
    size_t size() const { return Pixels.size(); }
    PointF operator[](size_t k) const {
        const double t = T0 + static_cast<double>(Pixels[k]);
        return PointF{static_cast<float>(X0 + t * DX), static_cast<float>(Y0 + t * DY)};
    }
};

// The row address and codeword matches of one read.
struct MicroPdf417LineMatches {
    MicroPdf417MatchCache RowAddresses, Codewords;
};

namespace MicroPdf417LineReader {
// A row address number wrapped into 1-52.
inline int32_t Wrap52(int32_t n) { return ((n - 1) % 52 + 52) % 52 + 1; }
// The rows read along one line of runs (bar first), in pixels; positions
// maps run boundaries to image points (positions[k] is where run k starts,
// one more than the runs).
std::vector<MicroPdf417LineRow> ParseRuns(std::span<const int32_t> runs, const MicroPdf417RunPlaces& positions,
                                          MicroPdf417LineMatches& matches);
// Data columns of a read line, or -1 when its layout is none of the four.
int32_t ColumnsOf(const MicroPdf417LineRow& row);
// The symbols of one group of rows; none when no size decodes.
std::shared_ptr<DecodedResult> DecodeGroup(const std::vector<MicroPdf417LineRow>& rows);
// `expired` (the scan's time limit) ends the reading between lines of angles;
// `levels`, the scan's whole-line levels of this image, serves the lines
// that are whole rows or columns.
ResultLog Read(const GrayImage& image, const std::atomic<bool>* expired = nullptr, LineLevels* levels = nullptr);
}  // namespace MicroPdf417LineReader

}  // namespace zelkar::recognition
