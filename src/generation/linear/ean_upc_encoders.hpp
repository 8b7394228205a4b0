#pragma once
// EAN-13, EAN-8, UPC-A, UPC-E and the book, serial and music numbers on EAN-13
// (ISO/IEC 15420). The encoders build one symbol per module and draw the
// digits in groups below the bars, with bands cleared so the guards reach lower.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generation/core/barcode_renderer.hpp"

namespace zelkar::generation {

// Where DrawText puts the digits and which bands it clears, in pixels from
// the symbol origin, computed from the measured reference text.
struct EanTextLayout {
    struct Piece {
        std::u16string text;
        float x = 0;
    };
    struct Band {
        float x = 0, y = 0, width = 0, height = 0;
    };
    bool drawn = false;     // text position 2: nothing is drawn
    float lineY = 0;        // y of the digit line
    float height = 0;       // H, also DrawText's result
    std::optional<Piece> leading;
    std::vector<Band> bands;  // the digit bands, then the strip across the symbol
    std::vector<Piece> groups;  // digit groups, then the UPC check text
};

class EanUpcEncoderBase : public BarcodeRenderer {
public:
    using BarcodeRenderer::BarcodeRenderer;
    // The layout of DrawText for a measured group width W and line height H,
    // module width X, bars' bottom B and the line position T above the bars.
    virtual EanTextLayout ComputeTextLayout(float groupWidth, float lineHeight, float moduleWidth, float barsBottom,
                                            float topLine, int32_t textPosition) const = 0;
    // The fixed text measured for one digit group.
    virtual std::u16string_view ReferenceText() const = 0;

    float DrawText(graphics::GraphicsContext& graphics, float barsBottom, const graphics::SolidBrush& textBrush,
                   const graphics::SolidBrush& backgroundBrush, SymbolLayout& layout,
                   const graphics::TextFormat* format, float x, float y, float width, float height) override;

protected:
    // The check decision of the EAN/UPC encoders: mode 4 fails for mandatory
    // flags, 1 and 2 give the GTIN check text of the digits.
    std::optional<std::u16string> DecideCheck(std::u16string_view digits);

    // The halves of an EAN-13, EAN-8 or UPC-A symbol (ISO/IEC 15420): the
    // data digits, those left of the centre guard, and whether the first
    // digit is shown by the parity of the left half instead of by bars.
    struct SymbolHalves {
        size_t DataDigits;
        size_t LeftDigits;
        bool ParityDigit;
    };
    static constexpr SymbolHalves kEan13Halves{12, 6, true};
    static constexpr SymbolHalves kEan8Halves{7, 4, false};
    static constexpr SymbolHalves kUpcaHalves{11, 6, false};
    // Guard, left half (number set A, or A and B by the parity of the first
    // digit), centre guard, right half and check digit (number set C), guard;
    // the digits become the display text.
    std::u16string EncodeHalves(const SymbolHalves& halves, const std::u16string& digits);
};

class Ean13Encoder : public EanUpcEncoderBase {
public:
    using EanUpcEncoderBase::EanUpcEncoderBase;
    static const std::array<std::u16string_view, 10>& ParityPatterns();
    static constexpr std::u16string_view kReferenceText = u"000000";

    std::u16string FilterInput(const std::u16string& text) override;
    std::u16string Encode(const std::u16string& text) override;
    EanTextLayout ComputeTextLayout(float w, float h, float x, float b, float t, int32_t textPosition) const override;
    std::u16string_view ReferenceText() const override { return kReferenceText; }

protected:
    std::u16string EncodeDigits(const std::u16string& text);
};

class Ean8Encoder : public EanUpcEncoderBase {
public:
    using EanUpcEncoderBase::EanUpcEncoderBase;
    static constexpr std::u16string_view kReferenceText = u"0000";

    std::u16string FilterInput(const std::u16string& text) override;
    std::u16string Encode(const std::u16string& text) override;
    EanTextLayout ComputeTextLayout(float w, float h, float x, float b, float t, int32_t textPosition) const override;
    std::u16string_view ReferenceText() const override { return kReferenceText; }
};

class UpcaEncoder : public EanUpcEncoderBase {
public:
    using EanUpcEncoderBase::EanUpcEncoderBase;
    static constexpr std::u16string_view kReferenceText = u"00000";

    std::u16string FilterInput(const std::u16string& text) override;
    std::u16string Encode(const std::u16string& text) override;
    EanTextLayout ComputeTextLayout(float w, float h, float x, float b, float t, int32_t textPosition) const override;
    std::u16string_view ReferenceText() const override { return kReferenceText; }
};

class UpceEncoder : public EanUpcEncoderBase {
public:
    using EanUpcEncoderBase::EanUpcEncoderBase;
    static const std::array<std::u16string_view, 10>& ParityPatterns();
    static constexpr std::u16string_view EndGuard = u"010101";
    static constexpr std::u16string_view kReferenceText = u"000000";

    std::u16string FilterInput(const std::u16string& text) override;
    std::u16string Encode(const std::u16string& text) override;
    EanTextLayout ComputeTextLayout(float w, float h, float x, float b, float t, int32_t textPosition) const override;
    std::u16string_view ReferenceText() const override { return kReferenceText; }
    // The UPC-A message (11 digits) of number system and six digits, or empty.
    static std::u16string ExpandToUpca(std::u16string_view message);
};

class IsbnEncoder : public Ean13Encoder {
public:
    using Ean13Encoder::Ean13Encoder;
    static constexpr std::u16string_view Prefix = u"978";
    std::u16string Encode(const std::u16string& text) override;
    static std::u16string AddPrefix(const std::u16string& text);
};

class IssnEncoder : public Ean13Encoder {
public:
    using Ean13Encoder::Ean13Encoder;
    static constexpr std::u16string_view Prefix = u"977";
    std::u16string Encode(const std::u16string& text) override;
    static std::u16string AddPrefix(const std::u16string& text);
};

class IsmnEncoder : public Ean13Encoder {
public:
    using Ean13Encoder::Ean13Encoder;
    static constexpr std::u16string_view Prefix = u"9790";
    std::u16string Encode(const std::u16string& text) override;
    static std::u16string AddPrefix(const std::u16string& text);
};

}  // namespace zelkar::generation
