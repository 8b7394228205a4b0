#pragma once
// Numbers of the geometry text forms, written in the calling thread's current
// culture: its negative and positive signs, decimal separator and its symbols
// for NaN and infinity (ICU's data, Latin digits; fixed symbols for the
// invariant culture).

#include <cstdint>
#include <string>
#include <string_view>

namespace zelkar::geometry_text {

struct NumberSymbols {
    std::u16string negativeSign = u"-";
    std::u16string positiveSign = u"+";
    std::u16string decimalSeparator = u".";
    std::u16string nan = u"NaN";
    std::u16string positiveInfinity = u"Infinity";
    std::u16string negativeInfinity = u"-Infinity";
};

// The symbols of a culture by name ("" is the invariant culture).
NumberSymbols SymbolsOf(std::u16string_view cultureName);

// Decimal digits after the negative sign.
std::u16string FormatInt32(int32_t value, const NumberSymbols& symbols);
// The general format: the shortest digits that read back as the same float,
// plain for decimal exponents -4 to 8, else d.dddE+XX (sign of zero kept).
std::u16string FormatSingle(float value, const NumberSymbols& symbols);

// The same in the calling thread's current culture.
std::u16string FormatInt32(int32_t value);
std::u16string FormatSingle(float value);

}  // namespace zelkar::geometry_text
