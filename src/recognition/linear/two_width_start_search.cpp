// The narrow/wide engine's start search: the start values read from the
// definition's table of narrow/wide readings, the window's sums carried
// along.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "recognition/linear/decoding_engine.hpp"
#include "recognition/linear/two_width_patterns.hpp"

namespace zelkar::recognition {

using namespace two_width;

namespace {

// The start value of a classified pattern through the definition's table of
// narrow/wide readings; kNoReading when it matches none.
int32_t LookUp(std::span<const int32_t> table, std::span<const int32_t> modules) {
    uint32_t mask = 0;
    int32_t u = 2;
    for (size_t i = 0; i < modules.size(); ++i)
        if (modules[i] != 1) {
            mask |= uint32_t{1} << i;
            u = modules[i];
        }
    return table[mask + (u == 3 ? uint32_t{1} << modules.size() : 0)];
}

// The wide elements of a pattern at threshold m before any is dropped, as
// Classify first marks them: m scaled as Classify scales it, then the
// widths above it (N of them, or w.size() for N 0: a fixed count unrolls).
enum class Scale : uint8_t { None, Up, Down };

Scale ScaleOf(int32_t n, int32_t keyMin, int32_t keyMax) {
    if (keyMin == 0 && keyMax == 0) return Scale::Up;
    if (keyMax == n) return Scale::Down;
    return Scale::None;
}

template <size_t N, Scale S>
uint32_t WideMask(std::span<const int32_t> w, float m) {
    if constexpr (S == Scale::Up) m = 1.1f * m;
    else if constexpr (S == Scale::Down) m = 0.9f * m;
    const size_t n = N ? N : w.size();
    // A whole width lies above m exactly when it lies above m's whole part
    // (m lies in 0..1.1 kExactWidth here, the search checks the widths: the
    // cast truncates it to that part).
    const auto t = static_cast<int32_t>(m);
    uint32_t mask = 0;
    size_t i = 0;
#if defined(__SSE2__)
    // Four widths a comparison.
    if constexpr (N >= 4) {
        const __m128i limit = _mm_set1_epi32(t);
        for (; i + 4 <= N; i += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w.data() + i));
            const auto above = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(v, limit)));
            mask |= static_cast<uint32_t>(above) << i;
        }
    }
#endif
    for (; i < n; ++i) mask |= (w[i] > t ? uint32_t{1} : uint32_t{0}) << i;
    return mask;
}

// Widths up to this keep the sums of a pattern's widths and squares exact in
// 64-bit integers and in doubles alike.
constexpr int32_t kExactWidth = 1 << 20;

}  // namespace

namespace {

// The start search over the definition's table of start readings, the
// window's sums carried along; N the start's element count when it is
// fixed at compile time (0: shape.n), S the scale of its thresholds
// (ScaleOf the shape). plain is the search without the table from a place
// on, for widths whose sums would not stay exact.
template <size_t N, Scale S, class Take, class Plain>
int64_t TableSearch(std::span<const int32_t> runs, int64_t begin, const Shape& shape,
                    std::span<const int32_t> table, std::span<const uint8_t> reach, std::span<int32_t> found,
                    int16_t& value, const Take& take, const Plain& plain) {
    const int64_t s = N ? static_cast<int64_t>(N) : shape.n;
    const auto count = static_cast<int64_t>(runs.size());
    auto exact = [&](int64_t i) {
        const int32_t x = runs[static_cast<size_t>(i)];
        return x >= 0 && x <= kExactWidth;
    };
    const bool allNarrow = shape.keyMin == 0 && shape.keyMax == 0 && table[0] != TwoWidthDefinition::kNoReading;
    int64_t sum = 0, squares = 0;
    for (int64_t i = begin; i < begin + s - 1 && i < count; ++i) {
        if (!exact(i)) return plain(begin);
        sum += runs[static_cast<size_t>(i)];
        squares += int64_t{runs[static_cast<size_t>(i)]} * runs[static_cast<size_t>(i)];
    }
    for (int64_t i = begin; i + s < count; ++i) {
        if (!exact(i + s - 1)) return plain(i);
        const int64_t in = runs[static_cast<size_t>(i + s - 1)];
        sum += in;
        squares += in * in;
        const auto w = runs.subspan(static_cast<size_t>(i), static_cast<size_t>(s));
        const auto mean = static_cast<float>(static_cast<double>(sum) / static_cast<double>(s));
        const auto rms = static_cast<float>(std::sqrt(static_cast<double>(squares) / static_cast<double>(s)));
        // Neither threshold can give a start reading: the classification
        // only drops wide elements.
        const bool hopeless = reach[WideMask<N, S>(w, mean)] == 0 && reach[WideMask<N, S>(w, rms)] == 0;
        bool failed = false;
        auto read = [&] {
            const int32_t v = LookUp(table, found);
            if (v == TwoWidthDefinition::kNoReading) return false;
            value = static_cast<int16_t>(v);
            return true;
        };
        bool hit = false;
        if (!hopeless) {
            hit = ClassifyFixed<N>(w, mean, shape.keyMin, shape.keyMax, shape.rmin, shape.rmax, shape.slack, found,
                                   failed) &&
                  read();
            if (!hit && !failed)
                hit = ClassifyFixed<N>(w, rms, shape.keyMin, shape.keyMax, shape.rmin, shape.rmax, shape.slack,
                                       found, failed) &&
                      read();
        }
        if (!hit && allNarrow && AllNarrowApart(w, shape.rmin)) {
            // The reading of narrow elements only, as the table holds it.
            std::fill(found.begin(), found.end(), 1);
            value = static_cast<int16_t>(table[0]);
            hit = true;
        }
        // A start not taken is passed by, as a search from the next place would.
        if (hit && take(i, value)) return i;
        const int64_t out = runs[static_cast<size_t>(i)];
        sum -= out;
        squares -= out * out;
    }
    return -1;
}

template <size_t N, class Take, class Plain>
int64_t ScaledSearch(std::span<const int32_t> runs, int64_t begin, const Shape& shape,
                     std::span<const int32_t> table, std::span<const uint8_t> reach, std::span<int32_t> found,
                     int16_t& value, const Take& take, const Plain& plain) {
    switch (ScaleOf(shape.n, shape.keyMin, shape.keyMax)) {
        case Scale::Up: return TableSearch<N, Scale::Up>(runs, begin, shape, table, reach, found, value, take, plain);
        case Scale::Down:
            return TableSearch<N, Scale::Down>(runs, begin, shape, table, reach, found, value, take, plain);
        default: return TableSearch<N, Scale::None>(runs, begin, shape, table, reach, found, value, take, plain);
    }
}

}  // namespace

int64_t TwoWidthEngine::FindStart(std::span<const int32_t> runs, int64_t from,
                                  const LinearSymbologyDefinition& definition) const {
    thread_local std::vector<int32_t> found;
    int16_t value = 0;
    return SearchStartFor(runs, from, definition, found, value, {});
}

int64_t TwoWidthEngine::SearchStartFor(std::span<const int32_t> runs, int64_t from,
                                       const LinearSymbologyDefinition& definition, std::vector<int32_t>& modules,
                                       int16_t& value, const StartCheck& take) const {
    const Shape shape = ShapeOf(definition, PatternKind::Start);
    const int64_t s = shape.n;
    const auto count = static_cast<int64_t>(runs.size());
    if (s <= 0) return -1;
    modules.resize(static_cast<size_t>(s));
    const std::span<int32_t> found(modules);
    const int64_t begin = std::max<int64_t>(from, 0);
    const auto* twoWidth = definition.AsTwoWidth();
    const std::span<const int32_t> table = twoWidth ? twoWidth->StartReadings(shape.n) : std::span<const int32_t>();
    const std::span<const uint8_t> reach = twoWidth ? twoWidth->StartReach(shape.n) : std::span<const uint8_t>();
    auto plain = [&](int64_t first) -> int64_t {
        for (int64_t i = first; i + s < count; ++i)
            if (MatchWidths(shape, runs.subspan(static_cast<size_t>(i), static_cast<size_t>(s)), definition,
                            PatternKind::Start, found, value) &&
                take(i, value))
                return i;
        return -1;
    };
    if (table.empty() || reach.empty()) return plain(begin);
    // The start counts of the definitions read with a fixed count.
    switch (s) {
        case 2: return ScaledSearch<2>(runs, begin, shape, table, reach, found, value, take, plain);
        case 4: return ScaledSearch<4>(runs, begin, shape, table, reach, found, value, take, plain);
        case 5: return ScaledSearch<5>(runs, begin, shape, table, reach, found, value, take, plain);
        case 6: return ScaledSearch<6>(runs, begin, shape, table, reach, found, value, take, plain);
        case 7: return ScaledSearch<7>(runs, begin, shape, table, reach, found, value, take, plain);
        case 9: return ScaledSearch<9>(runs, begin, shape, table, reach, found, value, take, plain);
        default: return ScaledSearch<0>(runs, begin, shape, table, reach, found, value, take, plain);
    }
}

}  // namespace zelkar::recognition
