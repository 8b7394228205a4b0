#pragma once
// PDF417 compaction modes (ISO/IEC 15438): text, byte and numeric.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelkar::generation {

// Compaction modes, as the data-mode setting numbers them.
enum class Pdf417Mode : int32_t { Auto = 0, Text = 1, Numeric = 2, Byte = 3 };

struct Pdf417Compaction {
    // Byte for Auto and Byte; for Text and Numeric numeric when all digits,
    // else text when every character is printable text, else byte.
    static Pdf417Mode ChooseMode(int32_t dataMode, std::u16string_view text);
    static bool IsAllDigits(std::u16string_view text);
    // Not blank and every character 32..127, tab, line feed or carriage return.
    static bool IsAllText(std::u16string_view text);
};

struct Pdf417NumericCompaction {
    // 902, then the digits in groups of 44, each with a leading 1, in base 900.
    static std::vector<int32_t> Compact(std::u16string_view digits);
    // The base-900 codewords of a decimal digit string (most significant first).
    static std::vector<int32_t> ToBase900(std::u16string_view digits);
    // Divides the decimal digit list by 900 in place; returns the remainder.
    static int32_t DivideDecimal(std::vector<int32_t>& digits);
};

struct Pdf417ByteCompaction {
    // The low byte of every character: 913 for one byte, 901 or 924 else.
    static std::vector<int32_t> Compact(std::u16string_view text);
};

struct Pdf417TextCompaction {
    // Sub-mode bits.
    static constexpr int32_t kAlpha = 1;
    static constexpr int32_t kLower = 2;
    static constexpr int32_t kMixed = 4;
    static constexpr int32_t kPunct = 8;

    // The text-compaction codewords (no leading 900); InvalidCodeException
    // for a character no sub-mode holds.
    static std::vector<int32_t> Compact(std::u16string_view text);
    // The sub-mode bits of a character; InvalidCodeException above 126.
    static int32_t CharSubModes(char16_t c);
    // The value of a character in one sub-mode, -1 when it has none.
    static int32_t ValueIn(int32_t subMode, char16_t c);
    // The sub-mode values, latches and shifts included, before pairing.
    static std::vector<int32_t> Values(std::u16string_view text);
};

}  // namespace zelkar::generation
