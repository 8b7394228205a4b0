// The EAN/UPC and multi-width engines: module widths estimated from the
// narrowest elements of a pattern, every element rounded to whole modules.
#include <array>
#include <cmath>
#include <typeinfo>

#include "symbology/bar_code_read_type.hpp"
#include "recognition/linear/decoding_engine.hpp"
#include "recognition/linear/ean_upc_definitions.hpp"
#include "recognition/linear/scan_line.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

namespace {

struct PatternShape {
    int32_t elements;
    int32_t keyMin;
    int32_t keyMax;
};

[[noreturn]] void ThrowKind() { throw InvalidOperationException("The engine does not read patterns of this kind."); }

// Elements and key counts of a start, character or stop pattern.
PatternShape ShapeOf(const LinearSymbologyDefinition& d, int32_t kind) {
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
bool ToModules(std::span<const int32_t> runs, int64_t index, const PatternShape& shape, float maxRatio,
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
bool ToModulesByTotal(std::span<const int32_t> runs, int64_t index, const PatternShape& shape, int32_t total,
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
// SearchStart's answer for a definition its search leaves to the plain one.
constexpr int64_t kPlain = -2;
bool HeldByPlace(const ElementPatternList& starts, int64_t s, std::array<uint32_t, kMostStart>& held) {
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

bool Finish(const LinearSymbologyDefinition& definition, int32_t kind, std::vector<int32_t>& modules, int16_t& value) {
    if (definition.MatchCharacter(modules, kind, value)) return true;
    modules.clear();
    value = 0;
    return false;
}

}  // namespace

// ---- EanUpcEngine ---------------------------------------------------------------

const EanUpcEngine& EanUpcEngine::Instance() {
    static const EanUpcEngine engine;
    return engine;
}

bool EanUpcEngine::MatchPatternAt(std::span<const int32_t> runs, int64_t index,
                                  const LinearSymbologyDefinition& definition, int32_t kind,
                                  std::vector<int32_t>& modules, int16_t& value) const {
    PatternShape shape{};
    switch (kind) {
        case PatternKind::LeftHalf:
        case PatternKind::RightHalf: shape = ShapeOf(definition, PatternKind::Character); break;
        case PatternKind::CentreGuard: {
            const auto* ean = definition.AsEanUpc();
            if (!ean) ThrowKind();
            shape = {ean->GetGuardElementCount(), definition.GetCharacterKeyMin(), definition.GetCharacterKeyMax()};
            break;
        }
        default: shape = ShapeOf(definition, kind); break;
    }
    value = 0;
    if (ToModules(runs, index, shape, definition.GetMaxWideRatio(), false, modules) &&
        Finish(definition, kind, modules, value))
        return true;
    // The centre guard is tried at every character of the left half: five
    // small elements inside a character would end the half there.
    return kind != PatternKind::CentreGuard &&
           ToModulesByTotal(runs, index, shape, definition.ModulesOfKind(kind), definition.GetMaxWideRatio(), modules) &&
           Finish(definition, kind, modules, value);
}

std::shared_ptr<DecodedResult> EanUpcEngine::DecodeSymbol(Call& call, int64_t& n, int16_t startValue,
                                                          std::vector<int32_t>& modules) const {
    const LinearSymbologyDefinition& def = call.definition;
    const auto count = static_cast<int64_t>(call.runs.size());
    std::u16string values;
    std::vector<int32_t> charModules, guardModules, stopModules;
    int16_t current = startValue;
    int64_t c = n;
    bool centre = false;
    while (true) {
        const int32_t d = def.GetPatternLength(current);
        if (d <= 0) return nullptr;
        c += def.GetGapElements(current) + d;
        if (c >= count) return nullptr;
        int16_t charValue = 0, guardValue = 0, stopValue = 0;
        const int32_t half = centre ? PatternKind::RightHalf : PatternKind::LeftHalf;
        const bool isChar = MatchPatternAt(call.runs, c, def, half, charModules, charValue);
        if (isChar) modules.insert(modules.end(), charModules.begin(), charModules.end());
        // Past the centre a character goes on whatever the guard; a stop only where it can end.
        const bool isGuard = !(centre && isChar) &&
                             MatchPatternAt(call.runs, c, def, PatternKind::CentreGuard, guardModules, guardValue);
        if (isGuard) {
            centre = true;
            if (!isChar) modules.insert(modules.end(), guardModules.begin(), guardModules.end());
        }
        if (centre && c + def.GetStopElementCount() - n >= def.GetMinElementCount() && !isChar && !values.empty() &&
            MatchPatternAt(call.runs, c, def, PatternKind::Stop, stopModules, stopValue))
            return FinishSymbol(call, n, c, startValue, stopValue, values, modules, stopModules);
        if (isChar) {
            values.push_back(static_cast<char16_t>(charValue));
            current = charValue;
        } else if (isGuard) {
            current = guardValue;
        } else {
            return nullptr;
        }
    }
}

// ---- MultiWidthEngine -----------------------------------------------------------

const MultiWidthEngine& MultiWidthEngine::Instance() {
    static const MultiWidthEngine engine;
    return engine;
}

bool MultiWidthEngine::MatchPatternAt(std::span<const int32_t> runs, int64_t index,
                                      const LinearSymbologyDefinition& definition, int32_t kind,
                                      std::vector<int32_t>& modules, int16_t& value) const {
    const PatternShape shape = ShapeOf(definition, kind);
    value = 0;
    if (ToModules(runs, index, shape, definition.GetMaxWideRatio(), true, modules) &&
        Finish(definition, kind, modules, value))
        return true;
    return ToModulesByTotal(runs, index, shape, definition.ModulesOfKind(kind), definition.GetMaxWideRatio(), modules) &&
           Finish(definition, kind, modules, value);
}

int64_t EanUpcEngine::FindStart(std::span<const int32_t> runs, int64_t from,
                                const LinearSymbologyDefinition& definition) const {
    thread_local std::vector<int32_t> modules;
    int16_t value = 0;
    return SearchStart(runs, from, definition, modules, value, {});
}

int64_t EanUpcEngine::NextStart(std::span<const int32_t> starts, std::span<const int32_t> runs, int64_t from,
                                const LinearSymbologyDefinition& definition, std::vector<int32_t>& modules,
                                int16_t& value, const StartCheck& take) const {
    // A start reads its own runs only: its match in starts is its match in
    // the whole row.
    value = 0;
    const int64_t n = SearchStart(starts, from, definition, modules, value, take);
    if (n == kPlain) return LinearDecodingEngine::NextStart(starts, runs, from, definition, modules, value, take);
    if (n < 0) {
        modules.clear();
        value = 0;
    }
    return n;
}

int64_t EanUpcEngine::SearchStart(std::span<const int32_t> runs, int64_t from,
                                  const LinearSymbologyDefinition& definition, std::vector<int32_t>& modules,
                                  int16_t& value, const StartCheck& take) const {
    // MatchPatternAt's start match; a rounding no EAN/UPC start holds place by place fails early.
    const PatternShape shape = ShapeOf(definition, PatternKind::Start);
    const int64_t s = shape.elements;
    std::array<uint32_t, kMostStart> held{};
    if (!definition.AsEanUpc() || !HeldByPlace(definition.GetStartPatterns(), s, held)) {
        if (take.Takes) return kPlain;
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
    for (int64_t i = std::max<int64_t>(from, 0); i + s < count; ++i) {
        // A start not taken is passed by: the other rounding is not tried there.
        if ((ToModules(runs, i, shape, maxRatio, false, modules) && match(modules)) ||
            (ToModulesByTotal(runs, i, shape, total, maxRatio, modules) && match(modules))) {
            if (take(i, value)) return i;
        }
    }
    return -1;
}

int64_t MultiWidthEngine::FindStart(std::span<const int32_t> runs, int64_t from,
                                    const LinearSymbologyDefinition& definition) const {
    bool plain = false;
    const int64_t n = SearchStart(runs, from, definition, nullptr, nullptr, plain, {});
    return plain ? LinearDecodingEngine::FindStart(runs, from, definition) : n;
}

int64_t MultiWidthEngine::NextStart(std::span<const int32_t> starts, std::span<const int32_t> runs, int64_t from,
                                    const LinearSymbologyDefinition& definition, std::vector<int32_t>& modules,
                                    int16_t& value, const StartCheck& take) const {
    bool plain = false;
    value = 0;
    const int64_t n = SearchStart(starts, from, definition, &modules, &value, plain, take);
    if (plain) return LinearDecodingEngine::NextStart(starts, runs, from, definition, modules, value, take);
    if (n < 0) {
        modules.clear();
        value = 0;
    }
    return n;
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
    auto byEstimate = [&](std::span<const int32_t> w) {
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
    auto byTotal = [&](std::span<const int32_t> w) {
        if (total <= 0) return false;
        int64_t sum = 0;
        for (int32_t width : w) sum += width;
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
    for (int64_t i = std::max<int64_t>(from, 0); i + s < count; ++i) {
        const auto w = runs.subspan(static_cast<size_t>(i), static_cast<size_t>(s));
        if ((byEstimate(w) || byTotal(w)) && take(i, v)) {
            if (out) out->assign(found.begin(), found.end());
            if (outValue) *outValue = v;
            return i;
        }
    }
    return -1;
}

bool MultiWidthEngine::RecoverStop(Call& call, int64_t& c, int16_t startValue, const std::u16string& values,
                                   std::vector<int32_t>& stopModules, int16_t& stopValue) const {
    const auto count = static_cast<int64_t>(call.runs.size());
    if (values.empty() || startValue != 104 || count != c + 16) return false;
    c = count - 8;
    call.clean = false;
    return MatchPatternAt(call.runs, c, call.definition, PatternKind::Stop, stopModules, stopValue);
}

void MultiWidthEngine::Annotate(const Call& call, DecodedResult& result) const {
    result.Clean = call.clean;
    if (typeid(call.line) == typeid(LocatedScanLine)) {
        const auto& located = static_cast<const LocatedScanLine&>(call.line);
        result.Origin = located.Origin;
        result.Height = located.Height;
    }
}

}  // namespace zelkar::recognition
