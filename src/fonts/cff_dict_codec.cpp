// The operand codec of CFF DICTs: operator ranks and kinds, integers and
// reals written and read as DICT numbers.
#include "fonts/cff_dict.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "util/errors.hpp"

namespace zelkar::fonts {

namespace {

// Writing order of the operators; an operator's rank is its position here.
constexpr std::array<int, 52> kOperatorOrder = {
    1220, 1230, 0,    1,    1200, 2,    3,    4,    1201, 1202, 1203, 1204, 1205, 1206, 1207, 13,   5,    1208,
    14,   15,   16,   17,   1221, 1222, 1223, 1231, 1232, 1233, 1234, 1235, 1237, 1236, 1238, 18,   6,    7,
    8,    9,    1209, 1210, 1211, 10,   11,   1212, 1213, 1214, 1217, 1218, 1219, 20,   21,   19};

// Every operand of these operators is written in the five-byte form, so for 18 (Private) that
// covers the size as well as the offset.
constexpr std::array<int, 7> kOffsetOperators = {15, 16, 17, 18, 19, 1236, 1237};

}  // namespace

// A linear search, repeated for each comparison while WriteTo sorts; -1 must be mapped by the
// caller if unranked operators are to go last.
int CffDictCodec::Rank(int key) {
    for (size_t i = 0; i < kOperatorOrder.size(); ++i) {
        if (kOperatorOrder[i] == key) return static_cast<int>(i);
    }
    return -1;
}

bool CffDictCodec::IsOffsetOperator(int key) {
    for (const int k : kOffsetOperators) {
        if (k == key) return true;
    }
    return false;
}

// 12 is left out because it is the first byte of the two-byte operators, which occupy 1200 to
// 1455, one key for each value of the second byte.
bool CffDictCodec::IsValidOperator(int key) {
    return (key >= 0 && key <= 11) || (key >= 13 && key <= 21) || (key >= 1200 && key <= 1455);
}

// Tries the forms from one byte up to five, and each is the exact inverse of a branch in
// CffDict::Parse. The ranges must stay in step with that method.
void CffDictCodec::WriteInteger(BigEndianWriter& writer, int32_t v) {
    if (v >= -107 && v <= 107) {
        writer.WriteByte(static_cast<uint8_t>(v + 139));
    } else if (v >= 108 && v <= 1131) {
        // For 1131, v - 108 is 1023, which gives the bytes 3 + 247 = 250 and 255.
        writer.WriteByte(static_cast<uint8_t>((v - 108) / 256 + 247));
        writer.WriteByte(static_cast<uint8_t>((v - 108) % 256));
    } else if (v >= -1131 && v <= -108) {
        // Works on the magnitude, so that division and remainder stay non-negative: -1131 gives
        // 1023 and the bytes 254 and 255.
        writer.WriteByte(static_cast<uint8_t>((-v - 108) / 256 + 251));
        writer.WriteByte(static_cast<uint8_t>((-v - 108) % 256));
    } else if (v >= -32768 && v <= 32767) {
        writer.WriteByte(28);
        writer.WriteInt16(static_cast<int16_t>(v));
    } else {
        WriteInteger5(writer, v);
    }
}

void CffDictCodec::WriteInteger5(BigEndianWriter& writer, int32_t v) {
    writer.WriteByte(29);
    writer.WriteInt32(v);
}

// Takes the shortest scientific form apart into sign, digits and exponent, then lays the digits
// out as plain decimal or, for very large or small values, with an exponent.
std::string CffDictCodec::FormatReal(double x) {
    // Shortest digits that read back exactly, in the form d.ddde[+-]XX.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    const std::string sci(buf, res.ptr);
    const size_t e = sci.find('e');
    // Infinities and NaN have no digits to lay out and leave here as words; WriteReal throws on
    // their letters.
    if (!std::isfinite(x) || e == std::string::npos) return sci;  // letters: rejected by the caller
    std::string out;
    size_t i = 0;
    if (sci[0] == '-') {
        out.push_back('-');
        i = 1;
    }
    std::string digits;
    for (size_t k = i; k < e; ++k) {
        if (sci[k] != '.') digits.push_back(sci[k]);
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    // Zero has no significant digit to place, so it ends here; negative zero keeps its sign as
    // "-0".
    if (digits == "0") return out + "0";
    const int n = static_cast<int>(digits.size());
    // For 1234.5 the scientific form is 1.2345e+03, so the digits are 12345, n is 5 and s is 4:
    // the point goes after the fourth digit.
    const int s = std::stoi(sci.substr(e + 1)) + 1;  // x = 0.d1...dn x 10^s
    // 1e16 has s = 17 and is still written out in full, while 1e17 becomes "1E+17". On the small
    // side 0.0001 has s = -3 and stays decimal, while 0.00001 becomes "1E-05".
    if (s > std::max(n, 17) || s < -3) {
        out.push_back(digits[0]);
        if (n > 1) {
            out.push_back('.');
            out.append(digits, 1, std::string::npos);
        }
        const int exp = s - 1;
        out.push_back('E');
        out.push_back(exp < 0 ? '-' : '+');
        std::string expDigits = std::to_string(exp < 0 ? -exp : exp);
        if (expDigits.size() < 2) expDigits.insert(0, "0");
        out += expDigits;
    } else if (s <= 0) {
        // 0.001 has the digit 1 and s = -2, so two zeros go between the point and the digit.
        out += "0.";
        out.append(static_cast<size_t>(-s), '0');
        out += digits;
    } else if (s >= n) {
        out += digits;
        out.append(static_cast<size_t>(s - n), '0');
    } else {
        out.append(digits, 0, static_cast<size_t>(s));
        out.push_back('.');
        out.append(digits, static_cast<size_t>(s), std::string::npos);
    }
    return out;
}

// Turns the text of FormatReal into nibbles and packs them in pairs after the byte 30. "1E-05"
// becomes the nibbles 1 c 0 5 f f, that is the bytes 0x1c 0x05 0xff.
void CffDictCodec::WriteReal(BigEndianWriter& writer, double x) {
    const std::string text = FormatReal(x);
    std::vector<uint8_t> nibbles;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '-') {
            nibbles.push_back(0xe);
        } else if (c == '.') {
            nibbles.push_back(0xa);
        } else if (c >= '0' && c <= '9') {
            nibbles.push_back(static_cast<uint8_t>(c - '0'));
        } else if (c == 'E') {
            // "E-" is a single nibble, so the minus is consumed here; otherwise it would be
            // written again as 0xe. A plus has no nibble and is dropped.
            if (i + 1 < text.size() && text[i + 1] == '-') {
                nibbles.push_back(0xc);
                ++i;
            } else {
                nibbles.push_back(0xb);
                if (i + 1 < text.size() && text[i + 1] == '+') ++i;
            }
        } else {
            throw ArgumentException("CFF real operand \"" + text + "\" cannot be written.");
        }
    }
    nibbles.push_back(0xf);
    // One 0xf ends the number; a second one fills the last byte when the count is odd, so the loop
    // below can read nibbles[i + 1] without a check.
    if (nibbles.size() % 2 != 0) nibbles.push_back(0xf);
    writer.WriteByte(30);
    for (size_t i = 0; i < nibbles.size(); i += 2) {
        writer.WriteByte(static_cast<uint8_t>((nibbles[i] << 4) | nibbles[i + 1]));
    }
}

double CffDictCodec::ParseRealText(const std::string& text) {
    // Invariant decimal syntax: optional white space, sign, digits with one
    // point, exponent. The nibble texts never hold white space or '+' but a
    // leading sign and surrounding white space are accepted all the same.
    size_t b = 0;
    size_t e = text.size();
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (b < e && isSpace(text[b])) ++b;
    while (e > b && isSpace(text[e - 1])) --e;
    // std::from_chars does not accept a leading plus, so it is removed first. Without the second
    // test "+-5" would then be read as -5.
    if (b < e && text[b] == '+') {
        ++b;
        if (b < e && text[b] == '-') return 0.0;
    }
    if (b >= e) return 0.0;
    double value = 0.0;
    const char* first = text.data() + b;
    const char* last = text.data() + e;
    const auto res = std::from_chars(first, last, value, std::chars_format::general);
    // The whole text must be consumed: "1.2.3" and "5E" both leave characters over and give 0.
    if (res.ptr != last) return 0.0;
    if (res.ec == std::errc()) return value;
    if (res.ec != std::errc::result_out_of_range) return 0.0;
    // Out of range: decide between overflow (an infinity) and underflow (zero)
    // from the decimal exponent of the first significant digit.
    const bool negative = *first == '-';
    const char* p = negative ? first + 1 : first;
    // Counted from the first non-zero digit, so leading zeros do not inflate the size: 0012 counts
    // as two digits.
    int64_t intDigits = 0;
    int64_t leadingFractionZeros = 0;
    bool seenPoint = false;
    bool seenNonZero = false;
    for (; p < last && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            seenPoint = true;
        } else if (!seenNonZero) {
            if (*p != '0') {
                seenNonZero = true;
                if (!seenPoint) ++intDigits;
            } else if (seenPoint) {
                ++leadingFractionZeros;
            }
        } else if (!seenPoint) {
            ++intDigits;
        }
    }
    int64_t exponent = 0;
    if (p < last) {
        ++p;
        bool expNegative = false;
        if (p < last && (*p == '-' || *p == '+')) expNegative = *p++ == '-';
        // std::from_chars has accepted the text up to its end, so only digits remain here. The cap
        // at 2^40 keeps a very long exponent from overflowing.
        for (; p < last; ++p) exponent = std::min<int64_t>(exponent * 10 + (*p - '0'), int64_t{1} << 40);
        if (expNegative) exponent = -exponent;
    }
    // "12E400" gives 2 + 400 = 402 and so an infinity; "0.005E-400" gives -2 - 400 = -402 and so
    // zero. The sign is kept in both cases, so a negative underflow is -0.0.
    const int64_t magnitude = (intDigits > 0 ? intDigits : -leadingFractionZeros) + exponent;
    const double result = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -result : result;
}

}  // namespace zelkar::fonts
