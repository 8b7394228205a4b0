/*
 * Turns the run widths of a row into decoded symbols: a start pattern with its quiet zone, the
 * characters after it one by one, then the stop and its quiet zone. DecodeRowFrom drives the loop:
 * NextStart supplies a place and the start's modules, DecodeSymbol appends those of gaps and
 * characters, and FinishSymbol adds the stop's and moves the position past the symbol. Engines
 * plug in through the virtual methods, above all MatchPatternAt. The module list must grow in the
 * order of the runs, since FitQuality pairs the two by index.
 */
#include "recognition/linear/decoding_engine.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <typeinfo>

#include "recognition/linear/scan_line.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

// The exact type is compared, so an object of a class derived from LocatedScanLine would not count
// as located.
bool IsLocated(const ScanLine& line) { return typeid(line) == typeid(LocatedScanLine); }

}  // namespace

// The estimate is a running average: each width close enough is averaged half and half with m so
// far, so later widths weigh more than in a plain mean. Widths 12, 30, 10, 11 with keyMax 3 and
// keyMin 1 are sorted to 10, 11, 12, 30, and m goes 10, 10.5, 11.25. No widths give 0.
float LinearDecodingEngine::EstimateModule(std::span<const int32_t> widths, int32_t keyMax, int32_t keyMin) {
    const size_t n = widths.size();
    if (n == 0) return 0;
    // Patterns have a handful of elements: an insertion sort on the stack.
    std::array<int32_t, 16> small{};
    std::vector<int32_t> large;
    int32_t* sorted = small.data();
    // More than 16 widths go to the heap; sorted must point at room for n entries before the loop
    // writes through it.
    if (n > small.size()) {
        large.resize(n);
        sorted = large.data();
    }
    for (size_t i = 0; i < n; ++i) {
        const int32_t w = widths[i];
        size_t j = i;
        for (; j > 0 && sorted[j - 1] > w; --j) sorted[j] = sorted[j - 1];
        sorted[j] = w;
    }
    float m = static_cast<float>(sorted[0]);
    // The narrowest width is already in m, so keyMax - 1 others may join; the cap at n - 1 keeps
    // the index inside sorted when keyMax exceeds the number of widths.
    const size_t more = keyMax > 1 ? std::min(static_cast<size_t>(keyMax - 1), n - 1) : 0;
    for (size_t i = 1; i <= more; ++i) {
        const float w = static_cast<float>(sorted[i]);
        // The limit moves with m: in the example above, 12 is held against 1.2 * 10.5 = 12.6. Once
        // a width fails, the wider ones after it fail too, as m no longer changes.
        if (w < 1.2f * m) m = (w + m) * 0.5f;
    }
    // With both keys 0 only the narrowest width counts, lowered by a tenth: 10 gives about 9.
    // Where keyMax takes in the whole pattern, m is raised by a tenth instead: 10, 10, 10 with
    // keyMax 3 give about 11.
    if (keyMin == 0 && keyMax == 0) return 0.9f * m;
    if (static_cast<size_t>(keyMax) == n) return 1.1f * m;
    return m;
}

// Scales the modules to the total width of the runs and sums the differences. Runs 3, 2, 3 against
// modules 1, 1, 2 have W = 8 and M = 4, so 2, 2, 4 is expected, the deviation is 2 and the quality
// 75. A very poor fit goes below 0: the result is not clamped.
float LinearDecodingEngine::FitQuality(std::span<const int32_t> runs, std::span<const int32_t> modules) {
    const size_t len = std::min(runs.size(), modules.size());
    float w = 0, mSum = 0;
    for (size_t i = 0; i < len; ++i) {
        w += static_cast<float>(runs[i]);
        mSum += static_cast<float>(modules[i]);
    }
    // Both sums are divided by below.
    if (w == 0 || mSum == 0) return 0;
    float deviation = 0;
    for (size_t i = 0; i < len; ++i)
        deviation += std::fabs(static_cast<float>(runs[i]) - static_cast<float>(modules[i]) * w / mSum);
    return (1 - deviation / w) * 100;
}

// The modules are counted from run first, so index 0 of the list belongs to that run. A range
// outside the runs gives 0.
float LinearDecodingEngine::Quality(const LinearSymbologyDefinition&, std::span<const int32_t> runs, int64_t first,
                                    int64_t last, std::span<const int32_t> modules) const {
    if (first < 0 || last < first || last >= static_cast<int64_t>(runs.size())) return 0;
    return FitQuality(runs.subspan(static_cast<size_t>(first), static_cast<size_t>(last - first + 1)), modules);
}

// The caller passes q = first - 1 for a start and q = last + 1 for a stop. The edge cases must
// come before the bounds test, because q may then be -1 or count, which that test refuses.
bool LinearDecodingEngine::QuietZoneOk(std::span<const int32_t> runs, int64_t first, int64_t last, int64_t q,
                                       const LinearSymbologyDefinition& definition, int32_t kind) const {
    int32_t keyMin, keyMax;
    if (kind == PatternKind::Start) {
        keyMin = definition.GetStartKeyMin();
        keyMax = definition.GetStartKeyMax();
    } else if (kind == PatternKind::Stop) {
        keyMin = definition.GetStopKeyMin();
        keyMax = definition.GetStopKeyMax();
    } else {
        throw InvalidOperationException("The quiet zone is measured beside a start or a stop pattern only.");
    }
    const auto count = static_cast<int64_t>(runs.size());
    // At the edge of the row a quiet zone may be cut off, so its width is not measured: the
    // pattern touches the edge, or a single run lies between them. With 40 runs, a stop ending at
    // run 38 passes whatever the width of run 39.
    if ((first == 0 && q == -1) || (first == 1 && q == 0) || last == count - 2 || (last == count - 1 && q == count))
        return true;
    // A run of width 0 right after q also passes without a measurement.
    if (q + 1 < count && q + 1 >= 0 && runs[static_cast<size_t>(q + 1)] == 0) return true;
    if (first < 0 || last < first || last >= count || q < 0 || q >= count) return false;
    const float m = EstimateModule(runs.subspan(static_cast<size_t>(first), static_cast<size_t>(last - first + 1)),
                                   keyMax, keyMin);
    // The module comes from the pattern itself, so the demand scales with the symbol: at m = 2 and
    // a quiet zone of 10 modules the run must be at least 20 wide.
    return static_cast<float>(runs[static_cast<size_t>(q)]) >= definition.GetQuietZone() * m;
}

// The strict bound asks for at least one run after the pattern: with 15 runs and a start of 3
// elements the last place tried is 11. A negative from begins at 0.
int64_t LinearDecodingEngine::FindStart(std::span<const int32_t> runs, int64_t from,
                                        const LinearSymbologyDefinition& definition) const {
    const int64_t s = definition.GetStartElementCount();
    const auto count = static_cast<int64_t>(runs.size());
    std::vector<int32_t> modules;
    int16_t value = 0;
    for (int64_t i = std::max<int64_t>(from, 0); i + s < count; ++i)
        if (MatchPatternAt(runs, i, definition, PatternKind::Start, modules, value)) return i;
    return -1;
}

std::shared_ptr<DecodedResult> LinearDecodingEngine::DecodeRow(const ScanLine& line,
                                                               const LinearSymbologyDefinition& definition,
                                                               std::span<const int32_t> runs, float hint) const {
    return DecodeRowFrom(line, definition, runs, hint, nullptr);
}

// Empty hits still replace the search, so the decode then finds nothing.
std::shared_ptr<DecodedResult> LinearDecodingEngine::DecodeRowWithStarts(const ScanLine& line,
                                                                         const LinearSymbologyDefinition& definition,
                                                                         std::span<const int32_t> runs, float hint,
                                                                         std::span<const StartHit> hits) const {
    return DecodeRowFrom(line, definition, runs, hint, &hits);
}

bool LinearDecodingEngine::CollectStarts(std::span<const int32_t> runs, const LinearSymbologyDefinition& definition,
                                         std::vector<StartHit>& hits) const {
    hits.clear();
    if (!ModulesBeforeCheck()) return false;
    thread_local std::vector<int32_t> modules;
    int16_t value = 0;
    struct Context {
        std::vector<StartHit>* hits;
        const std::vector<int32_t>* modules;
        bool* fits;
    };
    bool fits = true;
    // Takes is a plain function pointer, so the lambda can't capture; it reaches these locals
    // through the context, which must outlive the search.
    const Context context{&hits, &modules, &fits};
    // Every start met is kept and passed by, as an untaken one is.
    const StartCheck keep{[](const void* c, int64_t at, int16_t v) {
                              const auto& x = *static_cast<const Context*>(c);
                              StartHit hit;
                              hit.At = at;
                              hit.Value = v;
                              // A start too long for a StartHit spoils the whole collection, not
                              // just this hit: a list with a gap would make DecodeRowWithStarts
                              // miss a start that DecodeRow meets.
                              if (x.modules->size() > StartHit::kMostModules) {
                                  *x.fits = false;
                                  return false;
                              }
                              hit.Count = static_cast<uint8_t>(x.modules->size());
                              std::copy(x.modules->begin(), x.modules->end(), hit.Modules.begin());
                              x.hits->push_back(hit);
                              return false;
                          },
                          &context};
    const int64_t found = SearchStartFor(runs, 0, definition, modules, value, keep);
    if (found == kPlainSearch || !fits) {
        hits.clear();
        return false;
    }
    return true;
}

std::shared_ptr<DecodedResult> LinearDecodingEngine::DecodeRowFrom(const ScanLine& line,
                                                                   const LinearSymbologyDefinition& definition,
                                                                   std::span<const int32_t> runs, float hint,
                                                                   const std::span<const StartHit>* hits) const {
    Call call{line, definition, runs, hint};
    std::shared_ptr<DecodedResult> result;
    const auto count = static_cast<int64_t>(runs.size());
    std::vector<int32_t> modules;
    // A start too close to the end for a whole symbol ends the decode as no
    // start does: the search leaves those places out (a start pattern reads
    // only its own runs).
    const int64_t lastStart = count - definition.GetMinElementCount();
    if (lastStart < 0) return result;
    // The extra 1 makes up for the strict bound in FindStart. With 70 runs, at least 59 elements
    // to a symbol and a start of 3, lastStart is 11 and 15 runs are searched, so 11 is the last
    // place tried.
    const int64_t searched = std::min(count, lastStart + definition.GetStartElementCount() + 1);
    const auto starts = runs.first(static_cast<size_t>(std::max<int64_t>(searched, 0)));
    // The search takes a start whose quiet zone holds, or one where the
    // decode ends, and goes on past the others without starting anew.
    struct Context {
        const LinearDecodingEngine* engine;
        std::span<const int32_t> runs;
        const LinearSymbologyDefinition* definition;
    } context{this, runs, &definition};
    // The quiet zone is tested on the full runs, not on starts: the shortened row would make its
    // end look like the edge of the row, where QuietZoneOk passes without measuring. A pattern
    // length below 1 is let through so that the loop below can end the decode.
    const StartCheck take{[](const void* c, int64_t at, int16_t value) {
                              const auto& x = *static_cast<const Context*>(c);
                              if (static_cast<int64_t>(x.runs.size()) < at + x.definition->GetMinElementCount())
                                  return true;
                              const int32_t len = x.definition->GetPatternLength(value);
                              return len < 1 || x.engine->QuietZoneOk(x.runs, at, at + len - 1, at - 1, *x.definition,
                                                                      PatternKind::Start);
                          },
                          &context};
    int64_t n = 0;
    while (true) {
        int16_t startValue = 0;
        n = NextStart(starts, runs, n, definition, modules, startValue, take, hits);
        if (n < 0) return result;
        if (count < n + definition.GetMinElementCount()) return result;
        const int32_t len = definition.GetPatternLength(startValue);
        if (len < 1) return result;
        // A later symbol replaces an earlier one, and n already stands behind it. After a failure
        // n must move by one, or the same start would be found again without end.
        if (auto symbol = DecodeSymbol(call, n, startValue, modules)) result = std::move(symbol);
        else ++n;
    }
}

// The base walk needs at least one character before a stop. It gives none, with n unchanged, as
// soon as a step leaves the row or nothing matches.
std::shared_ptr<DecodedResult> LinearDecodingEngine::DecodeSymbol(Call& call, int64_t& n, int16_t startValue,
                                                                  std::vector<int32_t>& modules) const {
    const LinearSymbologyDefinition& def = call.definition;
    const auto count = static_cast<int64_t>(call.runs.size());
    std::u16string values;
    std::vector<int32_t> charModules, stopModules;
    int16_t current = startValue;
    int64_t c = n;
    while (true) {
        const int32_t d = def.GetPatternLength(current);
        if (d <= 0) return nullptr;
        const int32_t g = def.GetGapElements(current);
        // c stands on the current pattern and moves over it and the gap behind it: 9 elements and
        // a gap of 1 take it from 20 to 30.
        c += g + d;
        if (c >= count) return nullptr;
        int16_t charValue = 0, stopValue = 0;
        const bool isChar = MatchPatternAt(call.runs, c, def, PatternKind::Character, charModules, charValue);
        // A character goes on whatever the stop match says: the stop is
        // matched where no character is.
        bool isStop = !isChar && MatchPatternAt(call.runs, c, def, PatternKind::Stop, stopModules, stopValue);
        if (isChar) {
            if (g > 0) modules.push_back(g);
            modules.insert(modules.end(), charModules.begin(), charModules.end());
        } else if (!isStop && !values.empty()) {
            isStop = RecoverStop(call, c, startValue, values, stopModules, stopValue);
        }
        if (isStop && !isChar && !values.empty()) {
            if (g > 0) modules.push_back(g);
            // The gap after the last character may be longer than the one the definition has
            // before its stop. With g = 1 and none before the stop, the entry just pushed is taken
            // off again.
            const int32_t drop = g - def.GetGapBeforeStop();
            for (int32_t i = 0; i < drop && !modules.empty(); ++i) modules.pop_back();
            return FinishSymbol(call, n, c, startValue, stopValue, values, modules, stopModules);
        }
        if (!isChar) return nullptr;
        // What is stored is the pattern's value, not yet a readable character.
        values.push_back(static_cast<char16_t>(charValue));
        current = charValue;
    }
}

// The base engine has no second chance. An override gets c by reference and may move it to where
// it finds the stop.
bool LinearDecodingEngine::RecoverStop(Call&, int64_t&, int16_t, const std::u16string&, std::vector<int32_t>&,
                                       int16_t&) const {
    return false;
}

std::shared_ptr<DecodedResult> LinearDecodingEngine::FinishSymbol(Call& call, int64_t& n, int64_t c, int16_t startValue,
                                                                  int16_t stopValue, const std::u16string& values,
                                                                  std::vector<int32_t>& modules,
                                                                  std::span<const int32_t> stopModules) const {
    const int64_t s = call.definition.GetStopElementCount();
    // A refusal leaves n alone, so the caller tries again from the place after this start.
    if (!QuietZoneOk(call.runs, c, c + s - 1, c + s, call.definition, PatternKind::Stop)) return nullptr;
    modules.insert(modules.end(), stopModules.begin(), stopModules.end());
    auto result = std::make_shared<DecodedResult>(values, static_cast<int32_t>(n), static_cast<int32_t>(c + s - 1),
                                                  startValue, stopValue, call.definition.GetReadType());
    result->Quality = call.hint > 0 ? call.hint : Quality(call.definition, call.runs, n, c + s - 1, modules);
    if (IsLocated(call.line)) {
        result->GroupNumber = call.line.Index;
        result->Located = true;
    } else {
        result->Located = false;
    }
    Annotate(call, *result);
    // This comes last: the result's first index and the quality above still need n at the start.
    n = c + s;
    return result;
}

void LinearDecodingEngine::Annotate(const Call&, DecodedResult&) const {}

int64_t LinearDecodingEngine::NextStart(std::span<const int32_t> starts, std::span<const int32_t> runs, int64_t from,
                                        const LinearSymbologyDefinition& definition, std::vector<int32_t>& modules,
                                        int16_t& value, const StartCheck& take,
                                        const std::span<const StartHit>* hits) const {
    value = 0;
    if (hits) {
        // The search over starts meets the hits whose window lies in them.
        const int64_t s = definition.GetStartElementCount();
        const auto count = static_cast<int64_t>(starts.size());
        // The binary search relies on the hits being in ascending order of At, as CollectStarts
        // delivers them.
        auto it = std::lower_bound(hits->begin(), hits->end(), from,
                                   [](const StartHit& h, int64_t at) { return h.At < at; });
        for (; it != hits->end() && it->At + s < count; ++it) {
            modules.assign(it->Modules.begin(), it->Modules.begin() + it->Count);
            value = it->Value;
            if (take(it->At, value)) return it->At;
        }
        modules.clear();
        value = 0;
        return -1;
    }
    const int64_t found = SearchStartFor(starts, from, definition, modules, value, take);
    if (found != kPlainSearch) {
        // A negative answer must not leave the modules or value of a start that was met but not
        // taken.
        if (found < 0) {
            modules.clear();
            value = 0;
        }
        return found;
    }
    while (true) {
        const int64_t n = FindStart(starts, from, definition);
        if (n < 0) return n;
        value = 0;
        // FindStart returns only the place, so the pattern is matched once more to get its modules
        // and value before the check.
        MatchPatternAt(runs, n, definition, PatternKind::Start, modules, value);
        if (take(n, value)) return n;
        from = n + 1;
    }
}

}  // namespace zelkar::recognition
