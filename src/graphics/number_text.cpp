/*
 * Converts between UTF-16 text and numbers without regard to the locale. Parsing trims the text,
 * takes off the sign, handles the named values, then checks the number grammar while copying it to
 * ASCII for the standard converter. The check also tracks the magnitude, which later tells
 * overflow from underflow.
 */
#include "graphics/number_text.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace zelkar::graphics {

namespace {

bool IsWhite(char16_t c) { return c == u' ' || (c >= 0x09 && c <= 0x0D); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Only the first text is folded, and only A to Z, so the second must be given in lower case.
bool EqualsIgnoreCase(std::u16string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t c = a[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        if (c != static_cast<char16_t>(b[i])) return false;
    }
    return true;
}

}  // namespace

double NumberText::ParseDouble(const std::u16string* text) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    if (text == nullptr) return kNaN;
    std::u16string_view s(*text);
    while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
    // The sign is kept aside because from_chars takes no leading plus; it is applied to the
    // finished value, so "-0" gives negative zero.
    bool negative = false;
    if (!s.empty() && (s.front() == u'+' || s.front() == u'-')) {
        negative = s.front() == u'-';
        s.remove_prefix(1);
    }
    if (EqualsIgnoreCase(s, "infinity")) {
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    if (EqualsIgnoreCase(s, "nan")) return kNaN;

    // Validate the grammar digits [. digits] [e [sign] digits] and copy it as ASCII.
    std::string ascii;
    ascii.reserve(s.size());
    size_t i = 0, mantissaDigits = 0;
    // The mantissa reads as 0.d times ten to this power, d starting at the first non-zero digit:
    // "123.4" gives 3 and "0.001" gives -2.
    int64_t leadingExponent = 0;  // decimal magnitude of the mantissa, for out-of-range results
    bool seenNonZero = false;
    while (i < s.size() && IsDigit(s[i])) {
        if (s[i] != u'0') seenNonZero = true;
        if (seenNonZero) ++leadingExponent;
        ascii.push_back(static_cast<char>(s[i++]));
        ++mantissaDigits;
    }
    if (i < s.size() && s[i] == u'.') {
        ascii.push_back('.');
        ++i;
        while (i < s.size() && IsDigit(s[i])) {
            if (!seenNonZero) {
                if (s[i] != u'0') seenNonZero = true; else --leadingExponent;
            }
            ascii.push_back(static_cast<char>(s[i++]));
            ++mantissaDigits;
        }
    }
    // Digits on one side of the point are enough: "5." and ".5" pass, "." alone does not.
    if (mantissaDigits == 0) return kNaN;
    int64_t exponent = 0;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        ascii.push_back('e');
        ++i;
        bool expNegative = false;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
            expNegative = s[i] == u'-';
            ascii.push_back(static_cast<char>(s[i++]));
        }
        size_t expDigits = 0;
        while (i < s.size() && IsDigit(s[i])) {
            // The value stops growing once it reaches 1000000000, so a long run of digits cannot
            // overflow 64 bits. The digits are still copied and checked.
            if (exponent < 1000000000) exponent = exponent * 10 + (s[i] - u'0');
            ascii.push_back(static_cast<char>(s[i++]));
            ++expDigits;
        }
        if (expDigits == 0) return kNaN;
        if (expNegative) exponent = -exponent;
    }
    // Whatever the grammar did not consume makes the whole text invalid, as the comma in "1,000"
    // does.
    if (i != s.size()) return kNaN;

    double value = 0;
    const auto r = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // from_chars leaves the value untouched here and does not say which end was passed, so the sum
    // of both exponents decides: "1e400" gives 1 + 400 = 401, "1e-400" gives 1 - 400 = -399.
    if (r.ec == std::errc::result_out_of_range) {
        // Overflow gives infinity, underflow zero.
        value = (seenNonZero && leadingExponent + exponent > 0) ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (r.ec != std::errc() || r.ptr != ascii.data() + ascii.size()) {
        return kNaN;
    }
    return negative ? -value : value;
}

double NumberText::ParseDoubleOrZero(const std::u16string* text) {
    const double v = ParseDouble(text);
    // Infinity is not NaN and passes through unchanged.
    return std::isnan(v) ? 0.0 : v;
}

std::u16string NumberText::FormatInt32(int32_t value) {
    // The longest result, "-2147483648", has 11 characters, so the conversion cannot run out of
    // room.
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::u16string(buf, r.ptr);
}

}  // namespace zelkar::graphics
