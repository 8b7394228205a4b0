// The part of a Code 93 symbol a located line's runs hold, for the line
// extension.
#include "recognition/linear/code93_line_extension.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "recognition/linear/code93_definition.hpp"
#include "recognition/linear/edge_distance_engine.hpp"

namespace zelkar::recognition {

namespace {

// Modules of a character and of the start; the stop with its termination bar.
constexpr double kCharacterModules = 9;
constexpr double kStopModules = 10;

int64_t Sum(std::span<const int32_t> runs, int64_t first, int64_t count) {
    int64_t s = 0;
    for (int64_t i = first; i < first + count; ++i) s += runs[static_cast<size_t>(i)];
    return s;
}

struct Matcher {
    explicit Matcher(std::span<const int32_t> r) : runs(r) {}

    std::span<const int32_t> runs;
    const EdgeDistanceEngine& engine = EdgeDistanceEngine::Instance();
    const Code93Definition& definition = Code93Definition::Instance();
    std::vector<int32_t> modules;
    int16_t value = 0;

    int64_t Count() const { return static_cast<int64_t>(runs.size()); }

    // A character at c whose module lies near the given one.
    bool CharacterAt(int64_t c, double module) {
        if (c < 0 || c + 6 > Count()) return false;
        const double m = static_cast<double>(Sum(runs, c, 6)) / kCharacterModules;
        if (m * Code93LineExtension::kModuleSpread < module || m > module * Code93LineExtension::kModuleSpread)
            return false;
        return engine.MatchPatternAt(runs, c, definition, PatternKind::Character, modules, value);
    }
    bool StartAt(int64_t s) {
        if (s < 0 || s + 6 > Count()) return false;
        return engine.MatchPatternAt(runs, s, definition, PatternKind::Start, modules, value) &&
               engine.QuietZoneOk(runs, s, s + 5, s - 1, definition, PatternKind::Start);
    }
    bool StopAt(int64_t c) {
        if (c < 0 || c + 7 >= Count()) return false;
        return engine.MatchPatternAt(runs, c, definition, PatternKind::Stop, modules, value) &&
               engine.QuietZoneOk(runs, c, c + 6, c + 7, definition, PatternKind::Stop);
    }
};

struct Chain {
    int64_t first = 0, last = 0;
    int32_t characters = 0;
    double module = 0;
};

// The longest chain of characters after a start with its quiet zone that
// no stop ends.
std::optional<Chain> AfterStart(Matcher& m) {
    std::optional<Chain> best;
    const int64_t n = m.Count();
    for (int64_t s = m.engine.FindStart(m.runs, 0, m.definition); s >= 0 && s + 6 < n;
         s = m.engine.FindStart(m.runs, s + 1, m.definition)) {
        if (!m.engine.QuietZoneOk(m.runs, s, s + 5, s - 1, m.definition, PatternKind::Start)) continue;
        const double module = static_cast<double>(Sum(m.runs, s, 6)) / kCharacterModules;
        int64_t c = s + 6;
        int32_t k = 0;
        while (m.CharacterAt(c, module)) {
            ++k;
            c += 6;
        }
        if (k < Code93LineExtension::kLeastCharacters || m.StopAt(c)) continue;
        if (!best || k > best->characters) best = Chain{s, c - 1, k, module};
    }
    return best;
}

// The longest chain of characters before a stop with its quiet zone that
// no start begins.
std::optional<Chain> BeforeStop(Matcher& m) {
    std::optional<Chain> best;
    const int64_t n = m.Count();
    // Stops begin with a bar: odd runs, the first run being light.
    for (int64_t i = 1; i + 7 < n; i += 2) {
        const auto at = static_cast<size_t>(i);
        const double module = static_cast<double>(Sum(m.runs, i, 7)) / kStopModules;
        // The wide bar and the quiet zone first: most places fail there.
        if (m.runs[at + 4] < 2.5 * module || m.runs[at + 7] < 4 * module) continue;
        if (!m.StopAt(i)) continue;
        int64_t c = i - 6;
        int32_t k = 0;
        while (m.CharacterAt(c, module)) {
            ++k;
            c -= 6;
        }
        if (k < Code93LineExtension::kLeastCharacters || m.StartAt(c)) continue;
        if (!best || k > best->characters) best = Chain{c + 6, i + 6, k, module};
    }
    return best;
}

}  // namespace

std::optional<Code93LinePart> Code93LineExtension::FindPart(std::span<const int32_t> runs) {
    const auto& d = Code93Definition::Instance();
    if (static_cast<int64_t>(runs.size()) < d.GetStartElementCount() + kLeastCharacters * 6 + 1) return std::nullopt;
    Matcher m(runs);
    const auto after = AfterStart(m);
    const auto before = BeforeStop(m);
    if (!after && !before) return std::nullopt;
    Code93LinePart part;
    if (after && before && after->last < before->first) {
        part.First = after->first;
        part.Last = before->last;
        part.Characters = after->characters + before->characters;
        part.Module = (after->module + before->module) / 2;
        return part;
    }
    const bool startSide = after && (!before || after->characters >= before->characters);
    const Chain& c = startSide ? *after : *before;
    part.First = c.first;
    part.Last = c.last;
    part.Characters = c.characters;
    part.Module = c.module;
    part.OpenAfter = startSide;
    part.OpenBefore = !startSide;
    return part;
}

}  // namespace zelkar::recognition
