#pragma once
// The last stage of every scan: cleans the result list of the context. It
// merges repeated and overlapping readings of one symbol and drops readings
// that look accidental; the rules for linear results (stray add-ons and
// Pharmacodes, symbol ends, unsteady lines) are the linear family's.

#include <cstdint>
#include <memory>

#include "recognition/core/decoded_result.hpp"
#include "recognition/pipeline/read_stage.hpp"
#include "symbology/read_type_groups.hpp"

namespace zelkar::recognition {

// The rules for two overlapping results of different read types.
struct ResultPair {
    // Both may stay although they overlap.
    static bool CanCoexist(uint64_t a, uint64_t b);
    // b stays in place of a.
    static bool PreferOther(DecodedResult& a, DecodedResult& b);
};

class ResultPostProcessStage final : public PipelineStage {
public:
    // Add-on base types (EAN-8, EAN-13, UPC-A, UPC-E, Standard and
    // Interleaved 2 of 5) and doubtful types (Code 11, Standard, Matrix and
    // IATA 2 of 5, MSI, RM4SCC): groups of the symbology list.
    static constexpr uint64_t kAddOnBaseTypes = ReadTypeGroups::kAddOnBase;
    static constexpr uint64_t kDoubtfulTypes = ReadTypeGroups::kDoubtful;
    // QR Code, Micro QR, Data Matrix, PDF417, MicroPDF417 and Aztec: read
    // only when their error correction succeeded.
    static constexpr uint64_t kErrorCorrectedTypes = ReadTypeGroups::kErrorCorrected;

    // Eight passes, four of them the linear rules, in a fixed order. Their
    // distances, counts and qualities are the library's final-stage rules.
    void Run(ScanContext& context) override;

    // Same text, same type, left edges at most 3 pixels apart: the shorter
    // left edge goes.
    void MergeSameTextSameType(ScanContext& context);
    // Leaves the emptied positions (null) for MergeOverlapping to remove.
    void DropEqualBoxes(ScanContext& context);
    void MergeOverlapping(ScanContext& context);
    // Empty texts (QR aside) and unlikely linear readings go; a lone
    // doubtful result below quality 90, or two or more results, start the
    // sweep, which drops texts of at most 2 characters of doubtful types or
    // below quality 75, never of symbols read through error correction.
    void DropDoubtfulResults(ScanContext& context);

    // Widens the kept result's corners over the dropped one's top and bottom.
    static DecodedResult& UniteCorners(DecodedResult& kept, const DecodedResult& dropped);

    // The type has no bit outside the set (0 lies within every set).
    static bool Within(uint64_t type, uint64_t set) { return (type & ~set) == 0; }
};

}  // namespace zelkar::recognition
