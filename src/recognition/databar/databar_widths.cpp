/*
 * Turns the pixel widths of runs into module widths and those into a character value.
 * CharacterWidths classes sums of two neighbouring elements, and FromEdges rebuilds the single
 * widths from them. CharacterValue splits such widths into odd and even elements, ranks each side
 * with CombinationValue and joins the two ranks through the group table. The quiet-zone, pattern
 * and guard tests stand apart and work on pixels directly. Nothing here keeps state; input that
 * does not fit comes back as an empty optional, -1, false or, from the rebuild, zero widths.
 */
#include "recognition/databar/databar_widths.hpp"

#include <algorithm>
#include <numeric>

namespace zelkar::recognition::databar {

namespace {

// The 64-bit start value makes the whole addition run in 64 bits, so long pixel runs cannot
// overflow the total.
int64_t Sum(std::span<const int32_t> widths) { return std::accumulate(widths.begin(), widths.end(), int64_t{0}); }

// The widths of the odd (even positions) or even (odd positions) elements.
Widths Side(std::span<const int32_t> widths, size_t first) {
    Widths out;
    for (size_t i = first; i < widths.size(); i += 2) out.push_back(widths[i]);
    return out;
}

// The widths form a pattern of the group's side: 1 to widest modules each,
// with a one-module element unless the side counts patterns without one.
bool IsSidePattern(const Widths& side, int32_t widest, bool noNarrow) {
    bool narrow = false;
    for (int32_t w : side) {
        if (w < 1 || w > widest) return false;
        narrow = narrow || w == 1;
    }
    return noNarrow || narrow;
}

}  // namespace

bool DataBarWidths::HasQuietZones(int32_t first, int32_t last, int32_t narrowest) {
    // A light run of exactly the limit passes: with a narrowest run of 3, both must be 15 or more.
    const int64_t limit = int64_t{5} * narrowest;
    return first >= limit && last >= limit;
}

std::optional<Widths> DataBarWidths::CharacterWidths(std::span<const int32_t> pixels, const CharacterForm& form) {
    const auto elements = static_cast<size_t>(form.Elements);
    // The lower bound also keeps elements - 2 from wrapping round in size_t.
    if (pixels.size() != elements || elements < 4) return std::nullopt;
    const double total = static_cast<double>(Sum(pixels));
    if (total <= 0) return std::nullopt;
    const double m = form.Modules;
    // The sum of the last two elements is not needed: the character's module total fixes the last
    // width.
    Widths edges(elements - 2);
    for (size_t i = 0; i + 2 < elements; ++i) {
        const double e = static_cast<double>(pixels[i]) + pixels[i + 1];
        int32_t modules = 0;
        // The classes are half-open and meet without gaps, so a sum fits at most one k. With 34
        // pixels for 17 modules, a sum of 7 misses k = 3 (5 up to but not including 7) and gives k
        // = 4 (7 up to 9).
        for (int32_t k = 2; k <= 9 && modules == 0; ++k)
            if (total * (k - 0.5) / m <= e && e < total * (k + 0.5) / m) modules = k;
        if (modules == 0) return std::nullopt;
        edges[i] = modules;
    }
    const auto pairs = static_cast<int32_t>(elements / 2);
    Widths widths = form.EvenNarrow ? FromEdgesEvenNarrow(edges, form.Modules, pairs)
                                    : FromEdgesOddNarrow(edges, form.Modules, pairs);
    // Sums that contradict each other can rebuild to zero or negative widths, which have no rank.
    if (std::any_of(widths.begin(), widths.end(), [](int32_t w) { return w < 1; })) return std::nullopt;
    return widths;
}

namespace {

// Widths from the edge sums, the first element guessed (1 when the even
// elements hold the narrow one, 8 when the odd ones do), then every element
// moved so that the narrowest of the narrow side is one module wide.
Widths FromEdges(std::span<const int32_t> e, int32_t modules, int32_t pairs, bool evenNarrow) {
    const auto count = static_cast<size_t>(2 * pairs);
    Widths p(count, 0);
    if (count < 2 || e.size() + 2 < count) return p;
    // A first guess that is off by d puts the even positions off by d one way and the odd
    // positions the other way, which one shift can undo.
    p[0] = evenNarrow ? 1 : 8;
    int32_t m = evenNarrow ? 10 : 8, sum = p[0];
    for (size_t i = 1; i + 2 < count; i += 2) {
        p[i] = e[i - 1] - p[i - 1];
        p[i + 1] = e[i] - p[i];
        m = std::min(m, evenNarrow ? p[i] : p[i + 1]);
        sum += p[i] + p[i + 1];
    }
    p[count - 1] = modules - sum;
    // The last element belongs to the even side and is known only now, so it joins the minimum
    // late.
    if (evenNarrow) m = std::min(m, p[count - 1]);
    // Raising one side and lowering the other equally keeps every edge sum and the total. Sums 3 4
    // 5 3 5 6 in 17 modules with the even side narrow first give 1 2 2 3 0 5 1 3; the least even
    // element is 2, so a shift of 1 yields 2 1 3 2 1 4 2 2.
    const int32_t shift = evenNarrow ? m - 1 : 1 - m;
    if (m > 1)
        for (size_t i = 0; i < count; ++i) p[i] += i % 2 == 0 ? shift : -shift;
    return p;
}

}  // namespace

Widths DataBarWidths::FromEdgesEvenNarrow(std::span<const int32_t> e, int32_t modules, int32_t pairs) {
    return FromEdges(e, modules, pairs, true);
}

Widths DataBarWidths::FromEdgesOddNarrow(std::span<const int32_t> e, int32_t modules, int32_t pairs) {
    return FromEdges(e, modules, pairs, false);
}

int32_t DataBarWidths::CharacterValue(std::span<const int32_t> widths, std::span<const symbology::DataBarGroup> groups,
                                      const CharacterForm& form) {
    if (widths.size() != static_cast<size_t>(form.Elements)) return -1;
    const Widths odd = Side(widths, 0), even = Side(widths, 1);
    const int64_t sOdd = Sum(odd), sEven = Sum(even);
    const auto half = static_cast<int32_t>(odd.size());
    for (const auto& g : groups) {
        // The first group with both sums decides: if a later test fails, no other group is tried.
        if (g.OddModules != sOdd || g.EvenModules != sEven) continue;
        if (!IsSidePattern(odd, g.WidestOdd, form.OddNoNarrow) || !IsSidePattern(even, g.WidestEven, form.EvenNoNarrow))
            return -1;
        const int32_t vOdd = CombinationValue(odd, half, g.WidestOdd, form.OddNoNarrow);
        const int32_t vEven = CombinationValue(even, half, g.WidestEven, form.EvenNoNarrow);
        if (vOdd < 0 || vOdd >= g.OddCount || vEven < 0 || vEven >= g.EvenCount) return -1;
        // The ranks act as two digits, which is why each had to stay below its count. With vOdd 3,
        // vEven 2, counts 10 and 4 and base 100, the value is 2 * 10 + 3 + 100 = 123 with
        // EvenFirst, else 3 * 4 + 2 + 100 = 114.
        const int64_t value =
            form.EvenFirst ? int64_t{vEven} * g.OddCount + vOdd + g.Base : int64_t{vOdd} * g.EvenCount + vEven + g.Base;
        return g.Holds(static_cast<int32_t>(value)) ? static_cast<int32_t>(value) : -1;
    }
    return -1;
}

int32_t DataBarWidths::CombinationValue(std::span<const int32_t> w, int32_t elements, int32_t widest, bool noNarrow) {
    if (elements < 1 || w.size() < static_cast<size_t>(elements)) return -1;
    int32_t n = 0;
    for (int32_t i = 0; i < elements; ++i) n += w[static_cast<size_t>(i)];
    int32_t value = 0;
    uint32_t narrowMask = 0;
    // The last element is not visited, since the total and the others fix it.
    for (int32_t bar = 0; bar < elements - 1; ++bar) {
        narrowMask |= 1u << bar;
        int32_t elmWidth = 1;
        for (; elmWidth < w[static_cast<size_t>(bar)]; ++elmWidth) {
            // Counts the patterns that sort before this one because this element is only elmWidth
            // wide: the ways to share the remaining modules among the later elements, at least one
            // each.
            int32_t sub = Combinations(n - elmWidth - 1, elements - bar - 2);
            // With no one-module element so far, the splits whose later elements are all two or
            // wider are no patterns and come off.
            if (!noNarrow && narrowMask == 0 && n - elmWidth - (elements - bar - 1) >= elements - bar - 1)
                sub -= Combinations(n - elmWidth - (elements - bar), elements - bar - 2);
            if (elements - bar - 1 > 1) {
                int32_t less = 0;
                // Takes off splits with an element over widest, which may be any of the later
                // ones. For 2 1 2 with widest 2, elmWidth 1 has 3 splits of 4 modules; a width of
                // 3 occurs once in each of 2 places, so the rank is 3 - 2 = 1.
                for (int32_t mxw = n - elmWidth - (elements - bar - 2); mxw > widest; --mxw)
                    less += Combinations(n - elmWidth - mxw - 1, elements - bar - 3);
                sub -= less * (elements - 1 - bar);
            } else if (n - elmWidth > widest) {
                --sub;
            }
            value += sub;
            // Past width 1 this element is no longer narrow; if the loop never ran, its bit stays
            // set for the later elements.
            narrowMask &= ~(1u << bar);
        }
        n -= elmWidth;
    }
    return value;
}

bool DataBarWidths::MatchesPattern(std::span<const int32_t> pixels, std::span<const int8_t> pattern) {
    if (pixels.size() != pattern.size() || pixels.size() < 2) return false;
    const double total = static_cast<double>(Sum(pixels));
    int32_t modules = 0;
    for (int8_t p : pattern) modules += p;
    if (total <= 0 || modules <= 0) return false;
    for (size_t i = 0; i + 1 < pixels.size(); ++i) {
        // With a 15-module pattern on 30 pixels, a pair of 11 modules accepts 21 pixels (10.5) and
        // 22 (11) but not 23 (11.5).
        const double measured = (static_cast<double>(pixels[i]) + pixels[i + 1]) * modules / total;
        const double expected = pattern[i] + pattern[i + 1];
        if (measured < expected - 0.5 || measured >= expected + 0.5) return false;
    }
    return true;
}

bool DataBarWidths::IsGuardModule(int32_t width, std::span<const int32_t> neighbour, int32_t neighbourModules) {
    const double total = static_cast<double>(Sum(neighbour));
    if (total <= 0 || neighbourModules <= 0) return false;
    const double module = total / neighbourModules;
    // A neighbour of 34 pixels and 17 modules has 2-pixel modules, so guards from 0.8 to 3.5
    // pixels pass, that is 1 to 3 whole pixels.
    return width >= 0.4 * module && width <= 1.75 * module;
}

}  // namespace zelkar::recognition::databar
