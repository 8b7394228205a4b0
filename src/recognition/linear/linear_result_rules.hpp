#pragma once
// The final stage's rules for linear results: stray add-ons and Pharmacodes
// dropped, the ends of a symbol moved out to its real edges, unlikely Code 11
// and MSI readings and readings whose neighbour lines differ dropped.

#include <cstddef>
#include <cstdint>

#include "recognition/core/decoded_result.hpp"
#include "recognition/pipeline/scan_context.hpp"

namespace zelkar::recognition {

struct LinearResultRules {
    // Add-ons go unless a symbol they may stand beside was read, or they
    // were asked for alone.
    static void DropStraySupplements(ScanContext& context);
    // Pharmacodes go beside other results, or (two or more) in a scan for
    // every type; asked for alone they stay.
    static void DropPharmacodeAmongOthers(ScanContext& context);
    // An edge that crosses more than 5 runs crosses bars and stays.
    static void ExtendEnds(ScanContext& context);
    // Moves corners m and n of the result outwards over the dark samples
    // beyond them, unless the edge between them crosses bars.
    static void ExtendEdge(ScanContext& context, DecodedResult& result, int32_t threshold, size_t m, size_t n);
    static bool IsDarkAt(const ScanContext& context, Point p, int32_t steps, float f, float g, int32_t threshold);
    // Of a result with a text of textLength characters among resultCount:
    // Code 11 beside other results needs 7 pixels a character; MSI needs its
    // check text.
    static bool IsUnlikely(const DecodedResult& result, size_t textLength, size_t resultCount);
    // Linear results not found by the locator, within 5 degrees of an axis,
    // whose runs change one pixel off the centre line.
    static void DropUnsteadyLinear(ScanContext& context);
    // False within 5 degrees of the axes.
    static bool IsOffAxisAngle(float degrees);
};

}  // namespace zelkar::recognition
