// The tolerant path of candidate extraction: slices of the row normalised to
// each pattern's module total and compared element by element.
#include <algorithm>
#include <cmath>
#include <span>

#include "symbology/bar_code_read_type.hpp"
#include "recognition/linear/candidate_extractor.hpp"
#include "recognition/linear/code128_definition.hpp"
#include "recognition/linear/ean_upc_definitions.hpp"

namespace zelkar::recognition {

namespace {

// Gives a read type in the same form as GetReadType(), so the two can be compared directly.
constexpr uint64_t Flag(BarCodeReadType t) { return static_cast<uint64_t>(ToBits(t)); }

// The whole value is compared and no single bits are tested, so a type merged from several flags
// does not count as one of them.
bool Is(uint64_t type, std::initializer_list<BarCodeReadType> types) {
    for (BarCodeReadType t : types)
        if (type == Flag(t)) return true;
    return false;
}

// Characters per half of the guarded EAN/UPC symbols; 0 for another type.
int32_t CharactersPerHalf(uint64_t type) {
    using R = BarCodeReadType;
    if (type == Flag(R::EAN8)) return 4;
    if (Is(type, {R::EAN13, R::UPCA, R::ISBN, R::ISSN, R::ISMN})) return 6;
    // UPCE ends up here as well, and Match gives up on an EAN/UPC definition whose half length is
    // 0.
    return 0;
}

// The patterns within tolerance of a slice, as pointers to their widths,
// with the buffers of the match kept for the next slice.
struct SliceMatch {
    // widths points into the pattern list that was matched, so an entry holds only while that list
    // lives unchanged.
    struct Accepted {
        const std::vector<int32_t>* widths;
        float deviation;
    };
    std::vector<float> Normalised;
    std::vector<Accepted> Passed;
    // What MatchSlice hands back, in the order of the pattern list and not by deviation: front()
    // is the first pattern near the best one, not necessarily the best itself.
    std::vector<const std::vector<int32_t>*> Taken;
};

// Items i..j of the runs (either order, inclusive); none when an index lies
// outside them.
std::optional<std::span<const int32_t>> Slice(const std::vector<int32_t>& runs, int64_t i, int64_t j) {
    const auto n = static_cast<int64_t>(runs.size());
    if (i < 0 || j < 0 || i >= n || j >= n) return std::nullopt;
    const int64_t lo = std::min(i, j), hi = std::max(i, j);
    // The span views runs without a copy, so it must not outlive them.
    return std::span<const int32_t>(runs).subspan(static_cast<size_t>(lo), static_cast<size_t>(hi - lo + 1));
}

int32_t Sum(std::span<const int32_t> v) {
    int64_t s = 0;
    for (int32_t x : v) s += x;
    return static_cast<int32_t>(s);
}

// Every pattern whose summed deviation from the slice, normalised to the
// patterns' module total, stays below a third of it; among several those
// within a tolerance of the best, each width list once. False for none.
bool MatchSlice(std::span<const int32_t> slice, const LinearSymbologyDefinition& definition,
                const ElementPatternList& patterns, SliceMatch& match) {
    // Cleared before the first return, so a failed match leaves no widths of an earlier slice
    // behind.
    match.Taken.clear();
    if (patterns.Empty() || slice.empty()) return false;
    // The first pattern stands for the whole list: its element count and module total set the
    // scale for the others too.
    const std::vector<int32_t>& first = patterns.At(0).Widths;
    const auto l = static_cast<float>(first.size());
    const auto s = static_cast<float>(Sum(first));
    const auto n = static_cast<float>(slice.size());
    const auto w = static_cast<float>(Sum(slice));
    if (s <= 0 || w <= 0) return false;
    // Width of one module, corrected for a slice shorter than the patterns. Slice {4, 2, 6, 2}
    // against four-element patterns of 7 modules has w = 14 and u = 2, normalised {2, 1, 3, 1}.
    // With only 4 of 8 elements present, l / n = 2 doubles u, and the slice then sums to half the
    // module total.
    const float u = (w / s) * (l / n);
    std::vector<float>& r = match.Normalised;
    r.clear();
    for (int32_t x : slice) r.push_back(static_cast<float>(x) / u);
    // Shrinks with the share of elements present: 7 modules allow about 2.33 for a full slice and
    // half of that for half the elements.
    const float limit = s / 3 / (l / n);

    std::vector<SliceMatch::Accepted>& accepted = match.Passed;
    accepted.clear();
    for (const ElementPattern& p : patterns) {
        // Protects the index into p.Widths below. A longer pattern stays in and is compared by its
        // leading elements, which is how a stop cut short can still match.
        if (p.Widths.size() < slice.size()) continue;
        float dev = 0;
        bool rejected = false;
        for (size_t j = 0; j < slice.size(); ++j) {
            dev += std::fabs(static_cast<float>(p.Widths[j]) - r[j]);
            // The deviation only grows, so the first excess settles it. The small addend turns a
            // sum exactly at the limit into a rejection.
            if (static_cast<double>(dev) + 0.0000001 > static_cast<double>(limit)) {
                rejected = true;
                break;
            }
        }
        if (!rejected) accepted.push_back({&p.Widths, dev});
    }
    if (accepted.empty()) return false;
    if (accepted.size() == 1) {
        match.Taken.push_back(accepted[0].widths);
        return true;
    }
    float best = accepted[0].deviation;
    for (const auto& a : accepted) best = std::min(best, a.deviation);
    float tolerance = 0.01f;
    // Code 128 gets a window that widens with the best deviation: a best of 0.5 admits up to 0.56,
    // where other symbologies stop at 0.51.
    if (definition.AsCode128()) tolerance = std::max(best / 10 + 0.01f, 0.01f);
    for (const auto& a : accepted) {
        if (std::fabs(a.deviation - best) > tolerance) continue;
        bool seen = false;
        // Compared by content, since separate patterns can carry the same widths and would
        // otherwise yield the same reading twice.
        for (const auto* taken : match.Taken) seen = seen || *taken == *a.widths;
        if (!seen) match.Taken.push_back(a.widths);
    }
    return true;
}

void Append(std::vector<CandidateSegment>& to, std::optional<std::vector<CandidateSegment>> from) {
    if (!from) return;
    for (CandidateSegment& s : *from) to.push_back(std::move(s));
}

}  // namespace

// Interleaved makes Match take characters in pairs, Gapped adds one run after the start and after
// each character, and FixedEnd ties the run count to the position of the stop.
SymbologyClass SymbologyClass::Of(const LinearSymbologyDefinition& definition) {
    using R = BarCodeReadType;
    const uint64_t t = definition.GetReadType();
    SymbologyClass c;
    c.Interleaved = Is(t, {R::Interleaved2of5, R::ItalianPost25, R::ITF14, R::ITF6});
    c.Gapped = Is(t, {R::Code39Standard, R::Code39Extended, R::Code11, R::Codabar});
    c.Code93 = Is(t, {R::Code93Standard, R::Code93Extended});
    c.EanUpc = definition.AsEanUpc() != nullptr;
    c.FixedEnd = Is(t, {R::EAN13, R::EAN8, R::UPCA, R::UPCE, R::ISSN, R::ISMN, R::ISBN, R::Interleaved2of5});
    return c;
}

// Copies the widths out, so the result depends neither on the pattern list nor on the match
// buffers.
std::optional<std::vector<std::vector<int32_t>>> WidthSequenceMatcher::MatchPatterns(
    const std::optional<std::vector<int32_t>>& slice, const LinearSymbologyDefinition& definition,
    const ElementPatternList& patterns) {
    if (!slice) return std::nullopt;
    SliceMatch match;
    if (!MatchSlice(*slice, definition, patterns, match)) return std::nullopt;
    std::vector<std::vector<int32_t>> result;
    result.reserve(match.Taken.size());
    for (const std::vector<int32_t>* widths : match.Taken) result.push_back(*widths);
    return result;
}

// Walks the row twice: first by counting runs alone, to find where the stop must lie, then
// matching a slice at each of the same steps. The alternatives of every position are combined into
// segments and framed by the start and stop widths. One slice without a match fails the whole row.
std::optional<std::vector<CandidateSegment>> WidthSequenceMatcher::Match(const std::vector<int32_t>& runs,
                                                                         const LinearSymbologyDefinition& definition) {
    if (definition.GetStartPatterns().Empty() || definition.GetStopPatterns().Empty() ||
        definition.GetCharacterPatterns().Empty())
        return std::nullopt;
    if (!definition.AsTwoWidth() &&
        !definition.AsMultiWidth())
        return std::nullopt;
    const SymbologyClass cls = SymbologyClass::Of(definition);
    const auto* ean = cls.EanUpc ? static_cast<const EanUpcDefinition*>(&definition) : nullptr;
    const auto count = static_cast<int64_t>(runs.size());
    // An interleaved step covers two characters: 5 elements each give a = 10, five bars and five
    // spaces.
    const int64_t a = int64_t{definition.GetCharacterElementCount()} * (cls.Interleaved ? 2 : 1);
    const int64_t s = definition.GetStartElementCount();
    // The fewest stop runs that must be present, half of them rounded up: 3 elements need 2, 7
    // need 4.
    const int64_t d = (int64_t{definition.GetStopElementCount()} + 1) / 2;
    if (a <= 0 || s <= 0) return std::nullopt;
    const int32_t perHalf = ean ? CharactersPerHalf(definition.GetReadType()) : 0;
    if (ean && perHalf == 0) return std::nullopt;
    // Where the characters end depends on the run count alone: a row of a
    // fixed-length symbology whose count ends them elsewhere than a symbol's
    // stop (with its add-on) is no candidate, whatever its widths.
    int64_t end = s + (cls.Gapped ? 1 : 0);
    int32_t inHalf = 0;
    bool left = true;
    // Goes on while one more character and d stop runs still fit. With 3 start, 4 character and 5
    // guard elements and 6 characters per half, a row of 59 runs gives end = 3 + 24 + 5 + 24 = 56.
    while (end < count - a - d + 1) {
        if (ean && inHalf == perHalf) {
            if (!left) break;
            end += ean->GetGuardElementCount();
            inHalf = 0;
            left = false;
            continue;
        }
        ++inHalf;
        end = cls.Gapped ? end + a + 1 : end + a;
    }
    const int64_t g = end + definition.GetStopElementCount();
    // In that example a stop of 3 elements gives g = 59, so rows of 59, 73 and 91 runs pass.
    if (cls.FixedEnd && count != g && count != g + 14 && count != g + 32) return std::nullopt;

    // The start and the stop where the characters end are matched before
    // the characters: a row that fails any of them is none. The match
    // buffers stay with the thread for its next row.
    thread_local SliceMatch match, spaceMatch, stopMatch;
    const auto startSlice = Slice(runs, 0, s - 1);
    if (!startSlice || !MatchSlice(*startSlice, definition, definition.GetStartPatterns(), match))
        return std::nullopt;
    // Refers to the width list inside the start patterns, not into match, so the characters below
    // may refill match.
    const std::vector<int32_t>& startWidths = *match.Taken.front();
    // Clipped to the last run: without FixedEnd, a row that ends inside the stop still matches if
    // d runs of it are there.
    const auto stopSlice = Slice(runs, end, std::min(g - 1, count - 1));
    if (!stopSlice || static_cast<int64_t>(stopSlice->size()) < d) return std::nullopt;
    if (!MatchSlice(*stopSlice, definition, definition.GetStopPatterns(), stopMatch)) return std::nullopt;
    const std::vector<int32_t>& stopWidths = *stopMatch.Taken.front();

    int64_t b = s + (cls.Gapped ? 1 : 0);
    int32_t h = 0;
    inHalf = 0;
    left = true;
    if (ean) h = perHalf;
    // Number of the current character position, counted across both halves; alternatives for one
    // position share it.
    int32_t e = 1;
    std::vector<PositionedPattern> readings;
    thread_local std::vector<int32_t> bars, spaces;
    // Has to step exactly as the counting loop does, or the characters would not end where the
    // stop was matched.
    while (b < count - a - d + 1) {
        const int64_t f = b + a;
        if (ean && inHalf == h) {
            if (!left) break;
            b += ean->GetGuardElementCount();
            inHalf = 0;
            left = false;
            continue;
        }
        const auto slice = Slice(runs, b, f - 1);
        if (!slice) return std::nullopt;
        const size_t before = readings.size();
        if (cls.Interleaved) {
            bars.clear();
            spaces.clear();
            for (size_t j = 0; j < slice->size(); ++j) (j % 2 == 0 ? bars : spaces).push_back((*slice)[j]);
            // Bar and space alternatives are paired by index, not crossed, so both sides need
            // equally many.
            if (!MatchSlice(bars, definition, definition.GetCharacterPatterns(), match) ||
                !MatchSlice(spaces, definition, definition.GetCharacterPatterns(), spaceMatch) ||
                match.Taken.size() != spaceMatch.Taken.size())
                return std::nullopt;
            for (size_t j = 0; j < match.Taken.size(); ++j) {
                std::vector<int32_t> widths;
                const auto& wb = *match.Taken[j];
                const auto& ws = *spaceMatch.Taken[j];
                // Weaves the two back into row order: bars {1, 1, 3, 3, 1} and spaces {3, 1, 1, 1,
                // 3} become {1, 3, 1, 1, 3, 1, 3, 1, 1, 3}.
                for (size_t k = 0; k < std::max(wb.size(), ws.size()); ++k) {
                    if (k < wb.size()) widths.push_back(wb[k]);
                    if (k < ws.size()) widths.push_back(ws[k]);
                }
                readings.push_back({std::move(widths), e});
            }
        } else {
            const ElementPatternList& list =
                ean ? (left ? ean->GetLeftPatterns() : ean->GetRightPatterns()) : definition.GetCharacterPatterns();
            if (!MatchSlice(*slice, definition, list, match)) return std::nullopt;
            for (const auto* widths : match.Taken) readings.push_back({*widths, e});
        }
        if (readings.size() == before) return std::nullopt;
        ++e;
        ++inHalf;
        b = cls.Gapped ? f + 1 : f;
    }
    // Alternatives multiply by position, two at each of 12 making 4096 sequences, so the row is
    // given up before Combine starts on them.
    if (!CandidateAssembly::WithinLimits(readings)) return std::nullopt;

    std::vector<int32_t> guard;
    // These widths come from the definition; the row's own guard runs were stepped over without
    // being compared.
    if (ean && !ean->GetGuardPatterns().Empty()) guard = ean->GetGuardPatterns().At(0).Widths;
    std::vector<CandidateSegment> list = CandidateAssembly::Combine(readings, cls.Gapped, ean ? h : 0, guard);
    CandidateAssembly::Frame(list, startWidths, stopWidths, cls.Gapped);
    if (cls.Code93) {
        const auto& widths = startWidths;
        // The minimum exists: the start slice has at least one run, and an accepted pattern is no
        // shorter than its slice.
        CandidateAssembly::AddTwins(list, *std::min_element(widths.begin(), widths.end()), 2);
    }
    return list;
}

// Even indices are bars, so the row must begin with one. {3, 1, 2} with d = 1 becomes {2, 2, 1};
// with d = -1 the space would drop to 0 and the whole shift fails.
std::optional<std::vector<int32_t>> WidthSequenceMatcher::ShiftBarWidths(const std::vector<int32_t>& runs, int32_t d) {
    std::vector<int32_t> shifted;
    shifted.reserve(runs.size());
    for (size_t i = 0; i < runs.size(); i += 2) {
        const int64_t bar = int64_t{runs[i]} - d;
        if (bar <= 0) return std::nullopt;
        shifted.push_back(static_cast<int32_t>(bar));
        if (i + 1 < runs.size()) {
            const int64_t space = int64_t{runs[i + 1]} + d;
            if (space < 1) return std::nullopt;
            shifted.push_back(static_cast<int32_t>(space));
        }
    }
    return shifted;
}

// Tries the row as it is, then with bars one unit narrower, then one wider, and collects the
// segments in that order. Equal segments from different tries are not merged here.
std::optional<std::vector<CandidateSegment>> WidthSequenceMatcher::MatchWithSpread(
    const std::vector<int32_t>& runs, const LinearSymbologyDefinition& definition) {
    std::vector<CandidateSegment> all;
    Append(all, Match(runs, definition));
    // A shifted row is matched only when its start is: Match gives nothing
    // for a row whose start slice matches no start pattern.
    auto startHolds = [&](int32_t d) {
        const int64_t s = definition.GetStartElementCount();
        // The start cannot be judged in these cases, so the decision is left to Match.
        if (s <= 0 || s > static_cast<int64_t>(runs.size()) || definition.GetStartPatterns().Empty()) return true;
        thread_local std::vector<int32_t> start;
        thread_local SliceMatch match;
        start.assign(runs.begin(), runs.begin() + s);
        // The first elements as ShiftBarWidths shifts them: a failure there
        // fails the whole shift.
        for (size_t i = 0; i < start.size(); ++i) {
            const int64_t w = int64_t{start[i]} + (i % 2 == 0 ? -d : d);
            if (i % 2 == 0 ? w <= 0 : w < 1) return false;
            start[i] = static_cast<int32_t>(w);
        }
        return MatchSlice(start, definition, definition.GetStartPatterns(), match);
    };
    if (startHolds(1))
        if (auto narrower = ShiftBarWidths(runs, 1)) Append(all, Match(*narrower, definition));
    if (startHolds(-1))
        if (auto wider = ShiftBarWidths(runs, -1)) Append(all, Match(*wider, definition));
    if (all.empty()) return std::nullopt;
    return all;
}

}  // namespace zelkar::recognition
