#pragma once
// GS1 DataBar Expanded (ISO/IEC 24724), one row: a GS1 element string in
// bracketed form becomes the standard bit stream (linkage bit, encodation
// method, compressed GTIN/weight/price/date fields and the general-purpose
// field with FNC1 after variable-length elements), cut into 12-bit symbol
// characters around a check character, finders and guards.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "generation/core/barcode_renderer.hpp"
#include "generation/linear_gs1_postal/databar_encoders.hpp"

namespace zelkar::generation {

struct ExpandedElement {
    std::u16string Ai;
    std::u16string Value;
};

class RssExpandedEncoder : public BarcodeRenderer {
public:
    static constexpr std::u16string_view Guard = u"01";
    // FNC1 inside a general-purpose text.
    static constexpr char16_t Fnc1 = 0xE0F1;

    enum class FieldMode { Numeric, Alphanumeric, Iso646 };

    explicit RssExpandedEncoder(GeneratorEngine& engine) : BarcodeRenderer(engine) {}

    // The module pattern; the display text stays the data text.
    std::u16string Encode(const std::u16string& text) override;

    // ---- Data encodation ----------------------------------------------------
    // Fills Elements from "(ai)value(ai)value..."; BarcodeException on a malformed
    // or unknown element, a value of the wrong length or with a character the
    // symbology cannot carry, or a GTIN whose check digit is wrong.
    void ParseElements(const std::u16string& text);
    // The padded bit stream ('0'/'1'), a multiple of 12 bits, at least 36.
    std::u16string BuildBitStream(const std::u16string& text);
    // The method of the parsed elements, as its bit text.
    std::u16string ChooseMethod() const;
    // Appends the general-purpose encodation of s (FNC1 as Fnc1) to bits,
    // which holds the stream so far; returns the mode it ends in.
    static FieldMode EncodeGeneralField(std::u16string_view s, std::u16string& bits);
    // Pads to 36 bits or the next multiple of 12.
    static void PadBits(std::u16string& bits, FieldMode endMode);
    static bool IsEncodableChar(char16_t c);
    static bool IsIsoOnlyChar(char16_t c);

    // ---- Symbol construction ------------------------------------------------
    static std::span<const DataBarGroup> GroupTable();
    static std::optional<WidthList> CharacterWidths(int32_t value);
    // Finder number 1..12 (A1, A2, B1, ... F2).
    static std::optional<WidthList> FinderPattern(int32_t finder);
    // The finder numbers for N symbol characters (4..22), empty outside.
    static std::span<const int8_t> FinderSequence(int32_t n);
    // Weight of element j (0..7) of the symbol character at position k (0 = check).
    static int32_t Weight(int32_t k, int32_t j, int32_t n);
    static WidthList CheckCharacter(const std::vector<WidthList>& data);
    static std::u16string BuildPattern(const std::vector<WidthList>& lists);

    std::vector<ExpandedElement> Elements;

private:
    // The general-purpose text of Elements[first..]: values in order, FNC1
    // after each element of variable length that another one follows.
    std::u16string GeneralText(size_t first) const;
};

}  // namespace zelkar::generation
