/*
 * Turns the run lengths of one row into idealised width sequences and scores each against the runs
 * it came from. Extract calls ExtractCandidates, which trims the ends and then either hands the
 * runs to WidthSequenceMatcher or doubles them for the quantised path. There
 * EstimateModuleMultiple fits a module width, AssembleQuantized cuts the row into start,
 * characters and stop, and QuantizeAndMatch reads each slice. No state is kept between calls, and
 * a slice without a reading ends the quantised path with none. Scoring comes last and recomputes
 * the trim count, so that both steps look at the same runs.
 */
#include "recognition/linear/candidate_extractor.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <span>

#include "symbology/bar_code_read_type.hpp"

namespace zelkar::recognition {

namespace {

constexpr uint64_t Flag(BarCodeReadType t) { return static_cast<uint64_t>(ToBits(t)); }

bool Contains(const std::vector<std::vector<int32_t>>& lists, const std::vector<int32_t>& item) {
    return std::find(lists.begin(), lists.end(), item) != lists.end();
}

int64_t Sum(const std::vector<int32_t>& v) {
    int64_t s = 0;
    for (int32_t x : v) s += x;
    return s;
}

}  // namespace

std::optional<std::vector<CandidateSegment>> CandidateExtractor::ExtractCandidates(
    const std::vector<int32_t>& runs, int32_t mode, const LinearSymbologyDefinition& definition) {
    if ((definition.GetReadType() & ~kMask) != 0) return std::nullopt;
    if (runs.size() < 3) return std::nullopt;
    const bool ean = SymbologyClass::Of(definition).EanUpc;
    const bool twoWidth = definition.AsTwoWidth() != nullptr;
    // EAN/UPC and two-width definitions are accepted for the tolerant matcher alone; the remaining
    // ones may also take the quantised path.
    if ((ean || twoWidth) && mode != 1) return std::nullopt;
    if (!ean && !twoWidth && mode != 0 && mode != 1) return std::nullopt;
    const int32_t t = BearerTrimCount(runs, definition);
    auto trimmed = TrimEnds(runs, t);
    if (!trimmed || trimmed->size() <= 2) return std::nullopt;
    if (mode == 1) return WidthSequenceMatcher::MatchWithSpread(*trimmed, definition);
    // From here the runs are in half pixels, so a module of 2.5 pixels is the whole multiple 5.
    // Doubling in 64 bits with a cap keeps a huge run from overflowing.
    for (int32_t& x : *trimmed) x = static_cast<int32_t>(std::min<int64_t>(int64_t{x} * 2, INT32_MAX));
    const int32_t k = EstimateModuleMultiple(*trimmed, definition);
    // A multiple of 1 or 2 means a module of at most one pixel and is refused; the -1 of a failed
    // estimate is caught by the same test.
    if (k > 2) return AssembleQuantized(*trimmed, definition, k);
    return std::nullopt;
}

std::optional<std::vector<CandidateSegment>> CandidateExtractor::Extract(const CandidateSegment& row, int32_t mode,
                                                                         const LinearSymbologyDefinition& definition) {
    auto list = ExtractCandidates(row.Widths, mode, definition);
    if (!list || list->empty()) return std::nullopt;
    const int32_t t = BearerTrimCount(row.Widths, definition);
    for (CandidateSegment& c : *list) c.Score = Score(row.Widths, t, c.Widths);
    return list;
}

// Types other than ITF14 and ITF6 lose one run at each end. For those two, the mean of up to five
// runs around the middle sets the scale, and the walk from the middle towards the start stops at
// the first run above three times that mean. With a mean of 4 and a run of 13 at index 2, the
// result is 3: runs 0 to 2 go, and as many at the far end.
int32_t CandidateExtractor::BearerTrimCount(const std::vector<int32_t>& runs,
                                            const LinearSymbologyDefinition& definition) {
    const uint64_t type = definition.GetReadType();
    if (type != Flag(BarCodeReadType::ITF14) && type != Flag(BarCodeReadType::ITF6)) return 1;
    const auto count = static_cast<int64_t>(runs.size());
    int64_t i = count / 2;
    if (i <= 0) return 1;
    int64_t sum = 0, n = 0;
    for (int64_t j = i - 2; j <= i + 2; ++j) {
        if (j < 0 || j >= count) continue;
        sum += runs[static_cast<size_t>(j)];
        ++n;
    }
    if (n == 0 || sum == 0) return 1;
    const float m = static_cast<float>(sum) / static_cast<float>(n);
    while (true) {
        if (static_cast<float>(runs[static_cast<size_t>(i)]) / m > 3) return static_cast<int32_t>(i + 1);
        --i;
        if (i < 1) return 1;
    }
}

// A count past the middle makes the indices cross, and SubRange then takes them in the other
// order: 9 runs with t = 5 give 5 and 3, so runs 3 to 5 remain.
std::optional<std::vector<int32_t>> CandidateExtractor::TrimEnds(const std::vector<int32_t>& runs, int32_t t) {
    return SubRange(runs, t, static_cast<int64_t>(runs.size()) - t - 1);
}

void CandidateExtractor::DivideAll(std::vector<std::vector<int32_t>>& lists, int32_t module, int32_t widest) {
    if (module <= 0) return;
    for (auto& list : lists)
        for (int32_t& v : list) {
            v /= module;
            if (v > widest) v = widest;
        }
}

// Scales the widths to the same total as the runs and takes the summed deviation as a share of
// that total, so pixels and modules compare directly. Runs 5,2,1 against 2,1,1 scale to 4,2,2,
// deviate by 2 out of 8 and score 75; an exact fit scores 100.
float CandidateExtractor::Score(const std::vector<int32_t>& runs, int32_t t, const std::vector<int32_t>& widths) {
    // The runs TrimEnds keeps, in place.
    const auto n = static_cast<int64_t>(runs.size());
    const int64_t i0 = t, j0 = n - t - 1;
    if (i0 < 0 || j0 < 0 || i0 >= n || j0 >= n || widths.size() < 2) return 0;
    const std::span<const int32_t> r(runs.data() + std::min(i0, j0), static_cast<size_t>(std::abs(j0 - i0) + 1));
    // The two quiet zones at the ends of the widths have no counterpart in the trimmed runs, hence
    // the 2 here and the offset of 1 below.
    const size_t len = std::min(r.size(), widths.size() - 2);
    float w = 0, m = 0;
    for (size_t i = 0; i < len; ++i) {
        w += static_cast<float>(r[i]);
        m += static_cast<float>(widths[i + 1]);
    }
    if (w == 0 || m == 0) return 0;
    float deviation = 0;
    for (size_t i = 0; i < len; ++i)
        deviation += std::fabs(static_cast<float>(r[i]) - static_cast<float>(widths[i + 1]) * w / m);
    return (1 - deviation / w) * 100;
}

int32_t CandidateExtractor::EstimateModuleMultiple(const std::vector<int32_t>& runs,
                                                   const LinearSymbologyDefinition& definition) {
    const ElementPatternList& starts = definition.GetStartPatterns();
    if (starts.Empty()) return -1;
    const auto s = static_cast<size_t>(std::max(definition.GetStartElementCount(), 0));
    int64_t bestError = INT64_MAX;
    int32_t bestK = -1;
    for (const ElementPattern& p : starts) {
        for (int32_t k = 1; k <= 10; ++k) {
            int64_t error = 0;
            for (size_t i = 0; i < std::min({s, p.Widths.size(), runs.size()}); ++i)
                error += std::llabs(int64_t{k} * p.Widths[i] - runs[i]);
            // The strict comparison keeps the earlier pattern and the smaller multiple on ties.
            // For doubled runs 12,6,8 and pattern 2,1,1, k = 6 wins with an error of 2.
            if (error < bestError) {
                bestError = error;
                bestK = k;
            }
        }
    }
    return bestError < 11 ? bestK : -1;
}

// Rounds the runs to whole modules and keeps the readings that are known patterns; one-module
// repairs are tried only when no reading matches directly.
std::optional<std::vector<std::vector<int32_t>>> CandidateExtractor::QuantizeAndMatch(
    const std::optional<std::vector<int32_t>>& slice, const LinearSymbologyDefinition& definition, int32_t a,
    const ElementPatternList& patterns) {
    if (!slice || slice->size() <= 2 || a <= 0) return std::nullopt;
    if (definition.GetCharacterPatterns().Empty() || definition.GetStartPatterns().Empty() ||
        definition.GetStopPatterns().Empty() || patterns.Empty())
        return std::nullopt;
    std::vector<std::vector<int32_t>> readings(1);
    for (int32_t run : *slice) {
        // A run shorter than a module counts as one module, so no element rounds to zero.
        const int32_t c = std::max(run, a);
        const int32_t r = c % a;
        // An exact half leaves both neighbours open and doubles the readings: with a = 4, a run of
        // 10 becomes 12 or 8, that is 3 or 2 modules.
        if (a % 2 == 0 && r == a / 2) {
            std::vector<std::vector<int32_t>> copies = readings;
            for (auto& reading : readings) reading.push_back(c + r);
            for (auto& copy : copies) copy.push_back(c - r);
            for (auto& copy : copies) readings.push_back(std::move(copy));
        } else {
            const int32_t rounded = 2 * r > a ? c - r + a : c - r;
            for (auto& reading : readings) reading.push_back(rounded);
        }
    }
    const int32_t widest = definition.GetMaxModules();
    DivideAll(readings, a, widest);

    std::vector<std::vector<int32_t>> result;
    for (const auto& reading : readings)
        if (patterns.Contains(reading) && !Contains(result, reading)) result.push_back(reading);
    if (!result.empty()) return result;

    // The first pattern's total stands for the whole list, so repairs rely on the patterns sharing
    // one module count.
    const int64_t target = Sum(patterns.At(0).Widths);
    bool repaired = false;
    for (const auto& reading : readings) {
        const int64_t delta = target - Sum(reading);
        if (delta != 1 && delta != -1) continue;
        const auto step = static_cast<int32_t>(delta);
        for (size_t k = 0; k < reading.size(); ++k) {
            const int32_t sk = reading[k], pk = (*slice)[k];
            // The first pass leaves alone elements already at their limit, runs that were an exact
            // multiple and runs of at most one module, since these give no sign of a rounding
            // error.
            if ((step == 1 && sk == widest) || (step == -1 && sk == 1) || int64_t{a} * sk == pk || pk <= a) continue;
            std::vector<int32_t> variant = reading;
            variant[k] += step;
            if (patterns.Contains(variant)) {
                if (!Contains(result, variant)) result.push_back(variant);
                repaired = true;
            }
        }
        // The flag outlives the reading: after one such repair, later readings skip the
        // unrestricted pass below, which changes any element by the step.
        if (repaired) continue;
        for (size_t k = 0; k < reading.size(); ++k) {
            std::vector<int32_t> variant = reading;
            variant[k] += step;
            if (patterns.Contains(variant) && !Contains(result, variant)) result.push_back(variant);
        }
    }
    if (result.empty()) return std::nullopt;
    return result;
}

std::optional<std::vector<CandidateSegment>> CandidateExtractor::AssembleQuantized(
    const std::vector<int32_t>& runs, const LinearSymbologyDefinition& definition, int32_t a) {
    if (runs.size() <= 2 || definition.GetStartPatterns().Empty() || definition.GetStopPatterns().Empty() ||
        definition.GetCharacterPatterns().Empty())
        return std::nullopt;
    const auto count = static_cast<int64_t>(runs.size());
    const int64_t s = definition.GetStartElementCount();
    const int64_t e = definition.GetStopElementCount();
    const int64_t w = definition.GetCharacterElementCount();
    // A character width of zero would keep the loop below from advancing.
    if (s <= 0 || e <= 0 || w <= 0) return std::nullopt;
    const auto start = QuantizeAndMatch(SubRange(runs, 0, s - 1), definition, a, definition.GetStartPatterns());
    if (!start) return std::nullopt;
    std::vector<PositionedPattern> readings;
    int64_t b = s;
    int32_t c = 1;
    // The bound also ends the loop when a single run is left before the stop; that run is not
    // read.
    while (b < count - e - 1) {
        const auto matched = QuantizeAndMatch(SubRange(runs, b, b + w - 1), definition, a,
                                              definition.GetCharacterPatterns());
        if (!matched) return std::nullopt;
        for (const auto& widths : *matched) readings.push_back({widths, c});
        b += w;
        ++c;
    }
    // Must precede Combine, whose result grows with the product of the readings per position. It
    // also turns away a row without characters.
    if (!CandidateAssembly::WithinLimits(readings)) return std::nullopt;
    const auto stop = QuantizeAndMatch(SubRange(runs, count - e, count - 1), definition, a,
                                       definition.GetStopPatterns());
    if (!stop) return std::nullopt;
    std::vector<CandidateSegment> list = CandidateAssembly::Combine(readings, false, 0, {});
    CandidateAssembly::Frame(list, start->front(), stop->front(), false);
    if (SymbologyClass::Of(definition).Code93) {
        // Going back e + 1 elements passes the closing quiet zone and the stop, so the narrowest
        // start width lands right before the stop, where a single unread run would lie. The
        // unchanged copies cover a row without one.
        const auto& widths = start->front();
        CandidateAssembly::AddTwins(list, *std::min_element(widths.begin(), widths.end()),
                                    static_cast<int32_t>(e + 1));
    }
    return list;
}

}  // namespace zelkar::recognition
