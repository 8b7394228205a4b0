/*
 * Packs the tracking and routing digits into one large number, then derives a check sequence, ten
 * codewords, ten characters and finally the bars from it. Convert drives the whole path, and its
 * order matters: the check sequence must be taken before ToCodewords divides the number away. The
 * arithmetic helpers change the number in place and expect each array entry to hold one byte, 0 to
 * 255, which they preserve.
 */
#include "generation/linear_gs1_postal/usps_encoder.hpp"

#include "generation/core/encoder_text_helper.hpp"
#include "generation/core/unit_converter.hpp"
#include "generation/linear_gs1_postal/postal_metrics.hpp"
#include "symbology/postal_tables.hpp"
#include "util/errors.hpp"

namespace zelkar::generation {

namespace {

using Tables = symbology::IntelligentMailTables;

[[noreturn]] void Reject() {
    throw BarcodeException(
        "USPS Intelligent Mail needs a 20-digit tracking code whose second digit is 0 to 4, followed by a routing "
        "code of none, 5, 9 or 11 digits.");
}

// Expects digits only; eleven of them, the longest routing code, fit easily in 64 bits.
uint64_t ParseDigits(std::u16string_view digits) {
    uint64_t v = 0;
    for (char16_t c : digits) v = v * 10 + static_cast<uint64_t>(c - u'0');
    return v;
}

}  // namespace

void UspsEncoder::MultiplyBy(Value& value, uint32_t factor) {
    uint32_t carry = 0;
    // Works on 16-bit pairs from the low end, leaving byte 0 for last because 13 is odd. The
    // product fits 32 bits for factors up to 16 bits. Multiplying 300 by 10 turns the last two
    // bytes from 1, 44 into 11, 184.
    for (int32_t pair = 11; pair >= 1; pair -= 2) {
        const size_t i = static_cast<size_t>(pair);
        const uint32_t word = (value[i] << 8) | value[i + 1];
        const uint32_t product = word * factor + carry;
        value[i] = (product >> 8) & 0xFF;
        value[i + 1] = product & 0xFF;
        carry = product >> 16;
    }
    // A carry beyond the top byte is dropped.
    value[0] = (value[0] * factor + carry) & 0xFF;
}

void UspsEncoder::AddDigit(Value& value, uint32_t digit) {
    uint32_t word = ((value[11] << 8) | value[12]) + digit;
    value[11] = (word >> 8) & 0xFF;
    value[12] = word & 0xFF;
    uint32_t carry = word >> 16;
    // The first byte visited is 10, and the loop ends as soon as the carry is used up. Adding 1 to
    // low bytes 255, 255 clears both and carries 1 into byte 10.
    for (size_t i = 11; i-- > 0 && carry != 0;) {
        const uint32_t sum = value[i] + carry;
        value[i] = sum & 0xFF;
        carry = sum >> 8;
    }
}

uint32_t UspsEncoder::DivideBy(Value& value, uint32_t divisor) {
    uint32_t remainder = value[0] % divisor;
    value[0] /= divisor;
    for (size_t i = 1; i < 13; i += 2) {
        // Long division from the top: the remainder is below the divisor, so each quotient fits
        // its two bytes. For 3000 divided by 1365, the last pair becomes 2 and 270 is returned.
        const uint32_t dividend = (remainder << 16) | (value[i] << 8) | value[i + 1];
        const uint32_t quotient = dividend / divisor;
        remainder = dividend % divisor;
        value[i] = (quotient >> 8) & 0xFF;
        value[i + 1] = quotient & 0xFF;
    }
    return remainder;
}

uint32_t UspsEncoder::FrameCheckSequence(const Value& value) { return Tables::FrameCheckSequence(value); }

std::array<uint32_t, 10> UspsEncoder::ToCodewords(Value& value) {
    std::array<uint32_t, 10> codewords{};
    // The last codeword is the least significant, so it comes off first. A value of 1000 gives
    // codeword 9 = 364 and codeword 8 = 1.
    codewords[9] = DivideBy(value, 636);
    for (size_t i = 8; i >= 1; --i) codewords[i] = DivideBy(value, 1365);
    codewords[0] = DivideBy(value, 659);
    return codewords;
}

std::vector<uint32_t> UspsEncoder::BuildNof13Table(int32_t n, size_t length) {
    return Tables::BuildNof13Table(n, length);
}

std::u16string UspsEncoder::FormatDisplayText(std::u16string_view tracking, std::u16string_view routing) {
    std::u16string text(tracking);
    text += routing;
    const size_t r = routing.size();
    // Inserting from the back keeps the earlier positions valid. All 31 digits split into groups
    // of 2, 3, 6, 9, 5, 4 and 2.
    if (r == 11) text.insert(29, 1, Separator);
    if (r >= 9) text.insert(25, 1, Separator);
    if (r >= 5) text.insert(20, 1, Separator);
    text.insert(11, 1, Separator);
    text.insert(5, 1, Separator);
    text.insert(2, 1, Separator);
    return text;
}

std::u16string UspsEncoder::Convert(const std::u16string& text) {
    const std::vector<uint32_t>& table5 = Tables::FiveOf13();
    const std::vector<uint32_t>& table2 = Tables::TwoOf13();

    const std::u16string digits = EncoderTextHelper::KeepAllowedChars(text, EncoderTextHelper::Digits);
    if (digits.size() < 20) Reject();
    // Both views point into digits, which must stay alive and unchanged until the display text is
    // built.
    const std::u16string_view tracking = std::u16string_view(digits).substr(0, 20);
    const std::u16string_view routing = std::u16string_view(digits).substr(20);
    if (tracking[1] > u'4') Reject();

    // The offsets give each routing length its own range: none is 0, five digits 1 to 100000, nine
    // digits 100001 to 1000100000, and eleven digits start above that. Routing 00000 therefore
    // differs from no routing.
    uint64_t routingValue = 0;
    switch (routing.size()) {
        case 0: break;
        case 5: routingValue = ParseDigits(routing) + 1; break;
        case 9: routingValue = ParseDigits(routing) + 100001; break;
        case 11: routingValue = ParseDigits(routing) + 1000100001; break;
        default: Reject();
    }

    Value value{};
    // The largest routing value, 101000100000, fits these five low bytes.
    for (size_t i = 0; i < 5; ++i) value[12 - i] = static_cast<uint32_t>((routingValue >> (8 * i)) & 0xFF);
    MultiplyBy(value, 10);
    AddDigit(value, tracking[0] - u'0');
    // A factor of 5 is enough because the second digit was limited to 0 to 4 above.
    MultiplyBy(value, 5);
    AddDigit(value, tracking[1] - u'0');
    for (size_t i = 2; i < 20; ++i) {
        MultiplyBy(value, 10);
        AddDigit(value, tracking[i] - u'0');
    }

    const uint32_t fcs = FrameCheckSequence(value);
    std::array<uint32_t, 10> codewords = ToCodewords(value);
    // Doubling raises the last codeword to at most 1270, and the eleventh check bit moves the
    // first from 0..658 to 659..1317. Both stay below 1365, the limit of the two tables together.
    codewords[9] *= 2;
    if ((fcs & 0x400) != 0) codewords[0] += 659;

    std::array<uint32_t, 10> characters{};
    for (size_t i = 0; i < 10; ++i) {
        const uint32_t c = codewords[i];
        // Codewords from 1287 continue in the second table, so 1300 reads its entry 13.
        characters[i] = c < 1287 ? table5.at(c) : table2.at(c - 1287);
        // Check bits 0 to 9 each invert one character. Five set bits become eight and two become
        // eleven, so an inverted character cannot equal a plain one.
        if (((fcs >> i) & 1u) != 0) characters[i] = ~characters[i] & 0x1FFF;
    }

    std::u16string pattern;
    pattern.reserve(2 * BarCount - 1);
    for (size_t k = 0; k < static_cast<size_t>(BarCount); ++k) {
        const bool ascender = ((characters[Tables::AscenderChar[k]] >> Tables::AscenderBit[k]) & 1u) != 0;
        const bool descender = ((characters[Tables::DescenderChar[k]] >> Tables::DescenderBit[k]) & 1u) != 0;
        if (k != 0) pattern.push_back(u'0');
        pattern.push_back(ascender ? (descender ? u'1' : u'A') : (descender ? u'D' : u'T'));
    }
    DisplayText = FormatDisplayText(tracking, routing);
    return pattern;
}

std::u16string UspsEncoder::Encode(const std::u16string& text) { return Convert(text); }

void UspsEncoder::ComputeModuleWidth() {
    const float dpi = Engine.Resolution.DpiX();
    const float w = postal::InRangeOr(UnitConverter::ToInches(Engine.Unit, dpi, Engine.XDimension()), 0.015f, 0.025f,
                                      0.02f);
    LayoutInfo.ModuleWidth = postal::ModuleWidthFromInches(w, dpi);
}

void UspsEncoder::ComputeBarHeight() {
    const float dpi = Engine.Resolution.DpiY();
    const float h = postal::InRangeOr(UnitConverter::ToInches(Engine.Unit, dpi, Engine.BarHeight()), 0.125f, 0.165f,
                                      0.145f);
    const int32_t full = postal::TruncatedFromInches(h, dpi);
    LayoutInfo.BarHeight = full;
    // Uses the truncated pixel height: 29 pixels give 9.976, so an extension of 10.
    LayoutInfo.AscenderExtension = postal::RoundHalfUp(static_cast<float>(full) * 43.0f / 125.0f);
}

}  // namespace zelkar::generation
