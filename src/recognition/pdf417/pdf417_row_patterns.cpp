// The start and stop pattern tests of PDF417 rows: a proportion test of
// the first bar over the window's sum, then the pattern matcher.
#include <limits>

#include "recognition/pdf417/pdf417_row_patterns.hpp"
#include "recognition/pdf417/pdf417_symbol_reader.hpp"

namespace zelkar::recognition {

namespace {

struct Dictionaries {
    Pdf417PatternDictionary start;
    Pdf417PatternDictionary stop;
    Pdf417PatternDictionary shortStop;
    Dictionaries() {
        start.Add(81111113, kPdf417StartValue);
        stop.Add(711311121, kPdf417StopValue);
        // Never matched: the short-stop descriptor accepts only codeword values.
        shortStop.Add(7113111, kPdf417StopValue);
    }
};

const Dictionaries& PatternDictionaries() {
    static const Dictionaries d;
    return d;
}

int64_t SumRuns(std::span<const int32_t> runs, size_t from, size_t to) {
    int64_t s = 0;
    for (size_t i = from; i < to && i < runs.size(); ++i) s += runs[i];
    return s;
}

// tight: a quiet zone of half a module (clutter beside the symbol) passes.
// sum(from, to): the runs from .. to - 1 that exist summed.
template <class Sum>
int32_t StopSearchWith(std::span<const int32_t> runs, const Sum& sum, int32_t startIndex,
                       const Pdf417PatternDictionary& dictionary, const Pdf417PatternDescriptor& descriptor,
                       bool tight = false) {
    const auto n = static_cast<int64_t>(runs.size());
    const int64_t elements = descriptor.ElementCount, modules = descriptor.ModuleCount;
    const bool inDictionary = dictionary.Find(711311121) == kPdf417StopValue;
    for (int64_t a = int64_t{startIndex} + 8; a < n; ++a) {
        // The first bar of a stop pattern passes the proportion test, or (9
        // runs) rounds to 7 of 18 modules, which the carries allow from above
        // 4/18 to below 10/18 of the runs.
        if (a + elements <= n) {
            const int64_t total = sum(static_cast<size_t>(a), static_cast<size_t>(a + elements));
            const int64_t r0 = runs[static_cast<size_t>(a)];
            const bool proportion = 3 * r0 >= total && 17 * r0 <= 9 * total;
            const bool rounding = inDictionary && modules == 18 && modules * r0 > 4 * total && modules * r0 < 10 * total;
            if (!proportion && !rounding) continue;
        }
        const int32_t v = Pdf417PatternMatcher::Create(runs, dictionary, static_cast<int32_t>(a), descriptor)
                              .Match(Pdf417MatchKind::Stop);
        if (v != kPdf417StopValue) continue;
        if (a + 8 >= n - 2) return static_cast<int32_t>(a + 8);
        const int64_t first = runs[static_cast<size_t>(a)], quiet = runs[static_cast<size_t>(a + 9)];
        if (tight ? first < 14 * quiet : first < quiet) return static_cast<int32_t>(a + 8);
    }
    return -1;
}

// The runs' sums taken one by one, for a single search on a line.
struct DirectSum {
    std::span<const int32_t> runs;
    int64_t operator()(size_t from, size_t to) const { return SumRuns(runs, from, to); }
};

// The runs' sums from a row's prefix sums.
struct PrefixSum {
    const Pdf417RunPrefix& prefix;
    int64_t operator()(size_t from, size_t to) const { return prefix.Sum(from, to); }
};

// Whether the eight runs (summed to total) are surely no start pattern:
// they fail the matcher's proportion test, and no rounding of theirs gives
// the start widths 8 1 1 1 1 1 1 3. A rounding's carries lie between -2 and
// 1 totals, so its widths between -1 and 19: then the width key is the
// start key only for exactly those widths (the digits of a key of widths in
// that range are unique), and a width of 1 needs a run below 4/17 of the
// total. Saves the four roundings on most windows of a textured row.
bool CannotRoundToStart(std::span<const int32_t> r, int64_t total) {
    bool wide = false, below = true;
    for (size_t i = 1; i < 7; ++i) {
        wide = wide || 17 * int64_t{r[i]} >= 4 * total;
        below = below && r[i] < r[7];
    }
    if (!wide) return false;
    const bool proportion = total / 2 <= r[0] && r[0] <= (10 * total) / 17 && below;
    return !proportion;
}

// Whether the eight runs (summed to total) pass the matcher's proportion
// test of a start pattern.
bool StartProportions(std::span<const int32_t> r, int64_t total) {
    if (!(total / 2 <= r[0] && r[0] <= (10 * total) / 17)) return false;
    for (size_t i = 1; i < 7; ++i)
        if (!(r[i] < r[7])) return false;
    return true;
}

// Whether some rounding of the eight runs may give the start widths. A
// rounding step of a width r with carry c takes w modules and carries
// c + 17 r - w * total on, always above -2 and below 1 totals. So when the
// widths come out 8 1 1 1 1 1 1 3 (and a key of widths in that range and
// summing to 17 or 18 is the start key for those widths only), the carry
// after the first k runs forward, or the last k backward, is 17 times their
// sum less total times the modules of the start pattern there, within that
// range for every k.
bool CarriesAllowStart(std::span<const int32_t> r, int64_t total) {
    static constexpr int64_t kLeading[7] = {8, 9, 10, 11, 12, 13, 14};   // modules of the first k elements
    static constexpr int64_t kTrailing[7] = {3, 4, 5, 6, 7, 8, 9};       // of the last k
    const auto within = [&](int64_t carry) { return carry > -2 * total && carry < total; };
    bool forward = true, backward = true;
    int64_t leading = 0, trailing = 0;
    for (size_t k = 0; k < 7 && (forward || backward); ++k) {
        leading += r[k];
        trailing += r[7 - k];
        forward = forward && within(17 * leading - total * kLeading[k]);
        backward = backward && within(17 * trailing - total * kTrailing[k]);
    }
    return forward || backward;
}

// The window's first run as the first bar of a start pattern, the window
// past the proportion test; -1 when it is none.
float MatchedStart(std::span<const int32_t> runs, int32_t index, int64_t total, bool tight) {
    const int64_t first = runs[static_cast<size_t>(index)];
    const auto window = runs.subspan(static_cast<size_t>(index), 8);
    if (CannotRoundToStart(window, total)) return -1;
    // The matcher answers the start pattern for its proportions or for a
    // rounding to the start widths; neither possible, it is not run.
    if (!StartProportions(window, total) && !CarriesAllowStart(window, total)) return -1;
    const int32_t v = Pdf417PatternMatcher::Create(runs, PatternDictionaries().start, index,
                                                   Pdf417SymbolReader::PatternDescriptors()[0])
                          .Match(Pdf417MatchKind::Start);
    if (v != kPdf417StartValue) return -1;
    const int32_t q = index >= 2 ? runs[static_cast<size_t>(index - 1)] : std::numeric_limits<int32_t>::max();
    if (tight ? !(first < 16 * int64_t{q}) : !(first / 2 < q)) return -1;
    return static_cast<float>(total) / 17.0f;
}

}  // namespace

const std::array<Pdf417PatternDescriptor, 4>& Pdf417SymbolReader::PatternDescriptors() {
    static const std::array<Pdf417PatternDescriptor, 4> descriptors = [] {
        const int32_t highest = Pdf417ClusterTables::ClusterMap(0).Count();
        return std::array<Pdf417PatternDescriptor, 4>{{
            {8, 17, kPdf417StartValue, kPdf417StartValue, kPdf417StartValue, kPdf417StopValue},
            {9, 18, kPdf417StopValue, kPdf417StopValue, kPdf417StartValue, kPdf417StopValue},
            {8, 17, 0, highest, kPdf417StartValue, kPdf417StopValue},
            {7, 17, 0, highest, kPdf417StartValue, kPdf417StopValue},
        }};
    }();
    return descriptors;
}

float Pdf417SymbolReader::StartPatternModuleWidth(std::span<const int32_t> runs, int32_t index, bool tight) {
    return Pdf417RowPatterns::StartWidthWith(runs, index, tight,
                                             [&](size_t from) { return SumRuns(runs, from, from + 8); });
}

int32_t Pdf417SymbolReader::StopPatternEnd(std::span<const int32_t> runs, int32_t startIndex, bool tight) {
    return StopSearchWith(runs, DirectSum{runs}, startIndex, PatternDictionaries().stop, PatternDescriptors()[1], tight);
}

int32_t Pdf417SymbolReader::ShortStopPatternEnd(std::span<const int32_t> runs, int32_t startIndex) {
    return StopSearchWith(runs, DirectSum{runs}, startIndex, PatternDictionaries().shortStop, PatternDescriptors()[3]);
}

float Pdf417RowPatterns::MatchedStartWidth(std::span<const int32_t> runs, int32_t index, int64_t total, bool tight) {
    return MatchedStart(runs, index, total, tight);
}

int32_t Pdf417RowPatterns::StopEnd(std::span<const int32_t> runs, const Pdf417RunPrefix& prefix, int32_t startIndex,
                                   bool tight) {
    return StopSearchWith(runs, PrefixSum{prefix}, startIndex, PatternDictionaries().stop,
                          Pdf417SymbolReader::PatternDescriptors()[1], tight);
}

}  // namespace zelkar::recognition
