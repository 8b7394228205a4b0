// The narrow/wide definitions' matching of either notation of the wide
// elements and their table of start readings.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "recognition/linear/symbology_definition.hpp"

namespace zelkar::recognition {

// ---- TwoWidthDefinition ---------------------------------------------------------

bool TwoWidthDefinition::MatchCharacter(std::span<const int32_t> widths, int32_t kind, int16_t& value) const {
    // The modules are tried as given first. Only if no pattern fits are they rewritten in the
    // other wide notation, so {1,3,1,3} also finds a pattern stored as {1,2,1,2}, and the reverse.
    if (LinearSymbologyDefinition::MatchCharacter(widths, kind, value)) return true;
    // Patterns have a handful of elements: the other reading on the stack.
    std::array<int32_t, 32> small{};
    if (widths.size() <= small.size()) {
        const std::span<int32_t> other(small.data(), widths.size());
        ClassifyWidths(widths, other);
        return LinearSymbologyDefinition::MatchCharacter(other, kind, value);
    }
    const std::vector<int32_t> other = ClassifyWidths(widths);
    return LinearSymbologyDefinition::MatchCharacter(other, kind, value);
}

// The vector is sized to the input, so the span form below writes every element.
std::vector<int32_t> TwoWidthDefinition::ClassifyWidths(std::span<const int32_t> widths) {
    std::vector<int32_t> result(widths.size());
    ClassifyWidths(widths, result);
    return result;
}

void TwoWidthDefinition::ClassifyWidths(std::span<const int32_t> widths, std::span<int32_t> out) {
    // Settled before any write: if a 3 occurs every wide element becomes 2, otherwise 3, so
    // {1,2,3} gives {1,2,2}. Anything other than 1 counts as wide.
    const bool hasThree = std::find(widths.begin(), widths.end(), 3) != widths.end();
    const size_t n = std::min(widths.size(), out.size());
    for (size_t i = 0; i < n; ++i) out[i] = widths[i] == 1 ? 1 : (hasThree ? 2 : 3);
}

std::span<const int32_t> TwoWidthDefinition::StartReadings(int32_t n) const {
    // The table is built once per object, for the n of the first call; a later call with another n
    // gets an empty span.
    std::call_once(startReadingsOnce_, [&] {
        if (n < 1 || n > kMaxReadingElements) return;
        const auto masks = size_t{1} << n;
        // Bit i of the index marks element i as wide. The lower half holds readings with wides of
        // 2 modules, the upper half those of 3: for n = 3, mask 5 is {2,1,2} at index 5 and
        // {3,1,3} at index 13.
        std::vector<int32_t> readings(2 * masks, kNoReading);
        std::vector<int32_t> modules(static_cast<size_t>(n));
        // An exception leaving the lambda would keep the once flag open and reach the caller.
        // Caught here, the build counts as done and is not repeated.
        try {
            for (int32_t u : {2, 3}) {
                for (size_t mask = 0; mask < masks; ++mask) {
                    for (size_t i = 0; i < modules.size(); ++i) modules[i] = (mask >> i & 1) != 0 ? u : 1;
                    int16_t value = 0;
                    if (MatchCharacter(modules, PatternKind::Start, value))
                        readings[mask + (u == 3 ? masks : 0)] = value;
                }
            }
        } catch (const std::exception&) {
            return;  // no table: the caller matches each pattern itself
        }
        // Marks the masks from which trimming surplus wide elements, as the pattern match does,
        // can still end at a start.
        std::vector<uint8_t> reach(masks, 0);
        std::vector<uint32_t> starts;
        for (size_t mask = 0; mask < masks; ++mask)
            if (readings[mask] != kNoReading || readings[mask + masks] != kNoReading)
                starts.push_back(static_cast<uint32_t>(mask));
        const int32_t keyMax = GetStartKeyMax();
        for (size_t mask = 0; mask < masks; ++mask) {
            const auto m = static_cast<uint32_t>(mask);
            // Nothing is trimmed up to keyMax wides, so the mask must be a start itself.
            if (keyMax <= 0 || std::popcount(m) <= keyMax) {
                reach[mask] = std::find(starts.begin(), starts.end(), m) != starts.end() ? 1 : 0;
                continue;
            }
            // With keyMax 2, mask 0111 reaches start 0101, but not 1001, whose highest bit it
            // lacks.
            for (uint32_t start : starts)
                if ((start & ~m) == 0 && std::popcount(start) == keyMax) reach[mask] = 1;
        }
        startReadings_ = std::move(readings);
        startReach_ = std::move(reach);
        startReadingsCount_ = n;
    });
    if (n != startReadingsCount_ || startReadings_.empty()) return {};
    return startReadings_;
}

std::span<const uint8_t> TwoWidthDefinition::StartReach(int32_t n) const {
    // This call also builds startReach_, so it must come before the member is read.
    if (StartReadings(n).empty()) return {};
    return startReach_;
}

std::optional<std::u16string> TwoWidthDefinition::ToNarrowWideString(std::span<const int32_t> widths, int32_t narrow) {
    if (narrow <= 0) return std::nullopt;
    std::u16string text;
    // A width equal to the limit is still narrow: for narrow 4 the limit is 6, so 6 is narrow and
    // 7 wide.
    const double limit = narrow * 1.5;
    for (int32_t w : widths) text.push_back(limit >= w ? NarrowSymbol : WideSymbol);
    return text;
}

void TwoWidthDefinition::FillStrings() {
    auto fill = [](const ElementPatternList& list, std::vector<std::u16string>& strings) {
        strings.clear();
        // With narrow 1 the limit is 1.5, so wides of 2 and 3 modules give the same string, and
        // the result is never nullopt. String i belongs to pattern i.
        for (const ElementPattern& p : list) strings.push_back(*ToNarrowWideString(p.Widths, 1));
    };
    fill(start_, startStrings_);
    fill(stop_, stopStrings_);
    fill(characters_, characterStrings_);
}

}  // namespace zelkar::recognition
