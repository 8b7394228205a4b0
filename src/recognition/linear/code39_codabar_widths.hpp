#pragma once
// Whole-symbol tests of a narrow/wide reading. The engine classifies each
// pattern on its own, so the bars of another symbology, or a stretch of a
// longer symbol between two of its wide spaces, can pass pattern by
// pattern. A reading counts only when its elements fall into two clean
// classes over the whole symbol and both quiet zones stand out from them.

#include <span>
#include <vector>

#include "recognition/core/decoded_result.hpp"
#include "recognition/linear/linear_reader.hpp"
#include "recognition/linear/row_decoder.hpp"
#include "recognition/linear/symbology_definition.hpp"

namespace zelkar::recognition {

class ScanLine;

namespace NarrowWideReading {

constexpr float kQuietWideWidths = 2.5f;

// The reading of the runs (its text still the engine's pattern values):
// per colour every narrow element below every wide one, the mean wide to
// mean narrow ratio within the definition's bounds, each gap narrower than
// a quiet zone, and each quiet zone (unless it is the line's first or last run) at least
// the definition's quiet zone in narrow widths and kQuietWideWidths mean
// wide elements (a Code 39 quiet zone of 3 narrow widths is one wide space). A reading of idealised candidate widths (no
// elements of the row) passes.
bool IsClean(std::span<const int32_t> runs, const DecodedResult& reading, const LinearSymbologyDefinition& definition);
// The same over the line's runs.
bool IsClean(ScanLine& line, const DecodedResult& reading, const LinearSymbologyDefinition& definition);
// The runs doubled, with the difference of the two colours' narrow widths
// (their lower quartiles) taken from the wider colour and given to the
// other; false (nothing to take out) when they agree or the narrow widths
// are wider than kBalancedNarrowMost pixels.
constexpr int32_t kBalancedNarrowMost = 3;
bool Balance(std::span<const int32_t> runs, std::vector<int32_t>& balanced);
// Whether the reading's end bars, followed along their length in the
// picture, have light beside their middle (more than any space of the
// reading): a located row that enters or leaves a tilted or short symbol
// through its top or bottom edge crosses its last bar near the tip, beside
// whose middle the symbol goes on. Other lines, and bars too short or too
// faint to follow, pass.
bool EndBarsStandAlone(ScanLine& line, const DecodedResult& reading);
// The narrow/wide engine's readings of the line that are clean, in order;
// the candidates of a located line (while the stage asks for them) count
// only when one of them fits the row well; a row without a reading is
// read once more balanced. Count: the engine's readings.
ResultLog Decode(ScanLine& line, const LinearSymbologyDefinition& definition, const LinearReaderSettings& settings,
                 const LinearRowDecoder::ReadingCheck& check, int32_t& count);

}  // namespace NarrowWideReading

}  // namespace zelkar::recognition
