#pragma once
// The 2 of 5 family: Standard (industrial) and IATA 2 of 5, Interleaved 2 of 5
// (ISO/IEC 16390) with Italian Post 25, OPC, ITF-14 and ITF-6, Matrix 2 of 5,
// and the Deutsche Post Identcode and Leitcode.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "generation/core/barcode_renderer.hpp"

namespace zelkar::generation {

// Whether a check mode adds the check digit for a flag of this family.
bool TwoOfFiveAddsCheck(SymbologyType flag, int32_t useChecksum);

class Code25Encoder : public BarcodeRenderer {
public:
    using BarcodeRenderer::BarcodeRenderer;
    // The five bars of each digit with narrow spaces, 'n'/'w'.
    static const std::array<std::u16string_view, 10>& DigitPatterns();
    static constexpr std::u16string_view StandardStart = u"202010";
    static constexpr std::u16string_view StandardStop = u"20102";
    static constexpr std::u16string_view IataStart = u"1010";
    static constexpr std::u16string_view IataStop = u"201";

    std::u16string FilterInput(const std::u16string& text) override;
    std::u16string Encode(const std::u16string& text) override;
};

class Iata2of5Encoder : public Code25Encoder {
public:
    using Code25Encoder::Code25Encoder;
};

class Interleaved25Encoder : public BarcodeRenderer {
public:
    explicit Interleaved25Encoder(GeneratorEngine& engine);
    static constexpr std::u16string_view Start = u"1010";
    static constexpr std::u16string_view Stop = u"201";

    std::u16string FilterInput(const std::u16string& text) override;
    std::u16string Encode(const std::u16string& text) override;
    // The display text with the check text joined as the symbology shows it.
    virtual std::u16string JoinCheckDigit(const std::u16string& display, const std::u16string& check);
    // The ten 'n'/'w' widths of a pair 0-99: bars from the first digit,
    // spaces from the second.
    std::u16string PairPattern(int32_t value) const;

    std::array<std::u16string_view, 10> DigitPatterns;
};

class ItalianPost25Encoder : public Interleaved25Encoder {
public:
    using Interleaved25Encoder::Interleaved25Encoder;
    static constexpr std::u16string_view Separator = u" ";
    std::u16string JoinCheckDigit(const std::u16string& display, const std::u16string& check) override;
};

class OpcEncoder : public Interleaved25Encoder {
public:
    using Interleaved25Encoder::Interleaved25Encoder;
    std::u16string JoinCheckDigit(const std::u16string& display, const std::u16string& check) override;
};

// The bearer bars of ITF-14 and ITF-6: pen width and geometry in pixels.
struct BearerBars {
    enum class Kind { None, Lines, Rectangle };
    Kind kind = Kind::None;
    float penWidth = 0;
    // Lines: (x0, y0) to (x1, y0) and (x0, y1) to (x1, y1).
    // Rectangle: left x0, top y0, right x1, bottom y1.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class Itf14Encoder : public Interleaved25Encoder {
public:
    using Interleaved25Encoder::Interleaved25Encoder;
    std::u16string JoinCheckDigit(const std::u16string& display, const std::u16string& check) override;
    // Bearer bars for the engine's ITF14BearerBars over the current layout.
    BearerBars ComputeBearerBars() const;
    void DrawDecorations(graphics::GraphicsContext& graphics) override;
};

class Itf6Encoder : public Itf14Encoder {
public:
    using Itf14Encoder::Itf14Encoder;
};

class Matrix2of5Encoder : public BarcodeRenderer {
public:
    using BarcodeRenderer::BarcodeRenderer;
    struct Tables {
        std::u16string start;
        std::u16string stop;
        std::array<std::u16string, 10> digits;
    };
    static const Tables& Patterns();

    std::u16string Encode(const std::u16string& text) override;
};

class IdentcodeEncoder : public BarcodeRenderer {
public:
    using BarcodeRenderer::BarcodeRenderer;
    static const std::array<std::u16string_view, 10>& DigitPatterns();
    static constexpr std::u16string_view Start = u"1010";
    static constexpr std::u16string_view Stop = u"201";

    std::u16string FilterInput(const std::u16string& text) override;
    std::u16string Encode(const std::u16string& text) override;
    // Identcode: 12.345 678.901 2 for 12 characters, else unchanged.
    virtual std::u16string FormatDisplayText(const std::u16string& text);
    static std::u16string PairPattern(int32_t value);
};

class LeitcodeEncoder : public IdentcodeEncoder {
public:
    using IdentcodeEncoder::IdentcodeEncoder;
    // 12345.678.901.23 4
    std::u16string FormatDisplayText(const std::u16string& text) override;
};

}  // namespace zelkar::generation
