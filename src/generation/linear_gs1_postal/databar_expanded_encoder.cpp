#include "generation/linear_gs1_postal/databar_expanded_encoder.hpp"

#include <algorithm>
#include <array>

#include "generation/core/encoder_text_helper.hpp"
#include "generation/core/generation_errors.hpp"
#include "symbology/gs1_ai_table.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::generation {

namespace {

[[noreturn]] void RejectElement(const std::string& why) {
    throw BarcodeException("The GS1 DataBar Expanded element string is not valid: " + why + ".");
}

int32_t DigitsValue(std::u16string_view s) {
    int32_t v = 0;
    for (char16_t c : s) v = v * 10 + (c - u'0');
    return v;
}

bool IsSixDigits(std::u16string_view s) { return s.size() == 6 && CharTests::IsAllDigits(s); }

bool IsDateAi(std::u16string_view ai) {
    return ai == u"11" || ai == u"12" || ai == u"13" || ai == u"15" || ai == u"16" || ai == u"17";
}

// Trade measures 31nn-36nn.
bool IsMeasureAi(std::u16string_view ai) {
    return ai.size() == 4 && ai[0] == u'3' && ai[1] >= u'1' && ai[1] <= u'6';
}

// The compressed date YY * 384 + (MM - 1) * 32 + DD, or -1 when it has none.
int32_t DateValue(std::u16string_view d) {
    if (!IsSixDigits(d)) return -1;
    const int32_t yy = DigitsValue(d.substr(0, 2));
    const int32_t mm = DigitsValue(d.substr(2, 2));
    const int32_t dd = DigitsValue(d.substr(4, 2));
    if (mm < 1 || mm > 12 || dd > 31) return -1;
    return yy * 384 + (mm - 1) * 32 + dd;
}

void AppendBits(std::u16string& bits, int32_t value, int32_t n) { bits += CharTests::ToBinaryDigits(value, n); }

// GTIN-13 check digit of 13 digits.
char16_t GtinCheck(std::u16string_view d13) {
    int32_t sum = 0;
    for (size_t i = 0; i < 13; ++i) sum += (d13[i] - u'0') * (i % 2 == 0 ? 3 : 1);
    return static_cast<char16_t>(u'0' + (10 - sum % 10) % 10);
}

// The twelve digits after the first as four 10-bit groups.
void AppendGtin40(std::u16string& bits, std::u16string_view gtin) {
    for (size_t i = 1; i < 13; i += 3) AppendBits(bits, DigitsValue(gtin.substr(i, 3)), 10);
}

bool IsAlnumSetChar(char16_t c) {
    return CharTests::IsDigit(c) || CharTests::IsLetterOfCase(c, true) || c == u'*' || c == u',' || c == u'-' ||
           c == u'.' || c == u'/';
}

bool IsNumericChar(char16_t c) { return CharTests::IsDigit(c) || c == RssExpandedEncoder::Fnc1; }

}  // namespace

bool RssExpandedEncoder::IsIsoOnlyChar(char16_t c) {
    if (CharTests::IsLetterOfCase(c, false)) return true;
    return std::u16string_view(u" \"!%&'()+:;<=>?_").find(c) != std::u16string_view::npos;
}

bool RssExpandedEncoder::IsEncodableChar(char16_t c) { return IsAlnumSetChar(c) || IsIsoOnlyChar(c); }

// ---- Parsing ------------------------------------------------------------------

void RssExpandedEncoder::ParseElements(const std::u16string& text) {
    Elements.clear();
    if (text.empty() || text[0] != u'(') RejectElement("it must begin with an AI in brackets");
    size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] != u'(') RejectElement("an AI in brackets is expected");
        const size_t close = text.find(u')', pos);
        if (close == std::u16string::npos) RejectElement("an AI bracket is not closed");
        std::u16string ai = text.substr(pos + 1, close - pos - 1);
        if (ai.empty() || ai.size() > 4 || !CharTests::IsAllDigits(ai)) RejectElement("an AI is not 2 to 4 digits");
        const Gs1Ai* def = Gs1AiTable::FindDefinition(ai);
        if (def == nullptr) RejectElement("the AI (" + Utf16ToUtf8(ai) + ") is unknown");
        const size_t next = text.find(u'(', close + 1);
        const size_t end = next == std::u16string::npos ? text.size() : next;
        std::u16string value = text.substr(close + 1, end - close - 1);
        const auto len = static_cast<int32_t>(value.size());
        if (ai == u"01") {
            if ((len != 13 && len != 14) || !CharTests::IsAllDigits(value)) {
                RejectElement("a GTIN must have 13 or 14 digits");
            }
            if (len == 14 && value[13] != GtinCheck(value)) RejectElement("the GTIN check digit is wrong");
        } else {
            if (len < def->MinLength || len > def->MaxLength) {
                RejectElement("the data of (" + Utf16ToUtf8(ai) + ") has the wrong length");
            }
            if ((IsDateAi(ai) || IsMeasureAi(ai)) && !IsSixDigits(value)) {
                RejectElement("dates and measures take six digits");
            }
        }
        for (char16_t c : value) {
            if (!IsEncodableChar(c)) RejectElement("a character cannot be encoded");
        }
        Elements.push_back({std::move(ai), std::move(value)});
        pos = end;
    }
}

std::u16string RssExpandedEncoder::GeneralText(size_t first) const {
    std::u16string s;
    for (size_t i = first; i < Elements.size(); ++i) {
        const auto& e = Elements[i];
        s += e.Ai;
        s += e.Value;
        if (e.Ai == u"01" && e.Value.size() == 13) s += GtinCheck(e.Value);
        const Gs1Ai* def = Gs1AiTable::FindDefinition(e.Ai);
        const bool variable = e.Ai == u"01" ? false : (def == nullptr || def->EndsWithSeparator());
        if (variable && i + 1 < Elements.size()) s += Fnc1;
    }
    return s;
}

// ---- Methods ----------------------------------------------------------------------

std::u16string RssExpandedEncoder::ChooseMethod() const {
    const size_t n = Elements.size();
    if (n == 0 || Elements[0].Ai != u"01") return u"00";
    const auto& gtin = Elements[0].Value;
    if (n >= 2 && gtin[0] == u'9') {
        const auto& ai = Elements[1].Ai;
        const auto& v = Elements[1].Value;
        if (n == 2 && ai == u"3103" && DigitsValue(v) <= 32767) return u"0100";
        if (n == 2 && ((ai == u"3202" && DigitsValue(v) <= 9999) || (ai == u"3203" && DigitsValue(v) <= 22767))) {
            return u"0101";
        }
        const bool weight = ai.size() == 4 && (ai.starts_with(u"310") || ai.starts_with(u"320")) && v[0] == u'0';
        if (weight) {
            const bool lb = ai.starts_with(u"320");
            // Without a date the (11) variant carries the empty date 38400.
            if (n == 2) return lb ? u"0111001" : u"0111000";
            const auto& dateAi = Elements[2].Ai;
            if (n == 3 && DateValue(Elements[2].Value) >= 0) {
                int32_t code = -1;
                if (dateAi == u"11") code = 0;
                if (dateAi == u"13") code = 2;
                if (dateAi == u"15") code = 4;
                if (dateAi == u"17") code = 6;
                if (code >= 0) return u"0111" + CharTests::ToBinaryDigits(code + (lb ? 1 : 0), 3);
            }
        }
        if (Gs1AiTable::PriceDecimalDigit(ai) >= 0) {
            if (ai.starts_with(u"392")) return u"01100";
            if (v.size() >= 4 && CharTests::IsAllDigits(std::u16string_view(v).substr(0, 3))) return u"01101";
        }
    }
    return u"1";
}

// ---- General-purpose field --------------------------------------------------

RssExpandedEncoder::FieldMode RssExpandedEncoder::EncodeGeneralField(std::u16string_view s, std::u16string& bits) {
    FieldMode mode = FieldMode::Numeric;
    size_t i = 0;
    const auto fnc1Value = [](char16_t c) { return c == Fnc1 ? 10 : c - u'0'; };
    while (i < s.size()) {
        const char16_t c = s[i];
        const size_t left = s.size() - i;
        switch (mode) {
            case FieldMode::Numeric: {
                if (left >= 2 && IsNumericChar(c) && IsNumericChar(s[i + 1]) && !(c == Fnc1 && s[i + 1] == Fnc1)) {
                    AppendBits(bits, 11 * fnc1Value(c) + fnc1Value(s[i + 1]) + 8, 7);
                    i += 2;
                } else if (left == 1 && CharTests::IsDigit(c)) {
                    // A final lone digit: four bits when the symbol ends within 4 to 6 bits.
                    const size_t p = bits.size();
                    const size_t r = p < 36 ? 36 - p : 12 - p % 12;
                    if (r >= 4 && r <= 6) {
                        AppendBits(bits, c - u'0' + 1, 4);
                    } else {
                        AppendBits(bits, 11 * (c - u'0') + 10 + 8, 7);
                    }
                    ++i;
                } else {
                    bits += u"0000";
                    mode = FieldMode::Alphanumeric;
                }
                break;
            }
            case FieldMode::Alphanumeric: {
                if (c == Fnc1) {
                    bits += u"01111";
                    mode = FieldMode::Numeric;
                    ++i;
                    break;
                }
                const auto allDigits = [&](size_t from, size_t count) {
                    for (size_t k = from; k < from + count; ++k) {
                        if (!IsNumericChar(s[k])) return false;
                    }
                    return true;
                };
                if ((left >= 6 && allDigits(i, 6)) || (left >= 4 && allDigits(i, left))) {
                    bits += u"000";
                    mode = FieldMode::Numeric;
                } else if (CharTests::IsDigit(c)) {
                    AppendBits(bits, c - u'0' + 5, 5);
                    ++i;
                } else if (CharTests::IsLetterOfCase(c, true)) {
                    AppendBits(bits, c - 33, 6);
                    ++i;
                } else if (c == u'*' || c == u',' || c == u'-' || c == u'.' || c == u'/') {
                    const int32_t code = c == u'*' ? 58 : c == u',' ? 59 : c == u'-' ? 60 : c == u'.' ? 61 : 62;
                    AppendBits(bits, code, 6);
                    ++i;
                } else {
                    bits += u"00100";
                    mode = FieldMode::Iso646;
                }
                break;
            }
            case FieldMode::Iso646: {
                if (c == Fnc1) {
                    bits += u"01111";
                    mode = FieldMode::Numeric;
                    ++i;
                    break;
                }
                const size_t k = std::min<size_t>(10, left);
                bool isoAhead = false;
                for (size_t m = i; m < i + k; ++m) isoAhead = isoAhead || IsIsoOnlyChar(s[m]);
                bool fourDigits = k >= 4;
                for (size_t m = i; fourDigits && m < i + 4; ++m) fourDigits = IsNumericChar(s[m]);
                bool fiveDigits = k >= 5;
                for (size_t m = i; fiveDigits && m < i + 5; ++m) fiveDigits = IsNumericChar(s[m]);
                if (fourDigits && !isoAhead) {
                    bits += u"000";
                    mode = FieldMode::Numeric;
                } else if (k >= 5 && !fiveDigits && !isoAhead) {
                    bits += u"00100";
                    mode = FieldMode::Alphanumeric;
                } else if (CharTests::IsDigit(c)) {
                    AppendBits(bits, c - u'0' + 5, 5);
                    ++i;
                } else if (CharTests::IsLetterOfCase(c, true)) {
                    AppendBits(bits, c - 1, 7);
                    ++i;
                } else if (CharTests::IsLetterOfCase(c, false)) {
                    AppendBits(bits, c - 7, 7);
                    ++i;
                } else {
                    static constexpr std::u16string_view kPunct = u"!\"%&'()*+,-./:;<=>?_ ";
                    const size_t at = kPunct.find(c);
                    if (at == std::u16string_view::npos) RejectElement("a character cannot be encoded");
                    AppendBits(bits, 232 + static_cast<int32_t>(at), 8);
                    ++i;
                }
                break;
            }
        }
    }
    return mode;
}

void RssExpandedEncoder::PadBits(std::u16string& bits, FieldMode endMode) {
    const size_t length = bits.size();
    const size_t target = length < 36 ? 36 : (length + 11) / 12 * 12;
    size_t missing = target - length;
    if (missing == 0) return;
    if (endMode == FieldMode::Numeric) {
        const size_t zeros = std::min<size_t>(missing, 4);
        bits.append(zeros, u'0');
        missing -= zeros;
    }
    static constexpr std::u16string_view kPad = u"00100";
    for (size_t k = 0; k < missing; ++k) bits += kPad[k % kPad.size()];
}

std::u16string RssExpandedEncoder::BuildBitStream(const std::u16string& text) {
    ParseElements(text);
    const std::u16string method = ChooseMethod();
    std::u16string bits = u"0";  // linkage: no composite component
    bits += method;
    const bool variableLength = method == u"1" || method == u"00" || method == u"01100" || method == u"01101";
    const size_t vlAt = bits.size();
    if (variableLength) bits += u"00";

    std::optional<FieldMode> gpEnd;
    const auto& gtin = Elements.empty() ? std::u16string() : Elements[0].Value;
    if (method == u"00") {
        gpEnd = EncodeGeneralField(GeneralText(0), bits);
    } else if (method == u"1") {
        AppendBits(bits, gtin[0] - u'0', 4);
        AppendGtin40(bits, gtin);
        if (Elements.size() > 1) gpEnd = EncodeGeneralField(GeneralText(1), bits);
    } else if (method == u"0100") {
        AppendGtin40(bits, gtin);
        AppendBits(bits, DigitsValue(Elements[1].Value), 15);
    } else if (method == u"0101") {
        AppendGtin40(bits, gtin);
        const int32_t w = DigitsValue(Elements[1].Value);
        AppendBits(bits, Elements[1].Ai == u"3202" ? w : w + 10000, 15);
    } else if (method == u"01100" || method == u"01101") {
        AppendGtin40(bits, gtin);
        const auto& e = Elements[1];
        AppendBits(bits, Gs1AiTable::PriceDecimalDigit(e.Ai), 2);
        std::u16string_view price = e.Value;
        if (method == u"01101") {
            AppendBits(bits, DigitsValue(price.substr(0, 3)), 10);
            price = price.substr(3);
        }
        std::u16string gp(price);
        if (Elements.size() > 2) gp += Fnc1;
        gp += GeneralText(2);
        gpEnd = EncodeGeneralField(gp, bits);
    } else {  // 0111xxx
        AppendGtin40(bits, gtin);
        const auto& e = Elements[1];
        AppendBits(bits, (e.Ai[3] - u'0') * 100000 + DigitsValue(std::u16string_view(e.Value).substr(1)), 20);
        AppendBits(bits, Elements.size() > 2 ? DateValue(Elements[2].Value) : 38400, 16);
    }
    if (gpEnd) PadBits(bits, *gpEnd);
    if (bits.size() % 12 != 0 || bits.size() < 36) {
        throw BarcodeException("The GS1 DataBar Expanded bit stream does not fill whole symbol characters.");
    }
    if (variableLength) {
        const size_t n = bits.size() / 12 + 1;
        bits[vlAt] = n % 2 == 1 ? u'1' : u'0';
        bits[vlAt + 1] = n > 14 ? u'1' : u'0';
    }
    return bits;
}

// ---- Symbol construction ----------------------------------------------------------

std::span<const DataBarGroup> RssExpandedEncoder::GroupTable() { return symbology::kDataBarExpandedGroups; }

std::optional<WidthList> RssExpandedEncoder::CharacterWidths(int32_t value) {
    for (const auto& g : GroupTable()) {
        if (!g.Holds(value)) continue;
        const int32_t d = value - g.Base;
        const WidthList odd =
            DataBarWidthGenerator::ElementWidths(d / g.EvenCount, g.OddModules, 4, g.WidestOdd, false);
        const WidthList even =
            DataBarWidthGenerator::ElementWidths(d % g.EvenCount, g.EvenModules, 4, g.WidestEven, true);
        WidthList out;
        for (size_t i = 0; i < 4; ++i) {
            out.push_back(odd[i]);
            out.push_back(even[i]);
        }
        return out;
    }
    return std::nullopt;
}

std::optional<WidthList> RssExpandedEncoder::FinderPattern(int32_t finder) {
    if (finder < 1 || finder > 12) return std::nullopt;
    const auto& f = symbology::kDataBarExpandedFinders[static_cast<size_t>(finder - 1)];
    return WidthList(f.begin(), f.end());
}

std::span<const int8_t> RssExpandedEncoder::FinderSequence(int32_t n) {
    const symbology::DataBarFinderSequence* s = symbology::DataBarExpandedSequence(n);
    return s ? s->View() : std::span<const int8_t>();
}

int32_t RssExpandedEncoder::Weight(int32_t k, int32_t j, int32_t n) {
    static const std::array<int32_t, 24 * 8> weights = [] {
        std::array<int32_t, 24 * 8> w{};
        for (size_t i = 8; i < w.size(); ++i) w[i] = symbology::DataBarWeight(static_cast<int32_t>(i - 8), 211);
        return w;
    }();
    const auto sequence = FinderSequence(n);
    if (k < 0 || j < 0 || j > 7 || static_cast<size_t>(k / 2) >= sequence.size()) return -1;
    const int32_t finder = sequence[static_cast<size_t>(k / 2)];
    const int32_t entry = 2 * (finder - 1) + (k % 2);
    return weights[static_cast<size_t>(entry * 8 + j)];
}

WidthList RssExpandedEncoder::CheckCharacter(const std::vector<WidthList>& data) {
    const auto n = static_cast<int32_t>(data.size()) + 1;
    int32_t sum = 0;
    for (size_t k = 0; k < data.size(); ++k) {
        for (size_t j = 0; j < data[k].size(); ++j) {
            const int32_t w = Weight(static_cast<int32_t>(k) + 1, static_cast<int32_t>(j), n);
            if (w < 0) {
                throw BarcodeException("No checksum weight for this element of " +
                                       SymbologyTypeName(SymbologyType::DatabarExpanded) + ".");
            }
            sum += w * data[k][j];
        }
    }
    const auto widths = CharacterWidths(211 * (n - 4) + sum % 211);
    if (!widths) throw BarcodeException("The GS1 DataBar Expanded check character lies outside every group.");
    return *widths;
}

std::u16string RssExpandedEncoder::BuildPattern(const std::vector<WidthList>& lists) {
    std::u16string pattern(Guard);
    AppendWidths(pattern, lists);
    size_t elements = 0;
    for (const auto& l : lists) elements += l.size();
    // An odd element count ends on a space: the guard's bar follows it and
    // its own final space falls on the quiet zone.
    if (elements % 2 == 1) {
        pattern.pop_back();
    }
    pattern += Guard;
    return pattern;
}

std::u16string RssExpandedEncoder::Encode(const std::u16string& text) {
    const std::u16string bits = BuildBitStream(text);
    std::vector<WidthList> data;
    for (size_t at = 0; at + 12 <= bits.size(); at += 12) {
        int32_t v = 0;
        for (size_t b = at; b < at + 12; ++b) v = v * 2 + (bits[b] == u'1' ? 1 : 0);
        data.push_back(*CharacterWidths(v));
    }
    const auto n = static_cast<int32_t>(data.size()) + 1;
    const auto sequence = FinderSequence(n);
    if (sequence.empty()) throw BarcodeException("The data does not fit a GS1 DataBar Expanded symbol.");
    const WidthList check = CheckCharacter(data);
    for (size_t k = 0; k < data.size(); k += 2) std::reverse(data[k].begin(), data[k].end());

    std::vector<WidthList> lists = {check};
    size_t next = 0;
    for (int32_t finder : sequence) {
        const auto pattern = FinderPattern(finder);
        if (!pattern) throw BarcodeException("A GS1 DataBar Expanded finder number is out of range.");
        lists.push_back(*pattern);
        for (int m = 0; m < 2 && next < data.size(); ++m) lists.push_back(data[next++]);
    }
    return BuildPattern(lists);
}

}  // namespace zelkar::generation
