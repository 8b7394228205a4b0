/*
 * Decodes a row of bar and space widths with the plain multi-width engine and, when that reads
 * nothing, a second time with patterns recovered from the sums of neighbouring widths. The start
 * search and the pattern match both go through MatchByEdges, which rounds those sums to module
 * counts and has PatternOfPairs turn them back into single elements. DecodeSymbol then holds the
 * finished symbol's end patterns against the characters beside them. The class adds no state of
 * its own: a row's data lives in arguments and local buffers, so one constant instance is enough.
 */
#include "recognition/linear/edge_distance_engine.hpp"

#include <algorithm>
#include <cmath>

namespace zelkar::recognition {

namespace {

int32_t ElementsOfKind(const LinearSymbologyDefinition& d, int32_t kind) {
    switch (kind) {
        case PatternKind::Start: return d.GetStartElementCount();
        case PatternKind::Character: return d.GetCharacterElementCount();
        case PatternKind::Stop: return d.GetStopElementCount();
        default: return 0;
    }
}

}  // namespace

const EdgeDistanceEngine& EdgeDistanceEngine::Instance() {
    static const EdgeDistanceEngine engine;
    return engine;
}

// Modules 1,1,1,1,4,1 at 2 pixels each, with every bar one pixel too wide, come in as 3,1,3,1,9,1.
// 18 pixels over 9 modules make the unit 2, and the pairs of 4,4,4,10,10 pixels give 2,2,2,5,5
// modules, while 3/2 and 1/2 alone fall on a half. After false, modules may hold a tried pattern
// and must not be used.
bool EdgeDistanceEngine::MatchByEdges(std::span<const int32_t> widths, const LinearSymbologyDefinition& definition,
                                      int32_t kind, std::array<int32_t, kMostElements>& modules, int16_t& value) {
    value = 0;
    const size_t n = widths.size();
    const int32_t total = definition.ModulesOfKind(kind);
    const int32_t widest = definition.GetMaxModules();
    if (n < 3 || n > kMostElements || total <= 0 || widest <= 0) return false;
    int64_t sum = 0;
    for (int32_t w : widths) {
        // Refusing a width of zero or less also keeps the sum, and so the unit divided by below,
        // above zero.
        if (w <= 0) return false;
        sum += w;
    }
    const double unit = static_cast<double>(sum) / total;
    // Each pair in whole modules, two to twice the widest element.
    std::array<int32_t, kMostElements> pairs{};
    std::array<int32_t, kMostElements> other{};  // the other count of a pair near a half, or 0
    for (size_t i = 0; i + 1 < n; ++i) {
        const double q = (static_cast<double>(widths[i]) + widths[i + 1]) / unit;
        const double k = std::nearbyint(q);
        if (k < 2 || k > 2 * widest) return false;
        pairs[i] = static_cast<int32_t>(k);
        // The other count lies across the half: 3.49 rounds to 3 and keeps 4, 3.51 rounds to 4 and
        // keeps 3, 3.3 keeps none.
        if (std::fabs(q - k) > kNearHalf) other[i] = pairs[i] + (q > k ? 1 : -1);
    }
    if (!PatternOfPairs(widths, pairs, definition, kind, unit, modules, value)) return false;
    // A pair near a half whose other count gives a pattern that fits as
    // well: the widths lie between two patterns, neither is read.
    std::array<int32_t, kMostElements> otherModules{};
    int16_t otherValue = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        if (other[i] < 2 || other[i] > 2 * widest) continue;
        // Each try changes one pair of the original counts. With an even number of elements the
        // pairs at even places add up to the module count, so changing one of those gives no
        // pattern; changing one at an odd place can.
        std::array<int32_t, kMostElements> changed = pairs;
        changed[i] = other[i];
        if (PatternOfPairs(widths, changed, definition, kind, unit, otherModules, otherValue)) {
            value = 0;
            return false;
        }
    }
    return true;
}

// Tries first widths from narrow to wide, unrolls the other elements from the pairs and takes the
// first result that is a known pattern and fits the widths. Pairs 2,2,2,5,5 with a first of 1
// unroll to 1,1,1,1,4,1; a first of 2 leaves 0 for the second element and is dropped.
bool EdgeDistanceEngine::PatternOfPairs(std::span<const int32_t> widths, const std::array<int32_t, kMostElements>& pairs,
                                        const LinearSymbologyDefinition& definition, int32_t kind, double unit,
                                        std::array<int32_t, kMostElements>& modules, int16_t& value) {
    const size_t n = widths.size();
    const int32_t total = definition.ModulesOfKind(kind);
    const int32_t widest = definition.GetMaxModules();
    // The pairs fix every element once the first is known: at most one
    // first width gives the pattern's module count when n is odd, every one
    // does when n is even (bars one wider, spaces one narrower).
    const std::span<const int32_t> found(modules.data(), n);
    for (int32_t first = 1; first <= widest; ++first) {
        modules[0] = first;
        int32_t modulesSum = first;
        bool valid = true;
        for (size_t i = 0; i + 1 < n && valid; ++i) {
            modules[i + 1] = pairs[i] - modules[i];
            valid = modules[i + 1] >= 1 && modules[i + 1] <= widest;
            modulesSum += modules[i + 1];
        }
        if (!valid || modulesSum != total) continue;
        int16_t v = 0;
        if (!definition.MatchCharacter(found, kind, v)) continue;
        // One gain on the first colour, taken off the other, explains every
        // element's difference from its modules.
        const double gain = GainOf(widths, found, unit);
        // With an even number of elements, a first one module wider lowers the gain by a whole
        // unit and leaves the misfits as they were, so the limit on the gain is what tells such
        // candidates apart.
        if (std::fabs(gain) > kMostGain * unit || !FitsWithGain(widths, found, unit, gain)) continue;
        value = v;
        return true;
    }
    value = 0;
    return false;
}

// The gain is in pixels, not modules: widths 3,1,3,1,9,1 at module 2 for 1,1,1,1,4,1 are off by +1
// on the bars and -1 on the spaces, which gives a mean of 1.
double EdgeDistanceEngine::GainOf(std::span<const int32_t> widths, std::span<const int32_t> modules, double module) {
    const size_t n = std::min(widths.size(), modules.size());
    if (n == 0) return 0;
    double gain = 0;
    for (size_t i = 0; i < n; ++i) {
        const double d = widths[i] - module * modules[i];
        gain += i % 2 == 0 ? d : -d;
    }
    return gain / static_cast<double>(n);
}

bool EdgeDistanceEngine::FitsWithGain(std::span<const int32_t> widths, std::span<const int32_t> modules,
                                      double module, double gain, double slack) {
    const size_t n = std::min(widths.size(), modules.size());
    if (n == 0 || !(module > 0)) return false;
    for (size_t i = 0; i < n; ++i) {
        const double d = widths[i] - module * modules[i] - (i % 2 == 0 ? gain : -gain);
        if (std::fabs(d) > slack * module) return false;
    }
    return true;
}

// Lets the base decode the symbol, then compares the start with the first character and the stop
// with the last; with a single character both use the same one. A refusal returns null with n as
// it was on entry, but modules keeps the refused symbol's counts.
std::shared_ptr<DecodedResult> EdgeDistanceEngine::DecodeSymbol(Call& call, int64_t& n, int16_t startValue,
                                                                std::vector<int32_t>& modules) const {
    const int64_t first = n;
    auto result = MultiWidthEngine::DecodeSymbol(call, n, startValue, modules);
    if (!result) return result;
    const LinearSymbologyDefinition& def = call.definition;
    const auto start = static_cast<size_t>(def.GetStartElementCount());
    const auto stop = static_cast<size_t>(def.GetStopElementCount());
    const auto character = static_cast<size_t>(def.GetCharacterElementCount());
    const int64_t last = result->LastElement;
    const size_t count = modules.size();
    const bool fits = [&] {
        // The spans below are cut without bounds checks, so the modules must pair off with the
        // runs from first to last and leave room for both ends and a character.
        if (last < first || last >= static_cast<int64_t>(call.runs.size()) ||
            count != static_cast<size_t>(last - first + 1) || count < start + stop + character)
            return false;
        const auto widths = call.runs.subspan(static_cast<size_t>(first), count);
        const std::span<const int32_t> m(modules);
        // The end pattern at e fits the module and gain of the character at i
        // (whose colours come in the same order when e - i is even).
        const auto fitsBeside = [&](size_t e, size_t len, size_t i) {
            int64_t w = 0, k = 0;
            for (size_t j = i; j < i + character; ++j) {
                w += widths[j];
                k += m[j];
            }
            if (k <= 0) return false;
            const double module = static_cast<double>(w) / static_cast<double>(k);
            const double gain = GainOf(widths.subspan(i, character), m.subspan(i, character), module);
            const bool sameOrder = (e + i) % 2 == 0;
            // After a start of 3 elements the character begins with the other colour, so a gain of
            // +1 pixel on its first colour is -1 on the start's.
            return FitsWithGain(widths.subspan(e, len), m.subspan(e, len), module, sameOrder ? gain : -gain,
                                kEndSlack);
        };
        return fitsBeside(0, start, start) && fitsBeside(count - stop, stop, count - stop - character);
    }();
    if (fits) return result;
    n = first;
    return nullptr;
}

// The base version is called by name but on this object, so virtual calls it makes land in the
// overrides here; the plain attempt runs on the other engine's instance and does not see them.
std::shared_ptr<DecodedResult> EdgeDistanceEngine::DecodeRow(const ScanLine& line,
                                                             const LinearSymbologyDefinition& definition,
                                                             std::span<const int32_t> runs, float hint) const {
    if (auto plain = MultiWidthEngine::Instance().DecodeRow(line, definition, runs, hint)) return plain;
    return LinearDecodingEngine::DecodeRow(line, definition, runs, hint);
}

bool EdgeDistanceEngine::MatchPatternAt(std::span<const int32_t> runs, int64_t index,
                                        const LinearSymbologyDefinition& definition, int32_t kind,
                                        std::vector<int32_t>& modules, int16_t& value) const {
    const int32_t n = ElementsOfKind(definition, kind);
    std::array<int32_t, kMostElements> found{};
    if (n > 0 && index >= 0 && static_cast<int64_t>(runs.size()) >= index + n &&
        MatchByEdges(runs.subspan(static_cast<size_t>(index), static_cast<size_t>(n)), definition, kind, found,
                     value)) {
        modules.assign(found.begin(), found.begin() + n);
        return true;
    }
    // Clears what the caller passed in, so a start that fails here comes back with empty modules
    // and value 0.
    modules.clear();
    value = 0;
    return kind != PatternKind::Start && MultiWidthEngine::MatchPatternAt(runs, index, definition, kind, modules, value);
}

int64_t EdgeDistanceEngine::FindStart(std::span<const int32_t> runs, int64_t from,
                                      const LinearSymbologyDefinition& definition) const {
    std::array<int32_t, kMostElements> found{};
    int16_t value = 0;
    return SearchEdgeStart(runs, from, definition, found, value, {});
}

int64_t EdgeDistanceEngine::SearchStartFor(std::span<const int32_t> runs, int64_t from,
                                           const LinearSymbologyDefinition& definition,
                                           std::vector<int32_t>& modules, int16_t& value,
                                           const StartCheck& take) const {
    std::array<int32_t, kMostElements> found{};
    const int64_t n = SearchEdgeStart(runs, from, definition, found, value, take);
    if (n >= 0) modules.assign(found.begin(), found.begin() + definition.GetStartElementCount());
    return n;
}

int64_t EdgeDistanceEngine::SearchEdgeStart(std::span<const int32_t> runs, int64_t from,
                                            const LinearSymbologyDefinition& definition,
                                            std::array<int32_t, kMostElements>& found, int16_t& value,
                                            const StartCheck& take) {
    const auto s = static_cast<size_t>(std::max(definition.GetStartElementCount(), 0));
    const int32_t total = definition.ModulesOfKind(PatternKind::Start);
    const auto count = static_cast<int64_t>(runs.size());
    from = std::max<int64_t>(from, 0);
    // Asks for at least one run after the start, as the loop's bound does: a start ending on the
    // last run is not reported.
    if (s < 3 || s > kMostElements || total <= 0 || from + static_cast<int64_t>(s) >= count) return -1;
    // The pair counts each place of a start pattern holds (a bit each): a
    // window is given up at its first pair that none holds there.
    std::array<uint32_t, kMostElements> held{};
    for (const ElementPattern& p : definition.GetStartPatterns()) {
        if (p.Widths.size() != s) continue;
        for (size_t j = 0; j + 1 < s; ++j) {
            const int32_t k = p.Widths[j] + p.Widths[j + 1];
            // Modules 1,1,1,1,4,1 set bit 2 at the first three places and bit 5 at the last two.
            if (k >= 0 && k < 32) held[j] |= uint32_t{1} << k;
        }
    }
    int64_t sum = 0;
    for (size_t j = 0; j < s; ++j) sum += runs[static_cast<size_t>(from) + j];
    for (int64_t i = from; i + static_cast<int64_t>(s) < count; ++i) {
        const auto at = static_cast<size_t>(i);
        // Slides the sum along: with 6 elements, moving to run 5 adds run 10 and drops run 4. This
        // must come before the skip below, or later windows would carry a wrong sum.
        if (i > from) sum += runs[at + s - 1] - runs[at - 1];
        if (sum <= 0) continue;
        const double perWidth = static_cast<double>(total) / static_cast<double>(sum);
        bool possible = true;
        for (size_t j = 0; j + 1 < s && possible; ++j) {
            const double q = (static_cast<double>(runs[at + j]) + runs[at + j + 1]) * perWidth;
            // The limit of 31.5 keeps the rounded count at 31 or less, as shifting a 32-bit value
            // by 32 or more is undefined.
            possible = q < 31.5 && ((held[j] >> static_cast<int32_t>(std::nearbyint(q))) & 1) != 0;
        }
        // A start not taken is passed by, as a search from the next place would.
        if (possible && MatchByEdges(runs.subspan(at, s), definition, PatternKind::Start, found, value) &&
            take(i, value))
            return i;
    }
    // A start that take refused may have left its value here.
    value = 0;
    return -1;
}

}  // namespace zelkar::recognition
