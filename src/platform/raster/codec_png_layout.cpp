// The layout of a written PNG: its colour type and bit depth from the
// picture's distinct colours and gray levels.
#include "platform/raster/codec_png_layout.hpp"

#include <zlib.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/raster/codec.hpp"
#include "platform/raster/codec_internal.hpp"
#include "platform/raster/row_deflater.hpp"

namespace zelkar::raster::detail {

std::vector<uint8_t> RepeatedRows(const Bitmap& bitmap) {
    std::vector<uint8_t> repeated(size_t(bitmap.Height()), 0);
    const size_t bytes = size_t(bitmap.Width()) * 4;
    for (int32_t y = 1; y < bitmap.Height(); ++y) {
        repeated[size_t(y)] = std::memcmp(bitmap.Row(y), bitmap.Row(y - 1), bytes) == 0 ? 1 : 0;
    }
    return repeated;
}

namespace {

// True when each of the eight words at p is a or b.
inline bool OnlyTwoWords(const uint32_t* p, uint32_t a, uint32_t b) {
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi32(static_cast<int>(a)), vb = _mm_set1_epi32(static_cast<int>(b));
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4));
    const __m128i inX = _mm_or_si128(_mm_cmpeq_epi32(x, va), _mm_cmpeq_epi32(x, vb));
    const __m128i inY = _mm_or_si128(_mm_cmpeq_epi32(y, va), _mm_cmpeq_epi32(y, vb));
    return _mm_movemask_epi8(_mm_and_si128(inX, inY)) == 0xFFFF;
#else
    uint32_t other = 0;
    for (int k = 0; k < 8; ++k) other |= static_cast<uint32_t>(p[k] != a) & static_cast<uint32_t>(p[k] != b);
    return other == 0;
#endif
}

}  // namespace

PngLayout LayoutOf(const Bitmap& bitmap, const std::vector<uint8_t>& repeated, ColourSet& colours) {
    PngLayout layout;
    bool few = true;
    const int32_t width = bitmap.Width();
    for (int32_t y = 0; y < bitmap.Height() && few; ++y) {
        const uint32_t* in = bitmap.Row(y);
        // A row like the one above adds no colour.
        if (repeated[size_t(y)] != 0) continue;
        // Words equal to one of the last two seen (bars and spaces
        // alternate) are passed over without a lookup, eight at a time.
        uint32_t last = in[0], before = in[0];
        few = colours.Add(last);
        int32_t x = 1;
        while (x < width && few) {
            if (x + 8 <= width && OnlyTwoWords(in + x, last, before)) {
                x += 8;
                continue;
            }
            const int32_t end = std::min(width, x + 8);
            for (; x < end && few; ++x) {
                const uint32_t w = in[x];
                if (w == last) continue;
                if (w != before) few = colours.Add(w);
                before = last;
                last = w;
            }
        }
    }
    bool anyTranslucent = false;
    auto note = [&](uint32_t v) {
        const uint32_t r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
        if (r != g || g != b) layout.gray = false;
        if ((v >> 24) != 0xFF) anyTranslucent = true;
    };
    if (few) {
        for (const uint32_t w : colours.Words()) note(bitmap.FromStored(w));
    } else {
        for (int32_t y = 0; y < bitmap.Height() && (layout.gray || !anyTranslucent); ++y) {
            const uint32_t* in = bitmap.Row(y);
            for (int32_t x = 0; x < bitmap.Width(); ++x) note(bitmap.FromStored(in[x]));
        }
    }
    layout.alpha = !bitmap.IsOpaque() && anyTranslucent;
    if (!few) return layout;
    const size_t n = colours.Words().size();
    bool blackWhite = layout.gray && !layout.alpha;
    for (const uint32_t w : colours.Words()) {
        const uint32_t v = bitmap.FromStored(w) & 0xFFFFFF;
        if (v != 0 && v != 0xFFFFFF) blackWhite = false;
    }
    if (blackWhite) {
        layout.blackWhite = true;
        layout.depth = 1;
        return layout;
    }
    if (n > 16 && layout.gray) return layout;  // 8-bit gray is as small and needs no palette
    layout.depth = n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
    for (const uint32_t w : colours.Words()) layout.palette.push_back(bitmap.FromStored(w));
    return layout;
}

}  // namespace zelkar::raster::detail
