#pragma once
// Code 39 (ISO/IEC 16388), Code 39 full ASCII, the vehicle identification
// number and the German pharmaceutical product number, all drawn with the
// Code 39 symbol characters.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "generation/core/barcode_renderer.hpp"

namespace zelkar::generation {

// The character-to-pattern step over a 44-entry table of 10-bit values:
// bits 9..5 the five bars, bits 4..0 the five spaces (the last the gap).
std::u16string Code39CharsToPattern(std::u16string_view symbol, const std::array<int32_t, 44>& table,
                                    const std::array<int32_t, 10>& masks);
// Table index: 0-9, A-Z (a-z as A-Z) 10-35, '-' 36, '%' 37, '$' 38, '*' 39,
// '.' 40, '+' 41, ' ' 42, '/' 43; -1 for any other character.
int32_t Code39Index(char16_t c);

class Code39Encoder : public BarcodeRenderer {
public:
    explicit Code39Encoder(GeneratorEngine& engine);
    // The 43 data characters of ISO/IEC 16388 and the lower-case letters,
    // which are drawn as their upper-case characters.
    static constexpr std::u16string_view AllowedChars =
        u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-. $/+%";
    static const std::array<int32_t, 44>& Patterns();
    static int32_t GetCharValue(char16_t c) { return Code39Index(c); }

    std::u16string FilterInput(const std::u16string& text) override;
    std::u16string Encode(const std::u16string& text) override;

protected:
    std::array<int32_t, 10> ElementMasks;
    std::u16string StartText;
    std::u16string StopText;
};

class VinEncoder : public Code39Encoder {
public:
    using Code39Encoder::Code39Encoder;
    // The import prefix drawn before the 17 characters.
    static constexpr std::u16string_view Prefix = u"I";
    std::u16string Encode(const std::u16string& text) override;
};

class Code39ExtendedEncoder : public BarcodeRenderer {
public:
    explicit Code39ExtendedEncoder(GeneratorEngine& engine);
    static const std::array<int32_t, 44>& Patterns();
    static const std::array<std::u16string_view, 128>& FullAsciiTable();
    // Each character as its full-ASCII text; BarcodeException from code 128 up.
    static std::u16string ToFullAscii(std::u16string_view text);

    std::u16string Encode(const std::u16string& text) override;

private:
    std::array<int32_t, 10> ElementMasks;
    char16_t StartChar = u'*';
    char16_t StopChar = u'*';
};

class PznEncoder : public BarcodeRenderer {
public:
    explicit PznEncoder(GeneratorEngine& engine);
    static constexpr std::u16string_view AllowedChars = u"0123456789";
    static constexpr std::u16string_view DisplayPrefix = u"PZN - ";
    static constexpr std::u16string_view SymbolPrefix = u"-";
    static const std::array<int32_t, 44>& Patterns();

    std::u16string FilterInput(const std::u16string& text) override;
    std::u16string Encode(const std::u16string& text) override;

private:
    std::array<int32_t, 10> ElementMasks;
    std::u16string StartText;
    std::u16string StopText;
};

}  // namespace zelkar::generation
