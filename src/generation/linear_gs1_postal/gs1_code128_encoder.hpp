#pragma once
// GS1-128: Code 128 whose data are GS1 element strings (FNC1 after the start,
// FNC1 after elements whose length is not predefined), and the GTIN
// containers EAN-14, SCC-14 (AI 01) and SSCC-18 (AI 00) built on it.

#include <string>
#include <string_view>

#include "generation/linear_gs1_postal/code128_encoder.hpp"

namespace zelkar::generation {

class Gs1Code128Encoder : public Code128Encoder {
public:
    explicit Gs1Code128Encoder(GeneratorEngine& engine) : Code128Encoder(engine) {}

    // Bracketed element text in. A text that does not parse or fails its AI
    // check is encoded as plain Code 128 of the text as typed.
    std::u16string Encode(const std::u16string& text) override;

    // The Code 128 text of a bracketed element text: the FNC1 marker, each AI
    // and its data, the marker after every element that needs a separator.
    // BarcodeException when the text does not parse, an AI is unknown or a
    // data length is out of range.
    static std::u16string BuildCode128Text(std::u16string_view elementText);
};

class Ean14Encoder : public Gs1Code128Encoder {
public:
    explicit Ean14Encoder(GeneratorEngine& engine) : Gs1Code128Encoder(engine) { DataLength = 13; }

    // The digits of the text, the first DataLength kept, '0' appended up to it.
    std::u16string FilterInput(const std::u16string& text) override;
    // "(01)", the 13 digits and their check digit.
    virtual std::u16string BuildElementText(const std::u16string& text);
    // BarcodeException when the element fails its check or its AI is not the
    // container's (never a plain Code 128 symbol).
    std::u16string Encode(const std::u16string& text) override;

    // The AI of the container's element.
    virtual std::u16string_view ContainerAi() const { return u"01"; }

    // The GS1 mod-10 check digit of a digit text (weights 3, 1, 3, ... from the right).
    static char16_t Gs1CheckDigit(std::u16string_view digits);
};

class Scc14Encoder : public Ean14Encoder {
public:
    explicit Scc14Encoder(GeneratorEngine& engine) : Ean14Encoder(engine) {}
};

class Sscc18Encoder : public Ean14Encoder {
public:
    explicit Sscc18Encoder(GeneratorEngine& engine) : Ean14Encoder(engine) { DataLength = 19; }

    // 19 digits padded with '0' on the left; 18 digits are 17 and a check
    // digit, which is dropped and computed afresh.
    std::u16string FilterInput(const std::u16string& text) override;
    // "(", the first two of the 19 digits, ")", the other 17 and the check digit.
    std::u16string BuildElementText(const std::u16string& text) override;
    std::u16string_view ContainerAi() const override { return u"00"; }
};

}  // namespace zelkar::generation
