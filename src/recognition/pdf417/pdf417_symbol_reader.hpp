#pragma once
// The PDF417 symbol reader: pixel rows with a start and a stop pattern,
// grouped into candidates, each read into codewords, corrected over GF(929)
// and decoded into one result with its Macro PDF417 fields.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "recognition/core/decoded_result.hpp"
#include "recognition/core/gray_image.hpp"
#include "recognition/pdf417/pdf417_pattern_matcher.hpp"
#include "recognition/pdf417/pdf417_row_reader.hpp"
#include "recognition/pdf417/pdf417_turn_levels.hpp"

namespace zelkar::recognition {

class Pdf417SymbolReader {
public:
    // Error-correction codewords of levels 0-8.
    static const std::array<int32_t, 9>& EcCodewordCounts();
    // Start, stop, codeword and short-stop descriptors.
    static const std::array<Pdf417PatternDescriptor, 4>& PatternDescriptors();

    // Appends the symbols found on the image; a failure outside one
    // candidate ends the scan and keeps what was found. `levels` gives the
    // row thresholds of a turned picture (none: the rows' own).
    static void Read(GrayImage& image, ResultLog& results, Pdf417TurnLevels* levels = nullptr);
    static void FindAndDecode(GrayImage& image, ResultLog& results, Pdf417TurnLevels* levels = nullptr);
    // The same on a picture maybe half-turned, its pixels made only for candidates to read.
    static void Read(Pdf417TurnedPicture& picture, ResultLog& results, Pdf417TurnLevels* levels = nullptr);
    static void FindAndDecode(Pdf417TurnedPicture& picture, ResultLog& results, Pdf417TurnLevels* levels = nullptr);
    // Groups the row hits into candidates and decodes each of at least three hits.
    // `deskewed`: the image's straightened picture, shared with other
    // readings of the same image (none: this reading's own).
    static void DecodeHits(const std::vector<Pdf417RowHit>& hits, GrayImage& image, ResultLog& results,
                           Pdf417DeskewCache* deskewed = nullptr);

    // The module width when a start pattern with its quiet zone begins at
    // the index, else -1.
    // tight: a quiet zone of half a module passes (clutter beside the symbol).
    static float StartPatternModuleWidth(std::span<const int32_t> runs, int32_t index, bool tight = false);
    // The index of the last run of the first accepted stop pattern after the
    // start pattern at the index, else -1.
    static int32_t StopPatternEnd(std::span<const int32_t> runs, int32_t startIndex, bool tight = false);
    static int32_t ShortStopPatternEnd(std::span<const int32_t> runs, int32_t startIndex);

    static std::vector<Pdf417RowReader> GroupCandidates(const std::vector<Pdf417RowHit>& hits, GrayImage& image);
    static void MergeGroups(std::vector<Pdf417RowReader>& candidates, GrayImage& image);
    static bool ShouldMerge(const Pdf417RowReader& a, const Pdf417RowReader& b, GrayImage& image);
    static void MergeInto(Pdf417RowReader& a, const Pdf417RowReader& b);

    // At most one result; none for a list that is uncorrectable, holds a
    // value outside 0-928 or has a level outside 0-8.
    static std::shared_ptr<DecodedResult> DecodeCandidate(Pdf417RowReader& candidate, GrayImage& image);
    // The result of a codeword list read from the candidate, or none.
    static std::shared_ptr<DecodedResult> DecodeCodewords(const Pdf417RowReader& candidate,
                                                          const std::optional<std::vector<int32_t>>& codewords);
    // The corrected codewords; the list unchanged for a level outside 0-8;
    // none when the list cannot be corrected.
    static std::optional<std::vector<int32_t>> CorrectErrors(const std::vector<int32_t>& codewords, int32_t level);

    // Degrees; points top-left, top-right, bottom-right, bottom-left.
    static float ComputeSkewAngle(const std::vector<Point>& points);
    static float AxisAlignedAngle(const std::vector<Point>& points);
};

}  // namespace zelkar::recognition
