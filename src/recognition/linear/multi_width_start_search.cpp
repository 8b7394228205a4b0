// The EAN/UPC and multi-width engines' start searches: the definition read
// once for the whole search, a window given up at its first element that no
// start pattern holds at that place.
#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "recognition/linear/decoding_engine.hpp"
#include "recognition/linear/multi_width_patterns.hpp"

namespace zelkar::recognition {

using namespace multi_width;

int64_t EanUpcEngine::FindStart(std::span<const int32_t> runs, int64_t from,
                                const LinearSymbologyDefinition& definition) const {
    thread_local std::vector<int32_t> modules;
    int16_t value = 0;
    return SearchStartFor(runs, from, definition, modules, value, {});
}

int64_t EanUpcEngine::SearchStartFor(std::span<const int32_t> runs, int64_t from,
                                     const LinearSymbologyDefinition& definition, std::vector<int32_t>& modules,
                                     int16_t& value, const StartCheck& take) const {
    // MatchPatternAt's start match; a rounding no EAN/UPC start holds place by place fails early.
    const PatternShape shape = ShapeOf(definition, PatternKind::Start);
    const int64_t s = shape.elements;
    std::array<uint32_t, kMostStart> held{};
    if (!definition.AsEanUpc() || !HeldByPlace(definition.GetStartPatterns(), s, held)) {
        if (take.Takes) return kPlainSearch;
        const int64_t n = LinearDecodingEngine::FindStart(runs, from, definition);
        if (n >= 0) MatchPatternAt(runs, n, definition, PatternKind::Start, modules, value);
        return n;
    }
    auto match = [&](std::vector<int32_t>& found) {
        for (size_t j = 0; j < found.size(); ++j)
            if (found[j] < 0 || found[j] > 31 || ((held[j] >> found[j]) & 1) == 0) return false;
        return Finish(definition, PatternKind::Start, found, value);
    };
    const float maxRatio = definition.GetMaxWideRatio();
    const int32_t total = definition.ModulesOfKind(PatternKind::Start);
    const auto count = static_cast<int64_t>(runs.size());
    const EstimateBounds bounds(shape, held, maxRatio);
    // The window's widths carried along: the rounding by the total needs a
    // small module (ToModulesByTotal's own test, on the same sum).
    const int64_t begin = std::max<int64_t>(from, 0);
    int64_t sum = 0;
    for (int64_t j = begin; j < begin + s - 1 && j < count; ++j) sum += runs[static_cast<size_t>(j)];
    for (int64_t i = begin; i + s < count; ++i) {
        sum += runs[static_cast<size_t>(i + s - 1)];
        const auto w = runs.subspan(static_cast<size_t>(i), static_cast<size_t>(s));
        const float m = total > 0 ? static_cast<float>(sum) / static_cast<float>(total) : 0.0f;
        const bool small = total > 0 && m > 0 && m < kSmallModule;
        // A start not taken is passed by: the other rounding is not tried there.
        if ((bounds.Possible(w) && ToModules(runs, i, shape, maxRatio, false, modules) && match(modules)) ||
            (small && ToModulesByTotal(runs, i, shape, total, maxRatio, modules) && match(modules))) {
            if (take(i, value)) return i;
        }
        sum -= runs[static_cast<size_t>(i)];
    }
    return -1;
}

int64_t MultiWidthEngine::FindStart(std::span<const int32_t> runs, int64_t from,
                                    const LinearSymbologyDefinition& definition) const {
    bool plain = false;
    const int64_t n = SearchStart(runs, from, definition, nullptr, nullptr, plain, {});
    return plain ? LinearDecodingEngine::FindStart(runs, from, definition) : n;
}

int64_t MultiWidthEngine::SearchStartFor(std::span<const int32_t> starts, int64_t from,
                                        const LinearSymbologyDefinition& definition, std::vector<int32_t>& modules,
                                        int16_t& value, const StartCheck& take) const {
    bool plain = false;
    const int64_t n = SearchStart(starts, from, definition, &modules, &value, plain, take);
    return plain ? kPlainSearch : n;
}

int64_t MultiWidthEngine::SearchStart(std::span<const int32_t> runs, int64_t from,
                                      const LinearSymbologyDefinition& definition, std::vector<int32_t>* out,
                                      int16_t* outValue, bool& plain, const StartCheck& take) const {
    // Definitions that read module counts their own way match every window in full.
    const PatternShape shape = ShapeOf(definition, PatternKind::Start);
    const int64_t s = shape.elements;
    constexpr size_t kMost = kMostStart;
    std::array<uint32_t, kMost> held{};
    plain = definition.AsTwoWidth() || definition.AsEanUpc() || !HeldByPlace(definition.GetStartPatterns(), s, held);
    if (plain) return -1;
    auto holds = [&](size_t j, int32_t k) { return k >= 0 && k <= 31 && ((held[j] >> k) & 1) != 0; };
    const float maxRatio = definition.GetMaxWideRatio();
    const int32_t total = definition.ModulesOfKind(PatternKind::Start);
    std::array<int32_t, kMost> modules{};
    const std::span<const int32_t> found(modules.data(), static_cast<size_t>(s));
    int16_t v = 0;
    // As MatchPatternAt: the widths rounded at the narrowest elements'
    // estimate (a little too wide counting as the widest), then at the
    // whole pattern's width over its modules when that module is small.
    const EstimateBounds bounds(shape, held, maxRatio);
    auto byEstimate = [&](std::span<const int32_t> w) {
        if (!bounds.Possible(w)) return false;
        const float m = EstimateModule(w, shape.keyMax, shape.keyMin);
        const float widest = m * maxRatio;
        for (size_t j = 0; j < w.size(); ++j) {
            auto value = static_cast<float>(w[j]);
            if (value > widest) {
                if (value > m * (maxRatio + 0.5f)) return false;
                value = widest;
            }
            modules[j] = RoundToModules(value, m);
            if (!holds(j, modules[j])) return false;
        }
        return definition.MatchCharacter(found, PatternKind::Start, v);
    };
    // sum: the window's widths, carried along by the loop below.
    auto byTotal = [&](std::span<const int32_t> w, int64_t sum) {
        if (total <= 0) return false;
        const float m = static_cast<float>(sum) / static_cast<float>(total);
        if (!(m > 0) || m >= kSmallModule) return false;
        for (size_t j = 0; j < w.size(); ++j) {
            if (static_cast<float>(w[j]) > m * maxRatio) return false;
            modules[j] = RoundToModules(static_cast<float>(w[j]), m);
            if (!holds(j, modules[j])) return false;
        }
        return definition.MatchCharacter(found, PatternKind::Start, v);
    };
    const auto count = static_cast<int64_t>(runs.size());
    const int64_t begin = std::max<int64_t>(from, 0);
    int64_t sum = 0;
    for (int64_t j = begin; j < begin + s - 1 && j < count; ++j) sum += runs[static_cast<size_t>(j)];
    for (int64_t i = begin; i + s < count; ++i) {
        sum += runs[static_cast<size_t>(i + s - 1)];
        const auto w = runs.subspan(static_cast<size_t>(i), static_cast<size_t>(s));
        if ((byEstimate(w) || byTotal(w, sum)) && take(i, v)) {
            if (out) out->assign(found.begin(), found.end());
            if (outValue) *outValue = v;
            return i;
        }
        sum -= runs[static_cast<size_t>(i)];
    }
    return -1;
}

}  // namespace zelkar::recognition
