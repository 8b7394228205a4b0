#pragma once
// The Code 39 family over the Code 39 patterns: plain Code 39, its
// full-ASCII form (ISO/IEC 16388), the German pharmaceutical number (PZN)
// and the vehicle identification number (VIN).

#include <cstdint>
#include <string>
#include <string_view>

#include "recognition/linear/linear_reader.hpp"

namespace zelkar::recognition {

class ScanLine;

struct Code39Reader {
    // Refuses texts with a full-ASCII pair; check character only with CheckMode 1.
    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
    // A shift character ($ % / +) followed by a letter, a pair beginning in
    // the last three characters left aside.
    static bool LooksExtended(std::u16string_view text);
    static bool ValidateCheck(DecodedResult& result);
};

struct Code39ExtendedReader {
    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
    // Left to right in one pass: a shift character and its follower that
    // form a full-ASCII pair become that one character; every other
    // character stands for itself.
    static std::u16string DecodeFullAscii(std::u16string_view text);
    // The Code 39 text of an ASCII character (0-127).
    static std::u16string_view FullAsciiOf(char16_t ascii);
    static bool ValidateCheck(DecodedResult& result);
};

struct PznReader {
    // What a PZN of eight characters begins with, given back after the check.
    static constexpr std::u16string_view kPrefix = u"-";
    // Seven digits, or a hyphen and seven digits; the last digit checked.
    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
    static bool ValidateCheck(DecodedResult& result);
};

struct VinReader {
    // 17 characters without I, O and Q (an 18th, a leading I, dropped); the
    // check character in ninth place stays in the text.
    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
    static bool ValidateCheck(DecodedResult& result);
};

}  // namespace zelkar::recognition
