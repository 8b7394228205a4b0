#pragma once
// The places where a row of gray pixels changes between dark (at most a
// level) and light, found sixteen pixels at a time where SSE2 is there.

#include <cstddef>
#include <cstdint>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelkar::recognition {

// Calls cut(i) for every i in 1..n-1 in order where pixel i is dark and
// pixel i - 1 light or the other way round; a pixel is dark when it is at
// most level.
template <class Cut>
inline void ForEachDarkChange(std::span<const uint8_t> pixels, int32_t level, Cut&& cut) {
    const size_t n = pixels.size();
    if (n == 0) return;
    bool dark = static_cast<int32_t>(pixels[0]) <= level;
    size_t i = 1;
#if defined(__SSE2__)
    if (level >= 0 && level <= 255) {
        const __m128i t = _mm_set1_epi8(static_cast<char>(static_cast<uint8_t>(level)));
        // Bit 0 of `before`: the pixel before the block is dark.
        uint32_t before = dark ? 1u : 0u;
        for (; i + 16 <= n; i += 16) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels.data() + i));
            // Bit j: pixel i + j is dark; a change where it differs from the pixel before.
            const auto darkBits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(p, t), p)));
            for (uint32_t changes = (darkBits ^ (darkBits << 1 | before)) & 0xFFFFu; changes != 0;
                 changes &= changes - 1)
                cut(i + static_cast<size_t>(__builtin_ctz(changes)));
            before = darkBits >> 15;
        }
        dark = before != 0;
    }
#endif
    for (; i < n; ++i) {
        if ((static_cast<int32_t>(pixels[i]) <= level) != dark) {
            cut(i);
            dark = !dark;
        }
    }
}

}  // namespace zelkar::recognition
