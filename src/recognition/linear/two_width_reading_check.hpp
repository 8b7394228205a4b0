#pragma once
// The test every narrow/wide reading of a line must pass before it is
// reported: its elements, laid against the narrow/wide pattern its values
// stand for, must separate cleanly into the two widths (bars and spaces
// apart, so that print gain does not mix them) at a wide-to-narrow ratio
// inside the definition's bounds, and light quiet zones of the definition's
// width must lie before and after it on the line itself. A start pattern
// matched somewhere inside a longer symbol, or narrow/wide patterns forced
// onto the bars of another symbology, fail it.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "recognition/core/decoded_result.hpp"
#include "recognition/linear/symbology_definition.hpp"

namespace zelkar::recognition {

class ScanLine;

struct TwoWidthReadingCheck {
    // The narrow (1) and wide (2) classes of the reading's elements, start
    // to stop, from its start, stop and character values; none when a value
    // has no pattern.
    static std::optional<std::vector<int32_t>> Classes(const DecodedResult& reading,
                                                       const LinearSymbologyDefinition& definition);
    // Whether the widths separate cleanly into their classes: in every
    // window of about two characters, each colour's wide elements wider than
    // its narrow ones and its wide ones even, and the mean wide to mean
    // narrow ratio within the bounds. The widths begin with a bar.
    static bool ClassifiesCleanly(std::span<const int32_t> widths, std::span<const int32_t> classes,
                                  int32_t window, float minRatio, float maxRatio);
    // The light beyond one end of a reading, outwards: its length, whether
    // it reaches the edge of the picture (or of the line), and the dark
    // that follows it when not.
    struct Margin {
        double Light = 0;
        double DarkBeyond = 0;
        bool Edge = false;
    };
    // Whether the margin is a quiet zone (widths in the margin's units): at
    // least quiet narrow widths of light; light up to the picture's edge,
    // which may cut the quiet zone (half a narrow width at least: the edge
    // cuts no bar); or light wider than any space of the reading up to a
    // bearer bar, a dark run of two narrow widths at least. Bars of a
    // longer symbol beside a reading inside it leave none of these.
    static bool IsQuiet(const Margin& margin, double narrow, double widestSpace, float quiet);
    // The whole test on a reading of the line. The quiet zones are looked
    // for on the line's runs (on the picture for located lines, whose light
    // ends are the locator's padding) and on the picture's lines a few narrow
    // widths to either side that cross the reading's end bars, where a
    // tilted symbol that the line leaves early goes on. Readings of idealised
    // candidate widths (first element below 0; located lines only) are
    // judged by their fit instead of their widths, but need their quiet
    // zones too.
    static bool Passes(ScanLine& line, const DecodedResult& reading, const LinearSymbologyDefinition& definition);
};

}  // namespace zelkar::recognition
