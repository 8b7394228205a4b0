/*
 * Turns bracketed GS1 text into a Code 128 module pattern that opens with Start C and FNC1. Encode
 * keeps the typed text for display, PrepareText strips the brackets and places FNC1 markers, and
 * WriteSymbol passes the result through SymbolValues to the shared Code 128 pattern writer.
 * SymbolValues has two paths: one for text of digits and markers, which stays in set C as far as
 * it can, and one for mixed text, which switches between sets A, B and C.
 */
#include "generation/linear_gs1_postal/ean128_encoder.hpp"

#include "generation/linear_gs1_postal/code128_encoder.hpp"
#include "symbology/gs1_ai_table.hpp"

namespace zelkar::generation {

namespace {

constexpr char16_t kFnc1 = Code128Encoder::kFnc1;
constexpr bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

int32_t Ean128Encoder::ValueInSetA(char16_t c) {
    if (c <= 31) return c + 64;
    if (c <= 95) return c - 32;
    return c;
}

bool Ean128Encoder::IsAllDigits(std::u16string_view text) {
    for (char16_t c : text) {
        if (!IsDigit(c)) return false;
    }
    return true;
}

bool Ean128Encoder::IsDigitsAndMarkers(std::u16string_view text) {
    for (char16_t c : text) {
        if (!IsDigit(c) && c != kFnc1) return false;
    }
    return true;
}

// Whether a separator is needed depends on the element just finished, but it is written only when
// the next bracket opens, so none trails the text. For "(01)12345678901231(10)AB(21)7" no marker
// precedes 10, as 01 has a predefined length, while one stands between "10AB" and "217".
std::u16string Ean128Encoder::PrepareText(std::u16string_view text) {
    std::u16string out;
    bool separatorDue = true;  // data before the first AI: its length is unknown
    size_t i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        if (c == kCloseBracket) {
            ++i;
            continue;
        }
        if (c != kOpenBracket) {
            out.push_back(c);
            ++i;
            continue;
        }
        size_t close = text.find(kCloseBracket, i + 1);
        // An AI without a closing bracket runs to the end of the text.
        if (close == std::u16string_view::npos) close = text.size();
        const std::u16string_view ai = text.substr(i + 1, close - i - 1);
        if (!out.empty() && separatorDue) out.push_back(kFnc1);
        out.append(ai);
        const Gs1Ai* definition = Gs1AiTable::FindDefinition(ai);
        separatorDue = definition == nullptr || definition->EndsWithSeparator();
        // Continues at the closing bracket itself, which the test at the top of the loop then
        // skips.
        i = close;
    }
    return out;
}

std::u16string Ean128Encoder::Encode(const std::u16string& text) {
    DisplayText = text;
    return WriteSymbol(PrepareText(text));
}

std::u16string Ean128Encoder::WriteSymbol(std::u16string_view prepared) {
    return Code128Encoder::ValuesToPattern(SymbolValues(prepared));
}

std::vector<int32_t> Ean128Encoder::SymbolValues(std::u16string_view t) {
    enum Set { kA, kB, kC };
    std::vector<int32_t> v = {Code128Encoder::kStartC, Code128Encoder::kFnc1Value};
    const size_t n = t.size();
    size_t i = 0;
    // Set C holds digits in pairs, so a digit left alone before a marker or at the end needs set
    // A.
    if (IsDigitsAndMarkers(t)) {
        while (i < n) {
            if (t[i] == kFnc1) {
                v.push_back(Code128Encoder::kFnc1Value);
                ++i;
            } else if (i + 1 == n) {
                // The last digit needs no return to set C, as only the check value and stop
                // follow.
                v.push_back(Code128Encoder::kCodeA);
                v.push_back(t[i] - 32);
                ++i;
            } else if (t[i + 1] == kFnc1) {
                // For "123", a marker and "45", the values after the start are 12, code A, 19 (the
                // digit 3), code C, FNC1 and 45.
                v.insert(v.end(), {Code128Encoder::kCodeA, t[i] - 32, Code128Encoder::kCodeC,
                                   Code128Encoder::kFnc1Value});
                i += 2;
            } else {
                v.push_back((t[i] - u'0') * 10 + (t[i + 1] - u'0'));
                i += 2;
            }
        }
    } else {
        Set set = kC;
        while (i < n) {
            // From set A or B, set C is entered only for four digits with a further character
            // after them. Once in set C, a single pair is enough to stay there.
            const bool four = i + 4 < n && IsDigit(t[i]) && IsDigit(t[i + 1]) && IsDigit(t[i + 2]) && IsDigit(t[i + 3]);
            const bool two = set == kC && i + 1 < n && IsDigit(t[i]) && IsDigit(t[i + 1]);
            if (four || two) {
                if (set != kC) {
                    v.push_back(Code128Encoder::kCodeC);
                    set = kC;
                }
                v.push_back((t[i] - u'0') * 10 + (t[i + 1] - u'0'));
                i += 2;
                continue;
            }
            const char16_t b = t[i];
            // Control characters force set A. Characters 33 to 95 exist in both A and B, so they
            // stay in A when it is already active and save a switch.
            if (b <= 31 || (set == kA && b >= 33 && b <= 95)) {
                if (set != kA) {
                    v.push_back(Code128Encoder::kCodeA);
                    set = kA;
                }
                v.push_back(ValueInSetA(b));
            } else if (b >= 32 && b <= 127) {
                if (set != kB) {
                    v.push_back(Code128Encoder::kCodeB);
                    set = kB;
                }
                v.push_back(b - 32);
            } else if (b == kFnc1) {
                v.push_back(Code128Encoder::kFnc1Value);
            }
            // Characters from 128 upward have no set here and are left out.
            ++i;
        }
    }
    if (Engine.UseChecksum == 1 || Engine.UseChecksum == 2) {
        const int32_t check = Code128Encoder::CheckValue(v);
        // CheckText receives the check value itself as one code unit, not a printable digit.
        CheckText = std::u16string(1, static_cast<char16_t>(check));
        v.push_back(check);
    }
    v.push_back(Code128Encoder::kStop);
    return v;
}

}  // namespace zelkar::generation
