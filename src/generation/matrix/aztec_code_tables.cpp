// The code tables of the Aztec high-level encoder: the code of each byte in
// each mode, and the latch and shift codes between modes.
#include "generation/matrix/aztec_high_level_encoder.hpp"

#include <algorithm>

namespace zelkar::generation {


// The outer index is the mode and the inner one the byte. An entry of 0 says that the mode cannot
// write the byte, so real codes start at 1 and callers test for a value above 0.
const std::array<std::array<int32_t, 256>, 5>& AztecHighLevelEncoder::CodeTable() {
    static const std::array<std::array<int32_t, 256>, 5> table = [] {
        std::array<std::array<int32_t, 256>, 5> t{};
        t[kAztecUpper][' '] = 1;
        for (int c = 'A'; c <= 'Z'; ++c) t[kAztecUpper][static_cast<size_t>(c)] = c - 'A' + 2;
        t[kAztecLower][' '] = 1;
        for (int c = 'a'; c <= 'z'; ++c) t[kAztecLower][static_cast<size_t>(c)] = c - 'a' + 2;
        t[kAztecDigit][' '] = 1;
        for (int c = '0'; c <= '9'; ++c) t[kAztecDigit][static_cast<size_t>(c)] = c - '0' + 2;
        t[kAztecDigit][','] = 12;
        t[kAztecDigit]['.'] = 13;
        const int mixed[] = {0, ' ', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 27, 28, 29, 30, 31,
                             '@', '\\', '^', '_', '`', '|', '~', 127};
        // The position in the list is the code. Position 0 is skipped since its code would read as
        // "not in this mode"; '@' at position 20 gets code 20.
        for (int i = 1; i < static_cast<int>(sizeof(mixed) / sizeof(mixed[0])); ++i) {
            t[kAztecMixed][static_cast<size_t>(mixed[i])] = i;
        }
        // Zeros mark positions without a single character. Positions 2 to 5 belong to the
        // two-character pairs, which the search writes by number: 3 for a full stop and a space.
        const char punct[] = "\0\r\0\0\0\0!\"#$%&'()*+,-./:;<=>?[]{}";
        for (int i = 0; i < static_cast<int>(sizeof(punct) - 1); ++i) {
            if (punct[i] != 0) t[kAztecPunct][static_cast<unsigned char>(punct[i])] = i;
        }
        return t;
    }();
    return table;
}

const std::array<std::array<int32_t, 5>, 5>& AztecHighLevelEncoder::LatchCodes() {
    // (bit count << 16) + code sequence value.
    static const std::array<std::array<int32_t, 5>, 5> table = {{
        {0, (5 << 16) + 28, (5 << 16) + 30, (5 << 16) + 29, (10 << 16) + 958},
        {(9 << 16) + 494, 0, (5 << 16) + 30, (5 << 16) + 29, (10 << 16) + 958},
        {(4 << 16) + 14, (9 << 16) + 476, 0, (9 << 16) + 477, (14 << 16) + 15294},
        {(5 << 16) + 29, (5 << 16) + 28, (10 << 16) + 958, 0, (5 << 16) + 30},
        {(5 << 16) + 31, (10 << 16) + 1020, (10 << 16) + 1022, (10 << 16) + 1021, 0},
    }};
    // Rows are the mode left, columns the mode entered. Latches without a direct code are chained:
    // Upper to Punct is 29 then 30, and 29 * 32 + 30 = 958 in 10 bits.
    return table;
}

const std::array<std::array<int32_t, 6>, 6>& AztecHighLevelEncoder::ShiftCodes() {
    static const std::array<std::array<int32_t, 6>, 6> table = [] {
        std::array<std::array<int32_t, 6>, 6> t;
        // The fill has to be -1 because 0 is a real shift code, the one to Punct.
        for (auto& row : t) row.fill(-1);
        t[kAztecUpper][kAztecPunct] = 0;
        t[kAztecLower][kAztecPunct] = 0;
        t[kAztecLower][kAztecUpper] = 28;
        t[kAztecMixed][kAztecPunct] = 0;
        t[kAztecDigit][kAztecPunct] = 0;
        t[kAztecDigit][kAztecUpper] = 15;
        return t;
    }();
    return table;
}

}  // namespace zelkar::generation
