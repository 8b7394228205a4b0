#pragma once
// Parcel codes on plain Code 128: the Swiss Post parcel and item numbers and
// the Australia Post eParcel layout. The constants are shared with readers.

#include <array>
#include <string>
#include <string_view>

#include "generation/linear_gs1_postal/code128_encoder.hpp"

namespace zelkar::generation {

class SwissPostParcelEncoder : public Code128Encoder {
public:
    enum Form : int32_t { kParcelNumber = 0, kItemNumber = 1, kFixedCode = 2 };

    static constexpr std::u16string_view kParcelPrefix = u"98";
    static constexpr char16_t kItemServicePrefix = u'R';
    static constexpr std::u16string_view kItemSuffix = u"CH";
    static constexpr char16_t kDefaultItemLetter = u'R';
    static constexpr char16_t kParcelSeparator = u'.';
    static constexpr char16_t kItemSeparator = u' ';
    static constexpr std::array<std::u16string_view, 7> kFixedCodeValues = {u"0001", u"0002", u"0003", u"0004",
                                                                            u"0005", u"0006", u"0007"};

    explicit SwissPostParcelEncoder(GeneratorEngine& engine);

    std::u16string Encode(const std::u16string& text) override;
    Form ClassifyForm(std::u16string_view text) const;
    std::u16string BuildCode(std::u16string_view text, Form form) const;
    // The UPU S10 check digit of eight digits (weights 8 6 4 2 3 5 9 7).
    static char16_t S10CheckDigit(std::u16string_view eightDigits);

    std::array<std::u16string, 7> FixedCodes;
};

class AustralianPosteParcelEncoder : public Code128Encoder {
public:
    static constexpr size_t kLength = 29;
    static constexpr std::u16string_view kPrefix = u"019";
    static constexpr char16_t kMarker = u'9';  // the character at position 24
    static constexpr std::u16string_view kDisplayPrefix = u"AP Article Id: ";

    explicit AustralianPosteParcelEncoder(GeneratorEngine& engine) : Code128Encoder(engine) {}

    std::u16string Encode(const std::u16string& text) override;
    // InvalidCodeException naming the first field that breaks the layout.
    static void Validate(std::u16string_view text);
};

}  // namespace zelkar::generation
