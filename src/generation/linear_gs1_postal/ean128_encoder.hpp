#pragma once
// EAN-128: Code 128 that always begins with Start C and FNC1, for GS1 data
// given in its bracketed form. The brackets are dropped from the bars and
// kept in the text; FNC1 goes after every element whose AI is not of
// predefined length (or is unknown). AIs are not validated.

#include <string>
#include <string_view>
#include <vector>

#include "generation/core/barcode_renderer.hpp"

namespace zelkar::generation {

class Ean128Encoder : public BarcodeRenderer {
public:
    static constexpr char16_t kOpenBracket = u'(';
    static constexpr char16_t kCloseBracket = u')';

    explicit Ean128Encoder(GeneratorEngine& engine) : BarcodeRenderer(engine) {}

    std::u16string Encode(const std::u16string& text) override;

    // The bracketed text without brackets, the FNC1 marker (Code128Encoder::kFnc1)
    // between elements that need a separator.
    static std::u16string PrepareText(std::u16string_view text);
    // The symbol values from Start C to stop; sets CheckText when the check
    // mode writes the check character.
    std::vector<int32_t> SymbolValues(std::u16string_view prepared);
    // The module pattern of the prepared text.
    std::u16string WriteSymbol(std::u16string_view prepared);

    // Set A value: code + 64 for 0..31, code - 32 for 32..95, the code itself above.
    static int32_t ValueInSetA(char16_t c);
    // Every character a digit (true for an empty text).
    static bool IsAllDigits(std::u16string_view text);
    // Every character a digit or the FNC1 marker (true for an empty text).
    static bool IsDigitsAndMarkers(std::u16string_view text);
};

}  // namespace zelkar::generation
