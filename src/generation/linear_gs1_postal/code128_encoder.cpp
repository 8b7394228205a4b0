/*
 * Turns text into a string of dark and light modules for Code 128 and classes derived from it.
 * Encode passes text that is not blank to SymbolValues, which picks a start code set, lets one
 * step function per code set work through the text, then adds the check value and the stop;
 * ValuesToPattern maps these numbers to modules. The steps share one State: a step may append
 * values, advance the position or change the set, and one that just changes the set leaves its
 * character for the next round. CheckText and DisplayText are filled on the way.
 */
#include "generation/linear_gs1_postal/code128_encoder.hpp"

#include <typeinfo>

#include "generation/core/encoder_text_helper.hpp"
#include "symbology/code128_widths.hpp"
#include "util/errors.hpp"

namespace zelkar::generation {

namespace {

// Flags whose check character cannot be left out.
bool IsCheckMandatory(SymbologyType flag) {
    switch (flag) {
        case SymbologyType::Code128:
        case SymbologyType::GS1Code128:
        case SymbologyType::EAN14:
        case SymbologyType::SCC14:
        case SymbologyType::SSCC18:
        case SymbologyType::AustralianPosteParcel:
        case SymbologyType::SwissPostParcel:
            return true;
        default:
            return false;
    }
}

constexpr bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

const std::array<std::u16string, 107>& Code128Encoder::Patterns() {
    static const std::array<std::u16string, 107> table = [] {
        std::array<std::u16string, 107> t;
        for (size_t v = 0; v < symbology::kCode128Widths.size(); ++v) {
            // Widths alternate from a leading bar, so 2, 1, 2 becomes 11011.
            bool bar = true;
            // The stop without its final bar, which ValuesToPattern adds.
            const bool stop = v == static_cast<size_t>(kStop);
            for (const char* w = symbology::kCode128Widths[v]; *w && !(stop && w[1] == '\0'); ++w) {
                t[v].append(static_cast<size_t>(*w - '0'), bar ? u'1' : u'0');
                bar = !bar;
            }
        }
        return t;
    }();
    return table;
}

int32_t Code128Encoder::CheckValue(const std::vector<int32_t>& values) {
    int64_t sum = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        // The start and the first data value both weigh 1, the next one 2 and so on: 104, 33, 34
        // gives 104 + 33 + 68 = 205, and 205 mod 103 is 102.
        sum += static_cast<int64_t>(values[i]) * static_cast<int64_t>(i == 0 ? 1 : i);
    }
    return static_cast<int32_t>(sum % 103);
}

std::u16string Code128Encoder::Encode(const std::u16string& text) {
    if (EncoderTextHelper::IsBlank(text)) return text;
    // An object of a derived class skips this block, so what it has put in DisplayText stays.
    if (typeid(*this) == typeid(Code128Encoder)) {
        DisplayText = text;
        if (text[0] == kFnc1) DisplayText = std::u16string(kFnc1Label) + text.substr(1);
    }
    return BuildPattern(text);
}

std::u16string Code128Encoder::BuildPattern(std::u16string_view text) { return ValuesToPattern(SymbolValues(text)); }

void Code128Encoder::ChooseStart(State& s) const {
    const std::u16string& text = s.rest;
    auto start = [&s](CodeSet set, int32_t value) {
        s.set = set;
        s.values.push_back(value);
    };
    // A leading FNC1 takes precedence over a set forced by the mode below.
    if (!text.empty() && text[0] == kFnc1) return start(kSetC, kStartC);
    switch (Engine.Code128SetMode) {
        case 0: return start(kSetA, kStartA);
        case 1: return start(kSetB, kStartB);
        case 2: return start(kSetC, kStartC);
        default: break;
    }
    std::u16string r;
    for (char16_t c : text) {
        if (c != kFnc1) r.push_back(c);
    }
    // FNC1 is left out when the leading digits are counted. Set C is chosen for exactly two digits
    // or for four and more: 12 and 1234 start in C, 123 and 12A in B.
    const bool twoDigits = r.size() == 2 && IsDigit(r[0]) && IsDigit(r[1]);
    const bool fourDigits = r.size() >= 4 && IsDigit(r[0]) && IsDigit(r[1]) && IsDigit(r[2]) && IsDigit(r[3]);
    if (twoDigits || fourDigits) return start(kSetC, kStartC);
    if (!r.empty() && r[0] <= 31) return start(kSetA, kStartA);
    start(kSetB, kStartB);
}

void Code128Encoder::StepSetC(State& s) {
    const char16_t first = s.rest[s.pos];
    if (s.Left() >= 2 && IsDigit(first) && IsDigit(s.rest[s.pos + 1])) {
        // Two digits share one symbol: 4 and 2 give the value 42.
        s.values.push_back((first - u'0') * 10 + (s.rest[s.pos + 1] - u'0'));
        s.pos += 2;
        return;
    }
    if (s.Left() >= 2 && IsDigit(first)) {
        // A digit followed by a non-digit: leave set C for the next character.
        if (s.rest[s.pos + 1] <= 31) {
            s.values.push_back(kCodeA);
            s.set = kSetA;
        } else {
            s.values.push_back(kCodeB);
            s.set = kSetB;
        }
        return;
    }
    if (first == kFnc1) {
        s.values.push_back(kFnc1Value);
        ++s.pos;
        if (s.Done()) return;
    }
    const char16_t next = s.rest[s.pos];
    if (!IsDigit(next) && next <= 31) {
        s.values.push_back(kCodeA);
        s.set = kSetA;
    } else {
        s.values.push_back(kCodeB);
        s.set = kSetB;
    }
}

void Code128Encoder::TrySwitchToSetC(State& s) {
    size_t digits = 0;
    while (s.pos + digits < s.rest.size() && IsDigit(s.rest[s.pos + digits])) ++digits;
    // Shorter runs do not repay the extra CODE C symbol. An odd run leaves its last digit to
    // StepSetC, which switches back: 12345 at the end of the text gives 99, 12, 34, 100, 21.
    if (digits >= 4) {
        s.values.push_back(kCodeC);
        s.set = kSetC;
    }
}

void Code128Encoder::StepSetB(State& s) {
    const char16_t c = s.rest[s.pos];
    if (c == kFnc1) {
        s.values.push_back(kFnc1Value);
        ++s.pos;
    } else if (c <= 31) {
        s.values.push_back(kCodeA);
        s.set = kSetA;
    } else if (c >= 128) {
        // FNC4 extends the next data character by 128.
        const char16_t low = static_cast<char16_t>(c - 128);
        // U+00E9 has the low part 105 and gives 100, 73. U+0085 has the low part 5 and gives 100,
        // 101, 69, the last two in the following rounds.
        s.values.push_back(kFnc4B);
        if (low >= 32) {
            // Written at once, so that no code set change separates it from its FNC4.
            s.values.push_back(low - 32);
            ++s.pos;
        } else {
            s.rest[s.pos] = low;  // a control character: CODE A next, then the value
        }
    } else {
        s.values.push_back(c - 32);
        ++s.pos;
    }
}

void Code128Encoder::StepSetA(State& s) {
    const char16_t c = s.rest[s.pos];
    if (c == kFnc1) {
        s.values.push_back(kFnc1Value);
        ++s.pos;
    } else if (c >= 96 && c <= 127) {
        s.values.push_back(kCodeB);
        s.set = kSetB;
    } else if (c >= 128) {
        // Set A reaches codes 0 to 95, so U+00C1 is written here as 101, 33. A higher low part
        // moves to set B without an FNC4, because StepSetB writes its own.
        const char16_t low = static_cast<char16_t>(c - 128);
        if (low <= 95) {
            s.values.push_back(kFnc4A);
            s.values.push_back(low <= 31 ? low + 64 : low - 32);
            ++s.pos;
        } else {
            s.values.push_back(kCodeB);
            s.set = kSetB;
        }
    } else {
        // Control characters follow the printable ones in set A: tab (9) is 73, the letter A (65)
        // is 33.
        s.values.push_back(c <= 31 ? c + 64 : c - 32);
        ++s.pos;
    }
}

std::vector<int32_t> Code128Encoder::SymbolValues(std::u16string_view text) {
    // The limit of 255 keeps c - 128 in the steps within 0 to 127, the range their value formulas
    // need.
    for (char16_t c : text) {
        if (c > 255 && c != kFnc1) {
            throw BarcodeException("Code 128 cannot encode characters above U+00FF.");
        }
    }
    State s;
    s.rest.assign(text);
    ChooseStart(s);
    while (!s.Done()) {
        if (s.set == kSetC) {
            StepSetC(s);
            continue;
        }
        // Tested before each step in set A or B. After a switch neither branch below runs, and the
        // next round goes to StepSetC.
        TrySwitchToSetC(s);
        if (s.set == kSetB) {
            StepSetB(s);
        } else if (s.set == kSetA) {
            StepSetA(s);
        }
    }
    if (Engine.UseChecksum == 4 && IsCheckMandatory(Symbology)) {
        throw BarcodeException("The check character of " + SymbologyTypeName(Symbology) +
                               " is mandatory; check mode 4 is not allowed.");
    }
    // The check value covers everything from the start value on, so it is computed before the stop
    // is added. CheckText holds it as one code unit of that number, not as decimal digits. In
    // other modes no check symbol is written and CheckText stays as it was.
    if (Engine.UseChecksum == 1 || Engine.UseChecksum == 2) {
        const int32_t check = CheckValue(s.values);
        CheckText = std::u16string(1, static_cast<char16_t>(check));
        s.values.push_back(check);
    }
    s.values.push_back(kStop);
    return s.values;
}

std::u16string Code128Encoder::ValuesToPattern(const std::vector<int32_t>& values) {
    const auto& patterns = Patterns();
    std::u16string out;
    // Eleven modules per value and two for the termination bar: start, one data value, check and
    // stop give 46.
    out.reserve(values.size() * 11 + 2);
    for (int32_t v : values) {
        if (v < 0 || v > kStop) throw BarcodeException("A Code 128 symbol value has no pattern.");
        out += patterns[static_cast<size_t>(v)];
    }
    out += u"11";
    return out;
}

}  // namespace zelkar::generation
