#pragma once
// What every linear reader shares: the reader settings of one scan, the
// entry every reader offers (one scan line in, results reported through the
// line's AddResult, a count out) and the check-character step.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "recognition/core/decoded_result.hpp"

namespace zelkar::recognition {

class ScanLine;

// The settings the readers take from their scan. No public operation
// changes CheckMode or RemoveFnc1; the defaults validate the mandatory check
// characters and turn a leading FNC1 into the FNC1 literal.
struct LinearReaderSettings {
    // 2: no check character is validated; 1: mandatory and optional ones;
    // any other value: the mandatory ones only.
    int32_t CheckMode = 0;
    // Code 128 family: remove FNC1 instead of writing the FNC1 literal.
    bool RemoveFnc1 = false;
    // Also decode the width matcher's candidates of located lines (the
    // second pass of the linear read stage).
    bool CollectCandidates = false;

    bool ValidatesMandatory() const { return CheckMode != 2; }
};

// One reader: decodes the line for its symbology, adds every accepted result
// to the line and returns a count (the number of results, or of engine
// candidates for some readers; the caller does not use it).
using LinearReaderEntry = int32_t (*)(ScanLine& line, const LinearReaderSettings& settings);

struct LinearCheck {
    // The common check step: the last character of the text is the check
    // character read, the rest the data; the calculator of the read type
    // must give the same text. On success CheckText takes it, the vote goes
    // and the text keeps the data. A failure of the calculator fails the check.
    static bool Validate(DecodedResult& result, uint64_t readType);
    // The calculator's check text of the data for a read type, or none.
    static std::optional<std::u16string> CheckTextFor(uint64_t readType, const std::u16string& data);
    // Replaces the text; the vote goes with it.
    static void SetText(DecodedResult& result, std::u16string text);

    // The frame's loop over the engine candidates of a line: a candidate with
    // a text that the text step accepts, and whose check holds when checks
    // are validated, is added to the line. Returns the number added.
    using Step = bool (*)(DecodedResult& candidate);
    static int32_t AddAccepted(ScanLine& line, const ResultLog& candidates, Step text, Step check, bool validate);
    // The text step and then the check step as one test of a reading; none
    // when checks are not validated.
    static std::function<bool(DecodedResult&)> Both(const LinearReaderSettings& settings, Step text, Step check);
};

}  // namespace zelkar::recognition
