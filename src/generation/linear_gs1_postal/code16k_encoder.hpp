#pragma once
// Code 16K (EN 12323): 2 to 16 stacked rows, each a start pattern telling the
// row number, a one-module bar, five Code 128 symbol characters and a stop
// pattern; two check characters close the last row.
//
// The working code text holds the data characters and internal codes for the
// function characters: 202 FNC1, 206 PAD, 207 CODE A, 208 CODE B, 209 CODE C.
// Data characters from 128 upward are refused, except Code128Encoder::kFnc1,
// which stands for FNC1.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "generation/core/barcode_renderer.hpp"

namespace zelkar::generation {

struct Code16KCharacter {
    int32_t Value = 0;
    std::array<int32_t, 6> Pattern{};     // element widths, 11 modules
    std::array<std::u16string, 3> Texts;  // the text of the character in sets A, B and C
};

struct Code16KRowPattern {
    int32_t Row = 0;
    std::array<int32_t, 5> StartWidths{};  // start pattern and the one-module bar
    std::array<int32_t, 4> StopWidths{};
};

// A horizontal separator line in picture pixels.
struct Code16KLine {
    int32_t X0 = 0;
    int32_t X1 = 0;
    int32_t Y = 0;
};

class Code16KEncoder : public BarcodeRenderer {
public:
    static constexpr char16_t kFnc1 = 202;
    static constexpr char16_t kPad = 206;
    static constexpr char16_t kCodeA = 207;
    static constexpr char16_t kCodeB = 208;
    static constexpr char16_t kCodeC = 209;
    static constexpr int32_t kMaxRows = 16;

    explicit Code16KEncoder(GeneratorEngine& engine) : BarcodeRenderer(engine) {}

    std::u16string Encode(const std::u16string& text) override;
    // Sets LayoutInfo.BarHeight, the height of one row: the bar height when
    // it lies from 0.3 to 0.4 inch, else 0.35 inch.
    void ComputeBarHeight() override;
    // The separator lines (drawn once the graphics layer exists; no border).
    void DrawDecorations(graphics::GraphicsContext& graphics) override;

    // The code text and the row count (BarcodeException for a data character
    // from 128 upward other than the FNC1 marker).
    static std::pair<std::u16string, int32_t> PrepareCodeText(std::u16string_view text);
    // The codewords of the last Encode: mode character, data, pads, two checks.
    const std::vector<int32_t>& Codewords() const { return codewords_; }
    // The two check values over the codewords (mode character to last pad).
    static std::pair<int32_t, int32_t> CheckValues(const std::vector<int32_t>& codewords);

    static const std::vector<Code16KCharacter>& Characters();
    static const std::vector<Code16KRowPattern>& RowPatterns();
    static const Code16KRowPattern* FindRow(int32_t row);
    static std::vector<int32_t> SetsContaining(char16_t c);
    static const Code16KCharacter* FindCharacter(int32_t set, std::u16string_view text);
    static int32_t NextCodeSet(int32_t set, const Code16KCharacter& entry);
    template <size_t N>
    static std::u16string WidthsToModules(const std::array<int32_t, N>& widths, bool barFirst);

    // The separator lines of a pattern of rows at the layout's place.
    static std::vector<Code16KLine> SeparatorLines(std::u16string_view pattern, const SymbolLayout& layout,
                                                   int32_t textPosition);

private:
    std::vector<int32_t> codewords_;
};

template <size_t N>
std::u16string Code16KEncoder::WidthsToModules(const std::array<int32_t, N>& widths, bool barFirst) {
    std::u16string out;
    bool bar = barFirst;
    for (int32_t w : widths) {
        out.append(static_cast<size_t>(w), bar ? u'1' : u'0');
        bar = !bar;
    }
    return out;
}

}  // namespace zelkar::generation
