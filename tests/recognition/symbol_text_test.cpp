// The text of a 2D symbol from its bytes and ECIs: the reading of bytes
// before any ECI (ISO-8859-1, or UTF-8 when they are UTF-8 beyond ASCII),
// characters that stand for themselves, and ECIs without a character set.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "recognition/core/symbol_text.hpp"

namespace zelkar::recognition {
namespace {

// A piece of a symbol: bytes, characters that stand for themselves, or an ECI.
struct Step {
    enum Kind { kBytes, kChars, kEci } kind;
    std::vector<uint8_t> bytes;
    std::u16string chars;
    int32_t eci = 0;
};

Step B(std::vector<uint8_t> bytes) { return {Step::kBytes, std::move(bytes), {}, 0}; }
Step C(std::u16string chars) { return {Step::kChars, {}, std::move(chars), 0}; }
Step E(int32_t eci) { return {Step::kEci, {}, {}, eci}; }

std::optional<std::u16string> Build(const std::vector<Step>& steps,
                                    SymbolTextBuilder::UnknownEci unknown = SymbolTextBuilder::UnknownEci::NoText) {
    SymbolTextBuilder builder(unknown);
    for (const Step& s : steps) {
        if (s.kind == Step::kBytes) builder.AppendBytes(s.bytes);
        if (s.kind == Step::kChars) builder.AppendChars(s.chars);
        if (s.kind == Step::kEci) builder.SelectEci(s.eci);
    }
    return builder.Finish();
}

TEST(SymbolText, BytesCharactersAndEcis) {
    const char16_t fnc1 = 0xE0F1;
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::optional<std::u16string> text;
    } cases[] = {
        {"nothing", {}, u""},
        {"ASCII", {B({'A', 'b', '1'})}, u"Ab1"},
        {"ISO-8859-1", {B({'G', 'r', 0xFC, 0xDF, 'e'})}, u"Gr\u00FC\u00DFe"},
        {"UTF-8 beyond ASCII", {B({'G', 'r', 0xC3, 0xBC, 0xC3, 0x9F, 'e'})}, u"Gr\u00FC\u00DFe"},
        {"four-byte UTF-8", {B({0xF0, 0x9F, 0x98, 0x80})}, u"\U0001F600"},
        {"cut UTF-8 is ISO-8859-1", {B({'a', 0xC3})}, u"a\u00C3"},
        {"overlong UTF-8 is ISO-8859-1", {B({0xC0, 0xAF})}, u"\u00C0\u00AF"},
        {"surrogate in UTF-8 is ISO-8859-1", {B({0xED, 0xA0, 0x80})}, u"\u00ED\u00A0\u0080"},
        // One reading for all bytes before an ECI: a run that is not UTF-8
        // keeps every run ISO-8859-1.
        {"runs around FNC1, all UTF-8", {B({0xC3, 0xA9}), C({fnc1}), B({0xC3, 0xA8})},
         std::u16string(u"\u00E9") + fnc1 + u"\u00E8"},
        {"runs around FNC1, one not UTF-8", {B({0xC3, 0xA9}), C({fnc1}), B({0xE8})},
         std::u16string(u"\u00C3\u00A9") + fnc1 + u"\u00E8"},
        // After an ECI its character set; the bytes before it keep their own reading.
        {"ECI 7", {B({'a'}), E(7), B({0xB6})}, u"a\u0416"},
        {"UTF-8 then ECI 3", {B({0xC3, 0xA9}), E(3), B({0xC3, 0xA9})}, u"\u00E9\u00C3\u00A9"},
        {"ECI 899 is bytes", {E(899), B({0xC3, 0xA9})}, u"\u00C3\u00A9"},
        {"ECI 25 with characters between", {E(25), B({0x04, 0x16}), C(u"]"), B({0x00, 0x41})}, u"\u0416]A"},
        {"ECI without a character set", {B({'a'}), E(14), B({'b'})}, std::nullopt},
        {"ECI without a character set, no bytes under it", {B({'a'}), E(14), E(3), B({'b'})}, u"ab"},
        {"ECI without a character set at the end", {B({'a'}), E(810900)}, u"a"},
    };
    for (const auto& c : cases) EXPECT_EQ(Build(c.steps), c.text) << c.name;
    // Marked: the bytes as code units between markers.
    EXPECT_EQ(Build({B({'a'}), E(14), B({'b', 0xE9}), E(26), B({0xC3, 0xA9})}, SymbolTextBuilder::UnknownEci::Marked),
              u"a[ECI 000014]b\u00E9[/ECI]\u00E9");
    EXPECT_EQ(Build({E(1234567), B({'x'})}, SymbolTextBuilder::UnknownEci::Marked), u"[ECI 1234567]x[/ECI]");
}

TEST(SymbolText, Utf8BeyondAscii) {
    EXPECT_FALSE(SymbolTextBuilder::IsUtf8BeyondAscii({}));
    EXPECT_FALSE(SymbolTextBuilder::IsUtf8BeyondAscii(std::vector<uint8_t>{'a', 'b'}));
    EXPECT_TRUE(SymbolTextBuilder::IsUtf8BeyondAscii(std::vector<uint8_t>{'a', 0xE6, 0xBC, 0xA2}));
    EXPECT_FALSE(SymbolTextBuilder::IsUtf8BeyondAscii(std::vector<uint8_t>{0xE6, 0xBC}));
    EXPECT_FALSE(SymbolTextBuilder::IsUtf8BeyondAscii(std::vector<uint8_t>{0xF4, 0x90, 0x80, 0x80}));  // beyond U+10FFFF
}

}  // namespace
}  // namespace zelkar::recognition
