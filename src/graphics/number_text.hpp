#pragma once
// Invariant-culture number text: parsing of floating-point numbers and
// formatting of integers.

#include <cstdint>
#include <string>

namespace zelkar::graphics {

struct NumberText {
    // Leading and trailing white space, a leading sign, a decimal point and
    // an exponent are allowed; no thousands separators. NaN when the text is
    // absent or does not parse.
    static double ParseDouble(const std::u16string* text);
    static double ParseDouble(const std::u16string& text) { return ParseDouble(&text); }
    // As ParseDouble, NaN turned into 0.
    static double ParseDoubleOrZero(const std::u16string* text);
    // Plain decimal digits with a leading '-' for negative values.
    static std::u16string FormatInt32(int32_t value);
};

}  // namespace zelkar::graphics
