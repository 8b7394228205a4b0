#pragma once
// The module rounding that the EAN/UPC and multi-width engines' pattern
// matches and their start searches share.

#include <algorithm>
#include <array>
#include <bit>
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

// A test before the module estimate of a start search window: whether its
// widths can round (as ToModules and the searches round them) to
// module counts that a start pattern holds there, for any estimate the
// window's narrowest width allows. The estimate starts at that width, each
// of its averaging steps raises it by less than a tenth, then it is scaled;
// the bounds keep a thousandth of slack for the float rounding. A window
// the test refuses fails the rounding at the estimate too.
class EstimateBounds {
public:
    EstimateBounds(const PatternShape& shape, const std::array<uint32_t, kMostStart>& held, float maxRatio) {
        const auto n = static_cast<size_t>(std::max(shape.elements, 0));
        const size_t more = shape.keyMax > 1 ? std::min(static_cast<size_t>(shape.keyMax - 1), n - 1) : 0;
        double scale = 1;
        if (shape.keyMin == 0 && shape.keyMax == 0) scale = 0.9;
        else if (static_cast<size_t>(shape.keyMax) == n) scale = 1.1;
        double growth = 1;
        for (size_t i = 0; i < more; ++i) growth *= 1.1;
        places_ = std::min(n, kMostStart);
        for (size_t j = 0; j < places_; ++j) {
            if (held[j] == 0) {
                places_ = 0;  // no bound: every window goes on to the estimate
                return;
            }
            const int32_t least = std::countr_zero(held[j]);
            const int32_t most = 31 - std::countl_zero(held[j]);
            below_[j] = (least - 0.5) * scale * 0.999;
            above_[j] = (most + 0.5) * scale * growth * 1.001;
            // A width above the widest element counts as the widest: it
            // rounds above the most only when the widest does.
            capped_[j] = maxRatio > (most + 0.5) * 1.001;
        }
    }
    bool Possible(std::span<const int32_t> w) const {
        if (places_ == 0) return true;
        int32_t narrowest = w[0];
        for (size_t i = 1; i < w.size(); ++i) narrowest = std::min(narrowest, w[i]);
        if (narrowest <= 0) return true;
        const double mn = narrowest;
        for (size_t j = 0; j < places_; ++j) {
            const double v = w[j];
            if (v <= below_[j] * mn || (capped_[j] && v > above_[j] * mn)) return false;
        }
        return true;
    }

private:
    size_t places_ = 0;
    std::array<double, kMostStart> below_{}, above_{};
    std::array<bool, kMostStart> capped_{};
};

inline bool Finish(const LinearSymbologyDefinition& definition, int32_t kind, std::vector<int32_t>& modules, int16_t& value) {
    if (definition.MatchCharacter(modules, kind, value)) return true;
    modules.clear();
    value = 0;
    return false;
}

}  // namespace zelkar::recognition::multi_width
