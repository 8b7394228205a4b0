#pragma once
// USPS Intelligent Mail (USPS-B-3200): a 20-digit tracking code and an
// optional routing code of 5, 9 or 11 digits become a 102-bit value, an
// 11-bit frame check sequence, ten codewords, ten 13-bit characters and the
// ascenders and descenders of 65 bars ('1' full, 'A', 'D', 'T'), with one
// narrow space between neighbouring bars.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "generation/core/barcode_renderer.hpp"

namespace zelkar::generation {

class UspsEncoder : public BarcodeRenderer {
public:
    static constexpr int32_t BarCount = 65;
    // Between the digit groups of the display text.
    static constexpr char16_t Separator = u' ';

    // The 102-bit value: 13 bytes, most significant first; byte 0 uses its
    // low six bits only.
    using Value = std::array<uint32_t, 13>;

    explicit UspsEncoder(GeneratorEngine& engine) : BarcodeRenderer(engine) {}

    // Convert; data that fails its checks raises BarcodeException.
    std::u16string Encode(const std::u16string& text) override;
    // X dimension in inches (0.015..0.025, else 0.02) to whole pixels, at least one.
    void ComputeModuleWidth() override;
    // Full bar 0.125..0.165 inch (else 0.145), truncated; extension H x 43/125, rounded.
    void ComputeBarHeight() override;

    // The module pattern of the digits of the text, and its display text.
    // BarcodeException for fewer than 20 digits, a second digit above 4 or a
    // routing code that is not 0, 5, 9 or 11 digits long.
    std::u16string Convert(const std::u16string& text);

    static void MultiplyBy(Value& value, uint32_t factor);
    static void AddDigit(Value& value, uint32_t digit);
    // Divides in place and returns the remainder; divisor 1..2047.
    static uint32_t DivideBy(Value& value, uint32_t divisor);
    // CRC-11 over the 102 bits.
    static uint32_t FrameCheckSequence(const Value& value);
    // Codewords A..J (J not yet doubled); the value is consumed.
    static std::array<uint32_t, 10> ToCodewords(Value& value);
    // The 13-bit values with n bits set: pairs of mirror images from the
    // bottom up, palindromes from the top down.
    static std::vector<uint32_t> BuildNof13Table(int32_t n, size_t length);
    // The display text of a tracking code and a routing code.
    static std::u16string FormatDisplayText(std::u16string_view tracking, std::u16string_view routing);
};

}  // namespace zelkar::generation
