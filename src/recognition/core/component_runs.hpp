#pragma once
// Components of a mark grid filled run by run. The grid holds rows `stride`
// marks apart, bordered by one closed (non-zero) mark a side; open marks are
// 0. A seed grows to the open run along its row, which is closed at once; the
// open runs of the rows above and below that touch it, diagonals included,
// are seeded in turn. Seeds are taken first in, first out, so that those
// waiting are the component's growing edge (taken last in, first out, a
// picture-wide web of runs would hold a seed for most of its pixels); taken
// ones are dropped once they are the most.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelkar::recognition {

// Appends, in order, the first mark of every open run in [from, to] (open at
// `from` counts as a start): sixteen marks a step in SSE2, so the grid must
// hold 15 readable bytes past `to`.
template <class Index>
void SeedOpenRunStarts(const uint8_t* marks, size_t from, size_t to, std::vector<Index>& seeds) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    uint32_t before = 0;  // the previous mark open (0 or 1)
    for (size_t at = from; at <= to; at += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(marks + at));
        uint32_t open = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
        if (to - at < 15) open &= (2u << (to - at)) - 1;
        uint32_t starts = open & ~((open << 1) | before);
        before = (open >> 15) & 1;
        while (starts) {
            seeds.push_back(static_cast<Index>(at + static_cast<size_t>(std::countr_zero(starts))));
            starts &= starts - 1;
        }
    }
#else
    for (size_t i = from; i <= to; ++i)
        if (marks[i] == 0 && (i == from || marks[i - 1] != 0)) seeds.push_back(static_cast<Index>(i));
#endif
}

// Fills the component of the open mark `seed`, closing its marks with
// `closed` (non-zero); each run goes to onRun(first, length, count), count
// being the component's marks so far, this run included. Returns the count.
// `seeds` is the caller's reused buffer.
template <class Index, class OnRun>
size_t FillComponentRuns(uint8_t* marks, size_t stride, size_t seed, uint8_t closed, std::vector<Index>& seeds,
                         OnRun onRun) {
    constexpr size_t kDroppedSeeds = 4096;
    seeds.assign(1, static_cast<Index>(seed));
    size_t count = 0;
    for (size_t next = 0; next < seeds.size();) {
        if (next >= kDroppedSeeds && 2 * next >= seeds.size()) {
            seeds.erase(seeds.begin(), seeds.begin() + static_cast<std::ptrdiff_t>(next));
            next = 0;
        }
        const size_t at = seeds[next++];
        if (marks[at] != 0) continue;
        // The closed border ends every run inside the grid.
        size_t l = at, r = at;
        while (marks[l - 1] == 0) --l;
        while (marks[r + 1] == 0) ++r;
        const size_t length = r - l + 1;
        std::memset(marks + l, closed, length);
        count += length;
        onRun(l, length, count);
        for (const size_t beside : {l - stride, l + stride}) SeedOpenRunStarts(marks, beside - 1, beside + length, seeds);
    }
    return count;
}

}  // namespace zelkar::recognition
