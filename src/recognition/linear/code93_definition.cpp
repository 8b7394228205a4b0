/*
 * Fills the one shared Code 93 definition with its start, stop and character patterns, each given
 * as element widths in modules, bar first. The constructor loads them into the base class's tables
 * when Instance is first called, and the object is const from then on. Values 256-259 have no
 * character of their own, so the readers pass them to ShiftToken to get text.
 */
#include "recognition/linear/code93_definition.hpp"

#include <array>

#include "symbology/bar_code_read_type.hpp"
#include "symbology/check_digit.hpp"

namespace zelkar::recognition {

namespace {

struct Row {
    // Wider than a byte, because the shift values go up to 259.
    int16_t value;
    // Bars and spaces in turn, nine modules in sum: '0' is 1+3+1+1+1+2.
    std::array<int32_t, 6> widths;
};

// The character table of the standard, in its order; the shift characters
// last.
constexpr std::array<Row, 47> kCharacters = {{
    {'0', {1, 3, 1, 1, 1, 2}}, {'1', {1, 1, 1, 2, 1, 3}}, {'2', {1, 1, 1, 3, 1, 2}}, {'3', {1, 1, 1, 4, 1, 1}},
    {'4', {1, 2, 1, 1, 1, 3}}, {'5', {1, 2, 1, 2, 1, 2}}, {'6', {1, 2, 1, 3, 1, 1}}, {'7', {1, 1, 1, 1, 1, 4}},
    {'8', {1, 3, 1, 2, 1, 1}}, {'9', {1, 4, 1, 1, 1, 1}}, {'A', {2, 1, 1, 1, 1, 3}}, {'B', {2, 1, 1, 2, 1, 2}},
    {'C', {2, 1, 1, 3, 1, 1}}, {'D', {2, 2, 1, 1, 1, 2}}, {'E', {2, 2, 1, 2, 1, 1}}, {'F', {2, 3, 1, 1, 1, 1}},
    {'G', {1, 1, 2, 1, 1, 3}}, {'H', {1, 1, 2, 2, 1, 2}}, {'I', {1, 1, 2, 3, 1, 1}}, {'J', {1, 2, 2, 1, 1, 2}},
    {'K', {1, 3, 2, 1, 1, 1}}, {'L', {1, 1, 1, 1, 2, 3}}, {'M', {1, 1, 1, 2, 2, 2}}, {'N', {1, 1, 1, 3, 2, 1}},
    {'O', {1, 2, 1, 1, 2, 2}}, {'P', {1, 3, 1, 1, 2, 1}}, {'Q', {2, 1, 2, 1, 1, 2}}, {'R', {2, 1, 2, 2, 1, 1}},
    {'S', {2, 1, 1, 1, 2, 2}}, {'T', {2, 1, 1, 2, 2, 1}}, {'U', {2, 2, 1, 1, 2, 1}}, {'V', {2, 2, 2, 1, 1, 1}},
    {'W', {1, 1, 2, 1, 2, 2}}, {'X', {1, 1, 2, 2, 2, 1}}, {'Y', {1, 2, 2, 1, 2, 1}}, {'Z', {1, 2, 3, 1, 1, 1}},
    {'-', {1, 2, 1, 1, 3, 1}}, {'.', {3, 1, 1, 1, 1, 2}}, {' ', {3, 1, 1, 2, 1, 1}}, {'$', {3, 2, 1, 1, 1, 1}},
    {'/', {1, 1, 2, 1, 3, 1}}, {'+', {1, 1, 3, 1, 2, 1}}, {'%', {2, 1, 1, 1, 3, 1}}, {256, {1, 2, 1, 2, 2, 1}},
    {257, {3, 1, 2, 1, 1, 1}}, {258, {3, 1, 1, 1, 2, 1}}, {259, {1, 2, 2, 2, 1, 1}},
}};

}  // namespace

// Gives an empty view for a value that is no shift. The tokens must stand in value order, since
// 257 picks index 257 - 256 = 1.
std::u16string_view Code93Definition::ShiftToken(int32_t value) {
    if (!IsShift(value)) return {};
    return Code93Characters::ShiftTokens[static_cast<size_t>(value - kFirstShift)];
}

Code93Definition::Code93Definition() {
    start_.Add({1, 1, 1, 1, 4, 1}, kStartStop);
    // The start's widths plus a bar of one module, ten modules over seven elements.
    stop_.Add({1, 1, 1, 1, 4, 1, 1}, kStartStop);
    for (const Row& row : kCharacters) characters_.Add(row.widths, row.value);
}

// The start has six elements and the stop seven under the same value, so the value alone cannot
// tell them apart.
int32_t Code93Definition::GetPatternLength(int16_t value) const {
    if (value == kStartStop) return GetStartElementCount();
    return MultiWidthDefinition::GetPatternLength(value);
}

const Code93Definition& Code93Definition::Instance() {
    static const Code93Definition d;
    return d;
}

uint64_t Code93Definition::GetReadType() const { return static_cast<uint64_t>(ToBits(BarCodeReadType::Code93Standard)); }

}  // namespace zelkar::recognition
