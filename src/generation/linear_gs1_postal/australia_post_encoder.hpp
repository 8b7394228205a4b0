#pragma once
// Australia Post 4-state customer barcode: start bars, format control code,
// 8-digit sorting code (N encoding), optional customer information (C
// encoding) with filler bars, four Reed-Solomon parity symbols over GF(64)
// and stop bars. Bar values 0 full, 1 ascender, 2 descender, 3 tracker; one
// narrow space after every bar.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "generation/core/barcode_renderer.hpp"
#include "symbology/postal_tables.hpp"

namespace zelkar::generation {

class AustraliaPostEncoder : public BarcodeRenderer {
public:
    static constexpr std::u16string_view DefaultSortingCode = u"00000000";
    static constexpr std::u16string_view DefaultLabel = u"11";
    static constexpr char16_t SortingSeparator = u' ';  // S1
    static constexpr char16_t ParitySeparator = u' ';   // S2, as in the Intelligent Mail text
    static constexpr std::u16string_view StartStopBars = symbology::AustraliaPostTables::StartStop;
    static constexpr char16_t FillerBar = symbology::AustraliaPostTables::Filler;

    explicit AustraliaPostEncoder(GeneratorEngine& engine);

    // BarcodeException for formats 59 and 62 with fewer than 8 characters.
    std::u16string Encode(const std::u16string& text) override;
    void ComputeModuleWidth() override;
    void ComputeBarHeight() override;

    // All bar values of the symbol; also sets the parity text.
    std::u16string BuildBars();
    std::u16string FormatControlBars() const;
    // BarcodeException for a non-digit.
    std::u16string SortingCodeBars() const;
    // Three bars per character; a character outside the C table gets the bars of a space.
    static std::u16string CustomerInfoBars(std::u16string_view text);
    // Triples of bar values to 6-bit symbols (16a + 4b + c).
    static std::vector<int32_t> BarsToSymbols(std::u16string_view bars);
    // The four parity symbols of at most 27 data symbols.
    static std::array<int32_t, 4> ReedSolomonParity(const std::vector<int32_t>& symbols);
    // The bar triples of symbols.
    static std::u16string SymbolBars(const std::array<int32_t, 4>& symbols);
    // a x b in GF(64) with x^6 + x + 1.
    static int32_t Multiply(int32_t a, int32_t b);

    int32_t FormatCode() const { return format_; }
    const std::u16string& SortingCode() const { return sortingCode_; }
    const std::u16string& Label() const { return label_; }
    const std::u16string& CustomerInfo() const { return customerInfo_; }
    const std::u16string& ParityText() const { return parityText_; }

private:
    int32_t format_;
    std::u16string sortingCode_;
    std::u16string label_;
    std::u16string customerInfo_;
    std::u16string parityText_;
};

}  // namespace zelkar::generation
