#pragma once
// The two Code 93 readers over one definition. The Standard reader writes a
// shift character as its token ("($)", "(%)", "(/)", "(+)", the tokens of
// the generation side) and refuses symbols that use shifts for data; the
// Extended reader turns each shift pair into its ASCII character through the
// full-ASCII table of the standard. Both take the check characters C and K
// into CheckText, comparing them with the calculator's as text.

#include <cstdint>
#include <span>
#include <string>

#include "recognition/core/decoded_result.hpp"
#include "recognition/linear/linear_reader.hpp"

namespace zelkar::recognition {

class ScanLine;

struct Code93Reader {
    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
    // The values as text, shift values as their tokens.
    static bool TextStep(DecodedResult& candidate);
    // A shift token anywhere but in the check characters (K alone, or C
    // followed by a plain K).
    static bool LooksExtended(std::u16string_view text);
    static bool ValidateCheck(DecodedResult& candidate);
};

struct Code93ExtendedReader {
    struct ShiftPair {
        std::u16string Key;  // a shift token and one character
        char16_t Value;
    };
    // The 92 pairs of the full-ASCII table, the three other pairs of DEL
    // among them.
    static std::span<const ShiftPair> ShiftPairTable();
    // The value of the first pair with the key, or 256 when there is none.
    static int32_t FindShiftPair(std::span<const ShiftPair> table, std::u16string_view key);

    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
    static bool DecodeText(DecodedResult& candidate, const LinearReaderSettings& settings);
    static bool ValidateCheck(DecodedResult& candidate);
};

// The check characters taken off the end of a Code 93 text (each a token or
// one character): (data, C followed by K), or none when the text is too
// short for them.
struct Code93CheckSplit {
    static bool Split(std::u16string_view text, std::u16string& data, std::u16string& check);
};

}  // namespace zelkar::recognition
