#pragma once
// The module rounding that the EAN/UPC and multi-width engines' pattern
// matches and their start searches share.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "recognition/linear/decoding_engine.hpp"
#include "recognition/linear/symbology_definition.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition::multi_width {

struct PatternShape {
    int32_t elements;
    int32_t keyMin;
    int32_t keyMax;
};

[[noreturn]] inline void ThrowKind() { throw InvalidOperationException("The engine does not read patterns of this kind."); }

// Elements and key counts of a start, character or stop pattern.
inline PatternShape ShapeOf(const LinearSymbologyDefinition& d, int32_t kind) {
    switch (kind) {
        case PatternKind::Start: return {d.GetStartElementCount(), d.GetStartKeyMin(), d.GetStartKeyMax()};
        case PatternKind::Character:
            return {d.GetCharacterElementCount(), d.GetCharacterKeyMin(), d.GetCharacterKeyMax()};
        case PatternKind::Stop: return {d.GetStopElementCount(), d.GetStopKeyMin(), d.GetStopKeyMax()};
        default: ThrowKind();
    }
}

// Rounds the n widths at index to modules; widths above maxRatio module
// widths fail, or with a tolerance count as exactly that wide.
inline bool ToModules(std::span<const int32_t> runs, int64_t index, const PatternShape& shape, float maxRatio,
               bool tolerant, std::vector<int32_t>& modules) {
    modules.clear();
    if (index < 0 || static_cast<int64_t>(runs.size()) < index + shape.elements) return false;
    const auto w = runs.subspan(static_cast<size_t>(index), static_cast<size_t>(shape.elements));
    const float m = LinearDecodingEngine::EstimateModule(w, shape.keyMax, shape.keyMin);
    const float widest = m * maxRatio;
    for (int32_t width : w) {
        float value = static_cast<float>(width);
        if (value > widest) {
            if (!tolerant || value > m * (maxRatio + 0.5f)) {
                modules.clear();
                return false;
            }
            value = widest;
        }
        modules.push_back(LinearDecodingEngine::RoundToModules(value, m));
    }
    return true;
}

// Below this module width (pixels) one module is one or two pixels by turns
// (1.5 px a module, within a quarter pixel), and the narrowest elements of a
// pattern misjudge it; from 2 px on a module's elements are whole pixels.
constexpr float kSmallModule = 1.75f;

// The widths at index rounded to modules of the pattern's whole width over
// its module count, when that module is small; false otherwise or when a
// width exceeds maxRatio modules.
inline bool ToModulesByTotal(std::span<const int32_t> runs, int64_t index, const PatternShape& shape, int32_t total,
                      float maxRatio, std::vector<int32_t>& modules) {
    modules.clear();
    if (total <= 0 || index < 0 || static_cast<int64_t>(runs.size()) < index + shape.elements) return false;
    const auto w = runs.subspan(static_cast<size_t>(index), static_cast<size_t>(shape.elements));
    int64_t sum = 0;
    for (int32_t width : w) sum += width;
    const float m = static_cast<float>(sum) / static_cast<float>(total);
    if (!(m > 0) || m >= kSmallModule) return false;
    for (int32_t width : w) {
        if (static_cast<float>(width) > m * maxRatio) {
            modules.clear();
            return false;
        }
        modules.push_back(LinearDecodingEngine::RoundToModules(static_cast<float>(width), m));
    }
    return true;
}

// The module counts each place of an s-element start pattern holds (a bit each);
// false for no patterns, a first one not s long, s above kMostStart or widths above 31.
constexpr size_t kMostStart = 16;
inline bool HeldByPlace(const ElementPatternList& starts, int64_t s, std::array<uint32_t, kMostStart>& held) {
    if (starts.Empty() || s <= 0 || static_cast<size_t>(s) > kMostStart ||
        starts.At(0).Widths.size() != static_cast<size_t>(s))
        return false;
    for (const ElementPattern& p : starts) {
        if (p.Widths.size() != static_cast<size_t>(s)) continue;
        for (size_t j = 0; j < p.Widths.size(); ++j) {
            if (p.Widths[j] < 0 || p.Widths[j] > 31) return false;
            held[j] |= uint32_t{1} << p.Widths[j];
        }
    }
    return true;
}

inline bool Finish(const LinearSymbologyDefinition& definition, int32_t kind, std::vector<int32_t>& modules, int16_t& value) {
    if (definition.MatchCharacter(modules, kind, value)) return true;
    modules.clear();
    value = 0;
    return false;
}

}  // namespace zelkar::recognition::multi_width
