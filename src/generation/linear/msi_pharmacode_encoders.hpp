#pragma once
// MSI (modified Plessey) and the one-track Pharmacode.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "generation/core/barcode_renderer.hpp"

namespace zelkar::generation {

class MsiEncoder : public BarcodeRenderer {
public:
    using BarcodeRenderer::BarcodeRenderer;
    struct Tables {
        std::array<std::u16string, 10> digits;
        std::u16string start;
        std::u16string stop;
    };
    // Each digit as four bits, most significant first: 1 a wide bar and a
    // narrow space, 0 a narrow bar and a wide space.
    static const Tables& Patterns();

    std::u16string FilterInput(const std::u16string& text) override;
    std::u16string Encode(const std::u16string& text) override;
};

class PharmacodeEncoder : public BarcodeRenderer {
public:
    using BarcodeRenderer::BarcodeRenderer;
    static constexpr int32_t kMinValue = 3;
    static constexpr int32_t kMaxValue = 131070;
    // Drawn in place of data that is not a number in range.
    static constexpr std::u16string_view DefaultText = u"123";
    // Between two bars: the double space.
    static constexpr std::u16string_view Separator = u"3";

    std::u16string FilterInput(const std::u16string& text) override;
    std::u16string Encode(const std::u16string& text) override;
    void ComputeBarHeight() override;
    // The text as a 32-bit integer (white space around it and a leading sign
    // allowed); false and INT32_MIN on any failure.
    static bool TryParseValue(const std::u16string* text, int32_t& value);
};

}  // namespace zelkar::generation
