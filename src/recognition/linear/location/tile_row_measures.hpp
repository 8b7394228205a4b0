#pragma once
// The per-pixel measures of the tile direction statistics along one row:
// the edge (the largest of the four direction differences, 255 where it is
// above the threshold) and the four direction differences, each less the
// smaller one of its axis pair (0 with 2, 1 with 3).
#include <array>
#include <cstddef>
#include <cstdint>

namespace zelkar::recognition {

struct TileRowMeasures {
    // Adds the measures of the row `mid` (between `up` and `down`) to
    // 16-bit column totals: edge, then directions 0..3. Each row holds
    // width + 2 values, one of padding before and after. A total stays
    // exact while it sums at most 128 rows.
    static void Add(const uint8_t* up, const uint8_t* mid, const uint8_t* down, size_t width, int32_t threshold,
                    const std::array<uint16_t*, 5>& columns);
    // The measures of one pixel, as Add adds them.
    static void Measure(const uint8_t* up, const uint8_t* mid, const uint8_t* down, size_t x, int32_t threshold,
                        std::array<int32_t, 5>& out);
};

}  // namespace zelkar::recognition
