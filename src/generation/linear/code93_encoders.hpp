#pragma once
// Code 93 and its full-ASCII form (ANSI/AIM BC5): start, data, the check
// characters C and K, stop and the termination bar. Also the strict
// wide/narrow converter of the Matrix 2 of 5 tables.

#include <array>
#include <string>
#include <string_view>

#include "generation/core/barcode_renderer.hpp"

namespace zelkar::generation {

class Code93Encoder : public BarcodeRenderer {
public:
    using BarcodeRenderer::BarcodeRenderer;
    // Value v at position v; 43-46 are private-use shift characters.
    static std::u16string_view Alphabet();
    // Entries 0-46 the characters of value 0-46, 47 start/stop; one symbol a module.
    static const std::array<std::u16string_view, 48>& Patterns();
    static constexpr std::u16string_view Termination = u"1";
    // The characters of values 0-42.
    static constexpr std::u16string_view AllowedChars = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";

    std::u16string FilterInput(const std::u16string& text) override;
    std::u16string Encode(const std::u16string& text) override;
};

class Code93ExtendedEncoder : public BarcodeRenderer {
public:
    using BarcodeRenderer::BarcodeRenderer;
    static std::u16string_view Alphabet();
    static const std::array<std::u16string_view, 48>& Patterns();
    // Each ASCII character as one or two alphabet characters.
    static const std::array<std::u16string, 128>& FullAsciiTable();
    // The same with each shift character written as its shift token.
    static const std::array<std::u16string, 128>& CheckInputTable();

    std::u16string Encode(const std::u16string& text) override;
};

struct WideNarrowPattern {
    // 'n'/'w' alternating from a bar to '1', '0', '2', '*'; BarcodeException
    // for any other character.
    static std::u16string ToModules(std::u16string_view text);
};

}  // namespace zelkar::generation
