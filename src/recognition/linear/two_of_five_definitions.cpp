/*
 * Fills the pattern lists of the 2 of 5 definitions from one table of digit widths and matches
 * Interleaved 2 of 5 characters as digit pairs. Standard and IATA store ten widths per digit,
 * Interleaved and Matrix the plain five. FillStrings comes last in the constructors because it
 * builds the string lists from the filled patterns. Instance creates each shared constant object
 * on first use.
 */
#include "recognition/linear/two_of_five_definitions.hpp"

#include <array>
#include <vector>

#include "symbology/bar_code_read_type.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

namespace {

using R = BarCodeReadType;
constexpr uint64_t Flag(R t) { return static_cast<uint64_t>(ToBits(t)); }

// The row index is the digit. Three widths of 1 and two of 3 make 9 modules in every row, or 14
// once AddBarDigits has put in its five spaces.
constexpr std::array<std::array<int32_t, 5>, 10> kDigits = {{
    {1, 1, 3, 3, 1},
    {3, 1, 1, 1, 3},
    {1, 3, 1, 1, 3},
    {3, 3, 1, 1, 1},
    {1, 1, 3, 1, 3},
    {3, 1, 3, 1, 1},
    {1, 3, 3, 1, 1},
    {1, 1, 1, 3, 3},
    {3, 1, 1, 3, 1},
    {1, 3, 1, 3, 1},
}};

// Gives 48 to 57, clear of the start and stop values 256 and 257.
int16_t DigitValue(int32_t digit) { return static_cast<int16_t>(u'0' + digit); }

// The digits on the bars, each bar followed by a narrow space.
void AddBarDigits(ElementPatternList& list) {
    for (int32_t d = 0; d < 10; ++d) {
        // Digit 0, {1, 1, 3, 3, 1}, becomes {1, 1, 1, 1, 3, 1, 3, 1, 1, 1}.
        std::vector<int32_t> widths;
        for (int32_t w : TwoOfFiveDigits::Widths(d)) {
            widths.push_back(w);
            widths.push_back(1);
        }
        list.Add(widths, DigitValue(d));
    }
}

void AddPlainDigits(ElementPatternList& list) {
    for (int32_t d = 0; d < 10; ++d) list.Add(TwoOfFiveDigits::Widths(d), DigitValue(d));
}

}  // namespace

std::span<const int32_t, 5> TwoOfFiveDigits::Widths(int32_t digit) {
    // Must precede the cast below, which would turn a negative digit into a huge index.
    if (digit < 0 || digit > 9) ThrowArgumentOutOfRange("digit", "A 2 of 5 digit is 0 to 9.");
    return kDigits[static_cast<size_t>(digit)];
}

// ---- Standard and IATA 2 of 5 ----------------------------------------------------

Standard2of5Definition::Standard2of5Definition() {
    // Wide is 2 here but 3 in the digit table, so matching has to allow for both notations.
    start_.Add({2, 1, 2, 1, 1, 1}, TwoOfFiveValues::kStart);
    stop_.Add({2, 1, 1, 1, 2}, TwoOfFiveValues::kStop);
    AddBarDigits(characters_);
    FillStrings();
}

const Standard2of5Definition& Standard2of5Definition::Instance() {
    static const Standard2of5Definition d;
    return d;
}

uint64_t Standard2of5Definition::GetReadType() const { return Flag(R::Standard2of5); }

Iata2of5Definition::Iata2of5Definition() {
    // The same start as Interleaved 2 of 5; the digit layout differs, with ten elements for one
    // digit instead of two.
    start_.Add({1, 1, 1, 1}, TwoOfFiveValues::kStart);
    stop_.Add({2, 1, 1}, TwoOfFiveValues::kStop);
    AddBarDigits(characters_);
    FillStrings();
}

const Iata2of5Definition& Iata2of5Definition::Instance() {
    static const Iata2of5Definition d;
    return d;
}

uint64_t Iata2of5Definition::GetReadType() const { return Flag(R::IATA2of5); }

// ---- Interleaved 2 of 5, ITF-14, ITF-6 ---------------------------------------------

Interleaved2of5Definition::Interleaved2of5Definition(uint64_t readType) : readType_(readType) {
    start_.Add({1, 1, 1, 1}, TwoOfFiveValues::kStart);
    stop_.Add({3, 1, 1}, TwoOfFiveValues::kStop);
    AddPlainDigits(characters_);
    FillStrings();
}

const Interleaved2of5Definition& Interleaved2of5Definition::Instance() {
    static const Interleaved2of5Definition d(Flag(R::Interleaved2of5));
    return d;
}

bool Interleaved2of5Definition::MatchCharacter(std::span<const int32_t> widths, int32_t kind, int16_t& value) const {
    value = 0;
    if (kind != PatternKind::Character) return TwoWidthDefinition::MatchCharacter(widths, kind, value);
    if (widths.size() != 10) return false;
    std::array<int32_t, 5> bars{}, spaces{};
    // Even positions are bars and odd ones spaces, since a character begins with a bar.
    for (size_t i = 0; i < 5; ++i) {
        bars[i] = widths[2 * i];
        spaces[i] = widths[2 * i + 1];
    }
    // Each digit as measured, then in the other notation of its wide widths.
    auto digit = [this](std::span<const int32_t> five, int16_t& code) {
        // The qualified call matters: a virtual one would come back to this override, which
        // refuses five widths.
        if (LinearSymbologyDefinition::MatchCharacter(five, PatternKind::Character, code)) return true;
        std::array<int32_t, 5> other{};
        // Bars {1, 1, 2, 2, 1} match nothing as measured, then become {1, 1, 3, 3, 1}, digit 0.
        // Bars and spaces are converted separately, so their notations may differ.
        ClassifyWidths(five, other);
        return LinearSymbologyDefinition::MatchCharacter(other, PatternKind::Character, code);
    };
    int16_t first = 0, second = 0;
    if (!digit(bars, first) || !digit(spaces, second)) return false;
    // Digits 4 and 2 give 10 * (52 - 48) + (50 - 48) = 42. The pair 00 gives 0, the same value as
    // a failure, so callers must check the return value.
    value = static_cast<int16_t>(10 * (first - u'0') + (second - u'0'));
    return true;
}

// The lists hold single digits, so the base lookup would give 5 for value 48 and -1 for 42, though
// both are pairs of ten elements.
int32_t Interleaved2of5Definition::GetPatternLength(int16_t value) const {
    if (value == TwoOfFiveValues::kStart) return 4;
    if (value == TwoOfFiveValues::kStop) return 3;
    return 10;
}

Itf14Definition::Itf14Definition() : Interleaved2of5Definition(Flag(R::ITF14)) {}

const Itf14Definition& Itf14Definition::Instance() {
    static const Itf14Definition d;
    return d;
}

Itf6Definition::Itf6Definition() : Interleaved2of5Definition(Flag(R::ITF6)) {}

const Itf6Definition& Itf6Definition::Instance() {
    static const Itf6Definition d;
    return d;
}

// ---- Matrix 2 of 5 ----------------------------------------------------------------

Matrix2of5Definition::Matrix2of5Definition() {
    // The sixth element is the space before the first digit; the stop ends on a bar and is one
    // shorter.
    start_.Add({3, 1, 1, 1, 1, 1}, TwoOfFiveValues::kStart);
    stop_.Add({3, 1, 1, 1, 1}, TwoOfFiveValues::kStop);
    // Stored without the gap after each digit, which GetGapElements reports separately.
    AddPlainDigits(characters_);
    FillStrings();
}

const Matrix2of5Definition& Matrix2of5Definition::Instance() {
    static const Matrix2of5Definition d;
    return d;
}

uint64_t Matrix2of5Definition::GetReadType() const { return Flag(R::Matrix2of5); }

}  // namespace zelkar::recognition
