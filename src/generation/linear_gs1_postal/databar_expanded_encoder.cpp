// The DataBar Expanded encoder: element strings, the compaction method and
// the bit stream.
#include "generation/linear_gs1_postal/databar_expanded_encoder.hpp"

#include <algorithm>
#include <array>

#include "generation/core/encoder_text_helper.hpp"
#include "generation/core/generation_errors.hpp"
#include "symbology/gs1_ai_table.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

#include "generation/linear_gs1_postal/databar_expanded_internal.hpp"

namespace zelkar::generation {

namespace detail {

// Turns a bracketed element string into the '0'/'1' stream that fills the 12-bit symbol
// characters. BuildBitStream drives the work: ParseElements fills Elements or throws, ChooseMethod
// picks an encodation method from them, and the branch for that method writes the compressed
// fields. Data without a compressed field goes through GeneralText to EncodeGeneralField, after
// which PadBits fills up the last character. Elements is the shared state, so ChooseMethod and
// GeneralText answer for the string parsed last. The compressed branches rely on checks made
// earlier, such as six-digit measures, and do not repeat them.
[[noreturn]] void RejectElement(const std::string& why) {
    throw BarcodeException("The GS1 DataBar Expanded element string is not valid: " + why + ".");
}

void AppendBits(std::u16string& bits, int32_t value, int32_t n) { bits += CharTests::ToBinaryDigits(value, n); }

}  // namespace detail

using detail::AppendBits;
using detail::RejectElement;

namespace {

// Expects digits only and few enough for 32 bits; the callers here pass at most six.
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
    // 250131 gives 25 * 384 + 0 * 32 + 31 = 9631. Day 00 is accepted, and the largest result,
    // 38399 for 991231, stays below the 38400 that stands for no date.
    if (!IsSixDigits(d)) return -1;
    const int32_t yy = DigitsValue(d.substr(0, 2));
    const int32_t mm = DigitsValue(d.substr(2, 2));
    const int32_t dd = DigitsValue(d.substr(4, 2));
    if (mm < 1 || mm > 12 || dd > 31) return -1;
    return yy * 384 + (mm - 1) * 32 + dd;
}

// GTIN-13 check digit of 13 digits.
char16_t GtinCheck(std::u16string_view d13) {
    // Reads the first 13 digits only, so a full GTIN-14 can be passed too. For 9001234567890 the
    // sum is 29 * 3 + 25 = 112 and the check digit 8; the outer % 10 turns a 10 into 0.
    int32_t sum = 0;
    for (size_t i = 0; i < 13; ++i) sum += (d13[i] - u'0') * (i % 2 == 0 ? 3 : 1);
    return static_cast<char16_t>(u'0' + (10 - sum % 10) % 10);
}

// The twelve digits after the first as four 10-bit groups.
void AppendGtin40(std::u16string& bits, std::u16string_view gtin) {
    // Three digits reach 999 at most, which fits 10 bits. The check digit at index 13 is left out,
    // and the first digit is either sent separately (method 1) or implied to be 9.
    for (size_t i = 1; i < 13; i += 3) AppendBits(bits, DigitsValue(gtin.substr(i, 3)), 10);
}

bool IsAlnumSetChar(char16_t c) {
    return CharTests::IsDigit(c) || CharTests::IsLetterOfCase(c, true) || c == u'*' || c == u',' || c == u'-' ||
           c == u'.' || c == u'/';
}

}  // namespace

bool RssExpandedEncoder::IsIsoOnlyChar(char16_t c) {
    if (CharTests::IsLetterOfCase(c, false)) return true;
    // Characters that force the general field into ISO 646 mode. The marks * , - . / are absent
    // because the alphanumeric mode has codes for them as well.
    return std::u16string_view(u" \"!%&'()+:;<=>?_").find(c) != std::u16string_view::npos;
}

bool RssExpandedEncoder::IsEncodableChar(char16_t c) { return IsAlnumSetChar(c) || IsIsoOnlyChar(c); }

// ---- Parsing ------------------------------------------------------------------

void RssExpandedEncoder::ParseElements(const std::u16string& text) {
    // Drops the elements of an earlier call. When an element is rejected, those parsed before it
    // stay in the list.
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
        // A value runs up to the next opening bracket, so it cannot contain one itself.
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
            // Fnc1 is in neither character set, so a value cannot bring in a separator of its own.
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
        // A 13-digit GTIN gets its check digit here, so the general text holds 14 digits and needs
        // no separator after them.
        if (e.Ai == u"01" && e.Value.size() == 13) s += GtinCheck(e.Value);
        const Gs1Ai* def = Gs1AiTable::FindDefinition(e.Ai);
        const bool variable = e.Ai == u"01" ? false : (def == nullptr || def->EndsWithSeparator());
        // The last element gets no FNC1, since the end of the data already ends it.
        if (variable && i + 1 < Elements.size()) s += Fnc1;
    }
    return s;
}

// ---- Methods ----------------------------------------------------------------------

std::u16string RssExpandedEncoder::ChooseMethod() const {
    const size_t n = Elements.size();
    // The other methods all begin with a compressed GTIN, so any other first element leaves only
    // the general field.
    if (n == 0 || Elements[0].Ai != u"01") return u"00";
    const auto& gtin = Elements[0].Value;
    // The methods starting with 01 do not send the first GTIN digit, so they are open only to a
    // GTIN starting with 9.
    if (n >= 2 && gtin[0] == u'9') {
        const auto& ai = Elements[1].Ai;
        const auto& v = Elements[1].Value;
        if (n == 2 && ai == u"3103" && DigitsValue(v) <= 32767) return u"0100";
        // Both AIs share one 15-bit field: 3202 takes 0 to 9999 and 3203 is shifted up by 10000,
        // hence its limit of 32767 - 10000 = 22767.
        if (n == 2 && ((ai == u"3202" && DigitsValue(v) <= 9999) || (ai == u"3203" && DigitsValue(v) <= 22767))) {
            return u"0101";
        }
        // The 20-bit weight field has room for five digits of weight, so the first of the six must
        // be 0.
        const bool weight = ai.size() == 4 && (ai.starts_with(u"310") || ai.starts_with(u"320")) && v[0] == u'0';
        if (weight) {
            const bool lb = ai.starts_with(u"320");
            // Without a date the (11) variant carries the empty date 38400.
            if (n == 2) return lb ? u"0111001" : u"0111000";
            const auto& dateAi = Elements[2].Ai;
            // A date with month 00 or 13 yields -1 here and is carried by the general field
            // instead.
            if (n == 3 && DateValue(Elements[2].Value) >= 0) {
                int32_t code = -1;
                if (dateAi == u"11") code = 0;
                if (dateAi == u"13") code = 2;
                if (dateAi == u"15") code = 4;
                if (dateAi == u"17") code = 6;
                // The even code names the date AI and the low bit the unit: (320n) with (15) gives
                // 4 + 1, so 0111101.
                if (code >= 0) return u"0111" + CharTests::ToBinaryDigits(code + (lb ? 1 : 0), 3);
            }
        }
        if (Gs1AiTable::PriceDecimalDigit(ai) >= 0) {
            if (ai.starts_with(u"392")) return u"01100";
            // Method 01101 packs the first three digits into 10 bits, so they must be digits and
            // at least one character of price must follow.
            if (v.size() >= 4 && CharTests::IsAllDigits(std::u16string_view(v).substr(0, 3))) return u"01101";
        }
    }
    return u"1";
}

std::u16string RssExpandedEncoder::BuildBitStream(const std::u16string& text) {
    ParseElements(text);
    const std::u16string method = ChooseMethod();
    std::u16string bits = u"0";  // linkage: no composite component
    bits += method;
    const bool variableLength = method == u"1" || method == u"00" || method == u"01100" || method == u"01101";
    const size_t vlAt = bits.size();
    // Placeholder for the two length bits, filled in at the end. They must be in place before the
    // general field is encoded, because its last digit depends on the stream length so far.
    if (variableLength) bits += u"00";

    std::optional<FieldMode> gpEnd;
    const auto& gtin = Elements.empty() ? std::u16string() : Elements[0].Value;
    if (method == u"00") {
        gpEnd = EncodeGeneralField(GeneralText(0), bits);
    } else if (method == u"1") {
        AppendBits(bits, gtin[0] - u'0', 4);
        AppendGtin40(bits, gtin);
        // A lone GTIN needs no padding: 1 + 1 + 2 + 4 + 40 = 48 bits, four whole characters.
        if (Elements.size() > 1) gpEnd = EncodeGeneralField(GeneralText(1), bits);
    } else if (method == u"0100") {
        AppendGtin40(bits, gtin);
        AppendBits(bits, DigitsValue(Elements[1].Value), 15);
    } else if (method == u"0101") {
        AppendGtin40(bits, gtin);
        const int32_t w = DigitsValue(Elements[1].Value);
        // (3203)001500 is stored as 11500, which a reader can tell from a 3202 weight because it
        // is not below 10000.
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
        // GeneralText(2) starts after the price, so the FNC1 that ends the price has to be added
        // here. With two elements it returns an empty string.
        if (Elements.size() > 2) gp += Fnc1;
        gp += GeneralText(2);
        gpEnd = EncodeGeneralField(gp, bits);
    } else {  // 0111xxx
        AppendGtin40(bits, gtin);
        const auto& e = Elements[1];
        // The last AI digit goes in front of the five weight digits: (3102)012345 becomes 200000 +
        // 12345 = 212345. The maximum, 999999, fits 20 bits.
        AppendBits(bits, (e.Ai[3] - u'0') * 100000 + DigitsValue(std::u16string_view(e.Value).substr(1)), 20);
        AppendBits(bits, Elements.size() > 2 ? DateValue(Elements[2].Value) : 38400, 16);
    }
    // Without a general field gpEnd is empty and nothing is padded; the fixed layouts come to 60
    // bits (0100, 0101) or 84 (0111xxx).
    if (gpEnd) PadBits(bits, *gpEnd);
    if (bits.size() % 12 != 0 || bits.size() < 36) {
        throw BarcodeException("The GS1 DataBar Expanded bit stream does not fill whole symbol characters.");
    }
    if (variableLength) {
        // The count includes the check character. 48 bits give n = 5, so the bits become 1 (odd)
        // and 0 (not above 14).
        const size_t n = bits.size() / 12 + 1;
        bits[vlAt] = n % 2 == 1 ? u'1' : u'0';
        bits[vlAt + 1] = n > 14 ? u'1' : u'0';
    }
    return bits;
}

}  // namespace zelkar::generation
