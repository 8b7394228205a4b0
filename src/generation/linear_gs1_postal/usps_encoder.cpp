#include "generation/linear_gs1_postal/usps_encoder.hpp"

#include <bit>

#include "generation/core/encoder_text_helper.hpp"
#include "generation/core/unit_converter.hpp"
#include "generation/linear_gs1_postal/postal_metrics.hpp"
#include "util/errors.hpp"

namespace zelkar::generation {

namespace {

// Bar-to-character table of USPS-B-3200, bars from left to right: the
// character (0..9 for A..J) and bit that give each bar its descender and
// its ascender.
constexpr std::array<uint8_t, 65> kDescenderChar = {
    7, 1, 9, 5, 8, 0, 2, 4, 6, 3, 5, 8, 9, 7, 3, 0, 6, 1, 7, 4, 6, 8, 9, 2, 5, 1, 7, 5, 4, 3, 8, 7, 6,
    0, 2, 5, 4, 9, 3, 0, 1, 6, 8, 2, 0, 4, 5, 9, 6, 7, 5, 2, 6, 3, 8, 5, 1, 9, 8, 7, 4, 0, 2, 6, 3,
};
constexpr std::array<uint8_t, 65> kDescenderBit = {
    2,  10, 12, 5, 9, 1, 5,  4,  3, 9,  11, 5, 10, 1, 6, 3, 4, 1,  10, 0, 2,  11, 8, 6, 1, 12, 3, 8, 6, 4, 4, 11, 0,
    6,  1,  9,  11, 5, 3, 7,  3,  10, 7, 11, 8, 2,  10, 3, 5, 8, 0, 3,  12, 11, 8,  4, 5, 1,  3, 0, 7, 12, 9, 8, 10,
};
constexpr std::array<uint8_t, 65> kAscenderChar = {
    4, 0, 2, 6, 3, 5, 1, 9, 8, 7, 1, 2, 0, 6, 4, 8, 2, 9, 5, 3, 0, 1, 3, 7, 4, 6, 8, 9, 2, 0, 5, 1, 9,
    4, 3, 8, 6, 7, 1, 2, 4, 3, 9, 5, 7, 8, 3, 0, 2, 1, 4, 0, 9, 1, 7, 0, 2, 4, 6, 3, 7, 1, 9, 5, 8,
};
constexpr std::array<uint8_t, 65> kAscenderBit = {
    3, 0, 8, 11, 1, 12, 8, 11, 10, 6, 4, 12, 2, 7, 9, 6, 7, 9, 2, 8, 4, 0, 12, 7, 10, 9, 0, 7, 10, 5, 7, 9, 6,
    8, 2, 12, 1, 4, 2, 0, 1, 5, 4, 6, 12, 1, 0, 9, 4, 7, 5, 10, 2, 6, 9, 11, 2, 12, 6, 7, 5, 11, 0, 3, 2,
};

[[noreturn]] void Reject() {
    throw BarcodeException(
        "USPS Intelligent Mail needs a 20-digit tracking code whose second digit is 0 to 4, followed by a routing "
        "code of none, 5, 9 or 11 digits.");
}

uint64_t ParseDigits(std::u16string_view digits) {
    uint64_t v = 0;
    for (char16_t c : digits) v = v * 10 + static_cast<uint64_t>(c - u'0');
    return v;
}

}  // namespace

void UspsEncoder::MultiplyBy(Value& value, uint32_t factor) {
    uint32_t carry = 0;
    for (int32_t pair = 11; pair >= 1; pair -= 2) {
        const size_t i = static_cast<size_t>(pair);
        const uint32_t word = (value[i] << 8) | value[i + 1];
        const uint32_t product = word * factor + carry;
        value[i] = (product >> 8) & 0xFF;
        value[i + 1] = product & 0xFF;
        carry = product >> 16;
    }
    value[0] = (value[0] * factor + carry) & 0xFF;
}

void UspsEncoder::AddDigit(Value& value, uint32_t digit) {
    uint32_t word = ((value[11] << 8) | value[12]) + digit;
    value[11] = (word >> 8) & 0xFF;
    value[12] = word & 0xFF;
    uint32_t carry = word >> 16;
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
        const uint32_t dividend = (remainder << 16) | (value[i] << 8) | value[i + 1];
        const uint32_t quotient = dividend / divisor;
        remainder = dividend % divisor;
        value[i] = (quotient >> 8) & 0xFF;
        value[i + 1] = quotient & 0xFF;
    }
    return remainder;
}

uint32_t UspsEncoder::FrameCheckSequence(const Value& value) {
    uint32_t fcs = 0x7FF;
    auto steps = [&fcs](uint32_t data, int count) {
        for (int k = 0; k < count; ++k) {
            fcs = ((fcs ^ data) & 0x400) != 0 ? (fcs << 1) ^ 0xF35 : fcs << 1;
            fcs &= 0x7FF;
            data <<= 1;
        }
    };
    steps(value[0] << 5, 6);
    for (size_t i = 1; i < 13; ++i) steps(value[i] << 3, 8);
    return fcs;
}

std::array<uint32_t, 10> UspsEncoder::ToCodewords(Value& value) {
    std::array<uint32_t, 10> codewords{};
    codewords[9] = DivideBy(value, 636);
    for (size_t i = 8; i >= 1; --i) codewords[i] = DivideBy(value, 1365);
    codewords[0] = DivideBy(value, 659);
    return codewords;
}

std::vector<uint32_t> UspsEncoder::BuildNof13Table(int32_t n, size_t length) {
    std::vector<uint32_t> table(length, 0);
    size_t lower = 0;
    size_t upper = length - 1;
    for (uint32_t count = 0; count < 8192; ++count) {
        if (std::popcount(count) != n) continue;
        uint32_t reverse = 0;
        for (int b = 0; b < 13; ++b) reverse |= ((count >> b) & 1u) << (12 - b);
        if (reverse < count) continue;
        if (reverse == count) {
            table.at(upper--) = count;
        } else {
            table.at(lower) = count;
            table.at(lower + 1) = reverse;
            lower += 2;
        }
    }
    return table;
}

std::u16string UspsEncoder::FormatDisplayText(std::u16string_view tracking, std::u16string_view routing) {
    std::u16string text(tracking);
    text += routing;
    const size_t r = routing.size();
    if (r == 11) text.insert(29, 1, Separator);
    if (r >= 9) text.insert(25, 1, Separator);
    if (r >= 5) text.insert(20, 1, Separator);
    text.insert(11, 1, Separator);
    text.insert(5, 1, Separator);
    text.insert(2, 1, Separator);
    return text;
}

std::u16string UspsEncoder::Convert(const std::u16string& text) {
    // Built once: they depend on nothing.
    static const std::vector<uint32_t> table5 = BuildNof13Table(5, 1287);
    static const std::vector<uint32_t> table2 = BuildNof13Table(2, 78);

    const std::u16string digits = EncoderTextHelper::KeepAllowedChars(text, EncoderTextHelper::Digits);
    if (digits.size() < 20) Reject();
    const std::u16string_view tracking = std::u16string_view(digits).substr(0, 20);
    const std::u16string_view routing = std::u16string_view(digits).substr(20);
    if (tracking[1] > u'4') Reject();

    uint64_t routingValue = 0;
    switch (routing.size()) {
        case 0: break;
        case 5: routingValue = ParseDigits(routing) + 1; break;
        case 9: routingValue = ParseDigits(routing) + 100001; break;
        case 11: routingValue = ParseDigits(routing) + 1000100001; break;
        default: Reject();
    }

    Value value{};
    for (size_t i = 0; i < 5; ++i) value[12 - i] = static_cast<uint32_t>((routingValue >> (8 * i)) & 0xFF);
    MultiplyBy(value, 10);
    AddDigit(value, tracking[0] - u'0');
    MultiplyBy(value, 5);
    AddDigit(value, tracking[1] - u'0');
    for (size_t i = 2; i < 20; ++i) {
        MultiplyBy(value, 10);
        AddDigit(value, tracking[i] - u'0');
    }

    const uint32_t fcs = FrameCheckSequence(value);
    std::array<uint32_t, 10> codewords = ToCodewords(value);
    codewords[9] *= 2;
    if ((fcs & 0x400) != 0) codewords[0] += 659;

    std::array<uint32_t, 10> characters{};
    for (size_t i = 0; i < 10; ++i) {
        const uint32_t c = codewords[i];
        characters[i] = c < 1287 ? table5.at(c) : table2.at(c - 1287);
        if (((fcs >> i) & 1u) != 0) characters[i] = ~characters[i] & 0x1FFF;
    }

    std::u16string pattern;
    pattern.reserve(2 * BarCount - 1);
    for (size_t k = 0; k < static_cast<size_t>(BarCount); ++k) {
        const bool ascender = ((characters[kAscenderChar[k]] >> kAscenderBit[k]) & 1u) != 0;
        const bool descender = ((characters[kDescenderChar[k]] >> kDescenderBit[k]) & 1u) != 0;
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
    LayoutInfo.AscenderExtension = postal::RoundHalfUp(static_cast<float>(full) * 43.0f / 125.0f);
}

}  // namespace zelkar::generation
