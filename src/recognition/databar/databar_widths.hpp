#pragma once
// The width arithmetic of GS1 DataBar (ISO/IEC 24724) that every row decoder
// shares: the quiet-zone test, the module counts of a symbol character from
// its edge-to-similar-edge sums, the value of a width pattern in the
// standard's enumeration, and the tolerant tests of guards and fixed
// patterns (finders, the Limited check pattern).

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "symbology/databar_tables.hpp"

namespace zelkar::recognition::databar {

using Widths = std::vector<int32_t>;

// How the characters of one form turn their widths into a value.
struct CharacterForm {
    int32_t Modules = 0;   // M, the character's width in modules
    int32_t Elements = 0;  // E, 8 or 14
    // The side whose narrowest element is one module wide when the widths are
    // rebuilt from the edge sums: the even elements, or the odd ones.
    bool EvenNarrow = true;
    bool OddNoNarrow = false;  // the odd width patterns include those without a 1
    bool EvenNoNarrow = false;
    // value = vEven * T_odd + vOdd + G_sum (Omnidirectional inside
    // characters) instead of vOdd * T_even + vEven + G_sum.
    bool EvenFirst = false;
};

struct DataBarWidths {
    // Both outer light runs are at least five times the narrowest run.
    static bool HasQuietZones(int32_t first, int32_t last, int32_t narrowest);

    // The element widths in modules of one character from its pixel widths
    // (in reading order): each edge sum is classed by the character's own
    // total into 2 to 9 modules, then the widths are rebuilt with the form's
    // narrow side one module wide. None when a sum falls outside 1.5 to 9.5
    // modules or the widths come out below one module.
    static std::optional<Widths> CharacterWidths(std::span<const int32_t> pixels, const CharacterForm& form);
    // Widths from E - 2 edge sums in modules; the narrowest even element
    // (odd positions) becomes one module wide.
    static Widths FromEdgesEvenNarrow(std::span<const int32_t> edges, int32_t modules, int32_t pairs);
    // The same with the narrowest odd element (even positions) one module wide.
    static Widths FromEdgesOddNarrow(std::span<const int32_t> edges, int32_t modules, int32_t pairs);

    // The character value of module widths through the form's group table,
    // or -1 when no group holds the odd and even module sums or the widths
    // are no pattern of that group.
    static int32_t CharacterValue(std::span<const int32_t> widths, std::span<const symbology::DataBarGroup> groups,
                                  const CharacterForm& form);
    // The rank of a width pattern in the enumeration of ISO/IEC 24724.
    static int32_t CombinationValue(std::span<const int32_t> widths, int32_t elements, int32_t widest, bool noNarrow);
    static int32_t Combinations(int32_t n, int32_t r) { return symbology::DataBarCombinations(n, r); }

    // A pattern of fixed widths (a finder, the Limited check pattern) in
    // pixel widths: each sum of two neighbouring elements, measured against
    // the pattern's own total, rounds to the pattern's sum. Sums of a bar
    // and a space keep their length when ink spreads or thins the bars.
    static bool MatchesPattern(std::span<const int32_t> pixels, std::span<const int8_t> pattern);
    // A guard element of one module, measured against the module width of
    // its neighbouring character: within 0.4 and 1.75 modules.
    static bool IsGuardModule(int32_t width, std::span<const int32_t> neighbour, int32_t neighbourModules);
};

}  // namespace zelkar::recognition::databar
