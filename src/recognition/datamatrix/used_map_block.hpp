#pragma once
// The free cells (mark 0) of the 3 x 3 block of used-map cells round one
// cell, as nine bits: bit 3 (dy + 1) + dx + 1 for the cell at (dx, dy).

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelkar::recognition {

// Reads the three rows from one cell left of the block to two right of it
// (the used map keeps a byte past its last cell).
inline uint32_t FreeBlock(const uint8_t* centre, ptrdiff_t stride) {
#if defined(__SSE2__)
    int32_t rows[3];
    std::memcpy(&rows[0], centre - stride - 1, 4);
    std::memcpy(&rows[1], centre - 1, 4);
    std::memcpy(&rows[2], centre + stride - 1, 4);
    const __m128i cells = _mm_setr_epi32(rows[0], rows[1], rows[2], -1);
    const auto free = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(cells, _mm_setzero_si128())));
    return (free & 0x7u) | ((free >> 1) & 0x38u) | ((free >> 2) & 0x1c0u);
#else
    uint32_t block = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            block |= static_cast<uint32_t>(centre[dy * stride + dx] == 0) << (3 * (dy + 1) + dx + 1);
    return block;
#endif
}

// The block's bit of the centre cell itself.
constexpr uint32_t kBlockCentre = 1u << 4;

}  // namespace zelkar::recognition
