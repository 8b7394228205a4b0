#pragma once
// Aztec high-level encoding (ISO/IEC 24778): the shortest bit string found
// over the Upper, Lower, Digit, Mixed and Punct modes with latches, shifts
// and binary-shift runs.

#include <array>
#include <cstdint>
#include <vector>

#include "generation/matrix/aztec_bits.hpp"

namespace zelkar::generation {

enum AztecMode : int32_t { kAztecUpper = 0, kAztecLower = 1, kAztecDigit = 2, kAztecMixed = 3, kAztecPunct = 4 };

struct AztecHighLevelEncoder {
    static const std::array<std::array<int32_t, 256>, 5>& CodeTable();
    // (bit count << 16) + code sequence value of the latch from one mode to another.
    static const std::array<std::array<int32_t, 5>, 5>& LatchCodes();
    // The shift code from one mode to another, -1 for none.
    static const std::array<std::array<int32_t, 6>, 6>& ShiftCodes();

    // The shortest bit string of the data: the search keeps, after each
    // character, the states (mode, binary run, bits so far) that no other
    // state beats.
    static AztecBitArray Encode(const std::vector<uint8_t>& data);
};

}  // namespace zelkar::generation
