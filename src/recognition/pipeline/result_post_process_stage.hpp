#pragma once
// The last stage of every scan: cleans the result list of the context. It
// drops stray add-on and Pharmacode readings, merges repeated and
// overlapping readings of one symbol, moves the ends of linear symbols out
// to their real edges and drops readings that look accidental.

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

    // The eight passes below, in this order. Their distances, counts and
    // qualities are the library's final-stage rules.
    void Run(ScanContext& context) override;

    void DropStraySupplements(ScanContext& context);
    void DropPharmacodeAmongOthers(ScanContext& context);
    // Same text, same type, left edges at most 3 pixels apart: the shorter
    // left edge goes.
    void MergeSameTextSameType(ScanContext& context);
    // Leaves the emptied positions (null) for MergeOverlapping to remove.
    void DropEqualBoxes(ScanContext& context);
    void MergeOverlapping(ScanContext& context);
    // An edge that crosses more than 5 runs crosses bars and stays.
    void ExtendEnds(ScanContext& context);
    // Code 11 beside other results needs 7 pixels a character; a lone
    // doubtful result below quality 90 starts the sweep, which drops texts
    // of at most 2 characters of doubtful types or below quality 75.
    void DropDoubtfulResults(ScanContext& context);
    // Linear results not found by the locator, within 5 degrees of an axis,
    // whose runs change one pixel off the centre line.
    void DropUnsteadyLinear(ScanContext& context);

    // Widens the kept result's corners over the dropped one's top and bottom.
    static DecodedResult& UniteCorners(DecodedResult& kept, const DecodedResult& dropped);
    // False within 5 degrees of the axes.
    static bool IsOffAxisAngle(float degrees);
    // Moves corners m and n of the result outwards over the dark samples
    // beyond them, unless the edge between them crosses bars.
    static void ExtendEdge(ScanContext& context, DecodedResult& result, int32_t threshold, size_t m, size_t n);
    static bool IsDarkAt(const ScanContext& context, Point p, int32_t steps, float f, float g, int32_t threshold);

    // The type has no bit outside the set (0 lies within every set).
    static bool Within(uint64_t type, uint64_t set) { return (type & ~set) == 0; }
};

}  // namespace zelkar::recognition
