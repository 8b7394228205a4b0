#pragma once
// Codabar (EN 798) and Code 11: discrete wide/narrow symbologies whose
// character patterns carry their own inter-character gap.

#include <array>
#include <string>
#include <string_view>

#include "generation/core/barcode_renderer.hpp"

namespace zelkar::generation {

class CodabarEncoder : public BarcodeRenderer {
public:
    using BarcodeRenderer::BarcodeRenderer;
    // The sixteen data characters; the letters A-D only start and stop.
    static constexpr std::u16string_view AllowedChars = u"0123456789-$:/.+";
    // Entry = character value; each pattern ends with the narrow gap.
    static const std::array<std::u16string, 20>& Patterns();
    // 0-9, '-' 10, '$' 11, ':' 12, '/' 13, '.' 14, '+' 15, 'A'-'D' 16-19;
    // BarcodeException for any other character.
    static int32_t GetCharValue(char16_t c);

    std::u16string FilterInput(const std::u16string& text) override;
    std::u16string Encode(const std::u16string& text) override;
};

class Code11Encoder : public BarcodeRenderer {
public:
    using BarcodeRenderer::BarcodeRenderer;
    static constexpr std::u16string_view AllowedChars = u"0123456789-";
    // Entries 0-9 the digits, 10 the dash, 11 start/stop; each ends with the gap.
    static const std::array<std::u16string, 12>& Patterns();
    // 0-9 and '-' 10; BarcodeException for any other character.
    static int32_t GetCharValue(char16_t c);

    std::u16string FilterInput(const std::u16string& text) override;
    std::u16string Encode(const std::u16string& text) override;
};

}  // namespace zelkar::generation
