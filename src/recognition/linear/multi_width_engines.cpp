// The EAN/UPC and multi-width engines: module widths estimated from the
// narrowest elements of a pattern, every element rounded to whole modules.
#include <array>
#include <cmath>
#include <typeinfo>

#include "symbology/bar_code_read_type.hpp"
#include "recognition/linear/decoding_engine.hpp"
#include "recognition/linear/ean_upc_definitions.hpp"
#include "recognition/linear/multi_width_patterns.hpp"
#include "recognition/linear/scan_line.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

using namespace multi_width;

// ---- EanUpcEngine ---------------------------------------------------------------

const EanUpcEngine& EanUpcEngine::Instance() {
    // Built on the first call and shared by all later ones; the language makes that initialisation
    // thread-safe.
    static const EanUpcEngine engine;
    return engine;
}

// Tries two roundings in turn: first with the module estimated from the narrowest elements, with
// no tolerance for overwide ones, then with the module taken from the pattern's total width, which
// applies to small modules only. A failed Finish empties modules and zeroes value, so the second
// try starts afresh.
bool EanUpcEngine::MatchPatternAt(std::span<const int32_t> runs, int64_t index,
                                  const LinearSymbologyDefinition& definition, int32_t kind,
                                  std::vector<int32_t>& modules, int16_t& value) const {
    PatternShape shape{};
    switch (kind) {
        // Both halves have the element layout of a character; kind itself is passed on unchanged,
        // so the module total and the final match still tell left from right.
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

// Walks from the start pattern at n, one pattern a step, collecting character values until a stop
// matches. Returns null when the runs end first or when nothing fits at the current place. The
// caller's modules grow along the way and are not rolled back on failure.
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
        // The value matched last decides how far to step, beginning with the start pattern. A
        // length of zero or less ends the walk, since the index might otherwise never advance.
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
        // Where a character and the guard both match left of the centre, the half still changes,
        // but the character supplies the modules, the value and the next step.
        if (isGuard) {
            centre = true;
            if (!isChar) modules.insert(modules.end(), guardModules.begin(), guardModules.end());
        }
        // The element count runs from the start pattern to the end of this stop: with n = 3, c =
        // 59 and a three-element stop it is 59. A character match takes precedence over a stop.
        if (centre && c + def.GetStopElementCount() - n >= def.GetMinElementCount() && !isChar && !values.empty() &&
            MatchPatternAt(call.runs, c, def, PatternKind::Stop, stopModules, stopValue))
            return FinishSymbol(call, n, c, startValue, stopValue, values, modules, stopModules);
        if (isChar) {
            values.push_back(static_cast<char16_t>(charValue));
            current = charValue;
        } else if (isGuard) {
            // The guard's value only sets the length of the next step; it never enters values.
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

// Unlike the EAN/UPC match, the first try tolerates an element up to half a module too wide. With
// a ratio limit of 4 and a module of 2 pixels, a width of 9 counts as 8, or four modules, while 10
// fails.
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

// Applies only when exactly 16 runs remain from c: it passes over eight of them and tries the last
// eight as the stop. With 60 runs and c at 44, c becomes 52. Both c and the clean flag change
// before the match, so they stay changed even when it returns false.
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
    // The comparison is for the exact type, which makes the static_cast valid; a line of a class
    // derived from LocatedScanLine does not pass.
    if (typeid(call.line) == typeid(LocatedScanLine)) {
        const auto& located = static_cast<const LocatedScanLine&>(call.line);
        result.Origin = located.Origin;
        result.Height = located.Height;
    }
}

}  // namespace zelkar::recognition
