#pragma once
// The GS1 Application Identifier table (GS1 General Specifications), shared
// by the GS1 encoders (GS1-128, GS1 DataBar, GS1 Data Matrix) and the
// element-string formatter of the readers. Each side has its own lookup.

#include <cstdint>
#include <span>
#include <string_view>

namespace zelkar {

struct Gs1Ai {
    // The whole AI, or its first three digits when VariableFourthDigit is set.
    std::u16string_view Key;
    int32_t MinLength = 0;  // data length range, inclusive
    int32_t MaxLength = 0;
    // The AI has four digits whose last varies (decimal-point indicator or
    // sequence digit); Key holds the first three.
    bool VariableFourthDigit = false;
    // Fixed length, but outside the predefined-length prefixes: FNC1 follows
    // the element when another one comes after it.
    bool NeedsSeparator = false;

    // Characters the AI takes in an element string.
    int32_t AiLength() const { return VariableFourthDigit ? 4 : static_cast<int32_t>(Key.size()); }
    bool IsFixedLength() const { return MinLength == MaxLength; }
    // FNC1 goes after the element's data when another element follows.
    bool EndsWithSeparator() const { return NeedsSeparator || !IsFixedLength(); }
};

struct Gs1AiTable {
    // FNC1 as it travels between readers, encoders and the formatter: a
    // private-use code unit that no data character can take.
    static constexpr char16_t kFnc1 = 0xE0F1;

    static std::span<const Gs1Ai> Entries();

    // Encoder lookup: the entry of an AI written on its own (between the
    // brackets of the human-readable form). A four-digit AI with a variable
    // last digit must have exactly four digits. None for an unknown AI.
    static const Gs1Ai* FindDefinition(std::u16string_view ai);

    // Reader lookup: the entry whose AI begins the text (its fourth
    // character a digit for a variable-fourth-digit entry). None otherwise.
    static const Gs1Ai* FindEntry(std::u16string_view text);

    // The decimal digit (0..3) of a (392x) or (393x) AI as the DataBar
    // Expanded price methods can write it in two bits; -1 for any other AI,
    // for a short or long one, or for a digit above 3.
    static int32_t PriceDecimalDigit(std::u16string_view ai);
};

}  // namespace zelkar
