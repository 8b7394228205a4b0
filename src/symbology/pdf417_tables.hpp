#pragma once
// PDF417 symbol character tables (ISO/IEC 15438) and the error-correction
// coefficients of GF(929).

#include <array>
#include <cstdint>
#include <vector>

namespace zelkar {

struct Pdf417Tables {
    // Entry [c][v]: the 17 modules of codeword v in cluster 3c (0, 3, 6),
    // most significant bit first, 1 a bar module.
    static const std::array<std::array<uint32_t, 929>, 3>& Clusters();
    // The 2^(level+1) coefficients of the generator polynomial of a level
    // (0..8), lowest degree first; a level outside 0..8 is taken as 0.
    static const std::vector<int32_t>& ErrorCorrectionCoefficients(int32_t level);
};

}  // namespace zelkar
