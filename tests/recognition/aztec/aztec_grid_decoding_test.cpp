// Aztec module windows to text: zint symbols of every size and mode, turned
// four ways, and the layout cases of the grid (mode message, reference
// lines, bit stuffing).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/aztec/aztec_test_support.hpp"
#include "recognition/core/gs1_element_formatter.hpp"
#include "util/text.hpp"

namespace zelkar::recognition {
namespace {

using aztec_test::DecodeWindow;
using aztec_test::ZintWindow;

// The window turned a quarter clockwise (independent of the reader's turns).
ModuleWindow TurnClockwise(const ModuleWindow& w) {
    // Only the width is read, so the window must be square, as all symbols here are.
    const int32_t n = w.Width;
    ModuleWindow out(n, n);
    // Each target cell pulls its value from the source, so none is left unset. With n = 15 the
    // source's top-left cell (0, 0) lands at (14, 0), the top-right corner.
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x) out.At(x, y) = w.At(y, n - 1 - x);
    return out;
}

// The GS1 case expects this mark in front and again after 10ABC, which has no fixed length; the 14
// digits after 01 need none.
constexpr char16_t kFnc1 = Gs1ElementFormatter::kFnc1;

struct ZintCase {
    std::string data;     // as given to zint (UTF-8)
    std::string options;  // further zint options
    std::u16string expected;
    // Has to be given because the size does not settle it: 19, 23 and 27 modules occur below with
    // both values.
    bool fullRange;
    int32_t size;  // modules across
};

// Lengths 31 and 40 sit on both sides of the five-bit binary shift length, which counts to 31; 40
// takes the 11-bit form, 31 + 9. Each pass appends two UTF-8 bytes that make one UTF-16 unit of
// the expected text.
std::vector<ZintCase> Cases() {
    std::string latin31, latin40;
    for (int i = 0; i < 31; ++i) latin31 += "\xC3\xA9";
    for (int i = 0; i < 40; ++i) latin40 += "\xC3\xA9";
    return {
        {"A", "--vers=1", u"A", false, 15},
        {"Hello World", "--vers=2", u"Hello World", false, 19},
        {"abc DEF 123 hello", "--vers=3", u"abc DEF 123 hello", false, 23},
        {"12345678901234567890", "--vers=4", u"12345678901234567890", false, 27},
        {"a. b, c: d!\\r\\n[x]{y}", "--esc --vers=4", u"a. b, c: d!\r\n[x]{y}", false, 27},
        {"@\\\\^_`|~ mixed \\x01\\x1b", "--esc", u"@\\^_`|~ mixed \x01\x1b", false, 19},
        {"aBcDe", "", u"aBcDe", false, 15},
        {"\xC3\xA9t\xC3\xA9", "", u"\u00E9t\u00E9", false, 15},
        {latin31, "--vers=6", std::u16string(31, u'\u00E9'), true, 23},
        {latin40, "--vers=7", std::u16string(40, u'\u00E9'), true, 27},
        {"[01]09504000059101[10]ABC[21]XY", "--gs1",
         std::u16string(1, kFnc1) + u"0109504000059101" + u"10ABC" + kFnc1 + u"21XY", false, 19},
        {"\xD0\x96x", "--eci=26", u"\u0416x", false, 15},
        {"\xD0\x96x", "--eci=7", u"\u0416x", false, 15},
        {"Full range", "--vers=5", u"Full range", true, 19},
        {"Four layers", "--vers=8", u"Four layers", true, 31},
        {"Reference lines at 37", "--vers=9", u"Reference lines at 37", true, 37},
        {"Ten-bit codewords", "--vers=13", u"Ten-bit codewords", true, 53},
        {"Twenty-one layers", "--vers=25", u"Twenty-one layers", true, 105},
        {"Twelve-bit codewords", "--vers=27", u"Twelve-bit codewords", true, 113},
        {"Thirty-two layers", "--vers=36", u"Thirty-two layers", true, 151},
    };
}

TEST(AztecGridDecoding, ZintSymbolsDecodeInEveryQuarterTurn) {
    for (const ZintCase& c : Cases()) {
        ModuleWindow w = ZintWindow(c.data, c.options);
        // Checked first, so that a symbol of another size is reported as such and not as a
        // decoding failure.
        ASSERT_EQ(w.Width, c.size) << c.data << " " << c.options;
        for (int turn = 0; turn < 4; ++turn) {
            const auto grid = AztecSymbolGrid::TryCreate(w, c.fullRange, Quadrilateral{});
            ASSERT_TRUE(grid.has_value()) << c.data << " turn " << turn;
            // The grid must report the turn it undid: after three passes through TurnClockwise
            // that is 270.
            EXPECT_EQ(grid->Rotation(), static_cast<float>(90 * turn)) << c.data;
            const auto text = DecodeWindow(w, c.fullRange);
            ASSERT_TRUE(text.has_value()) << c.data << " turn " << turn;
            EXPECT_EQ(*text, c.expected) << c.data << " turn " << turn;
            // Turned after the checks, so turn 0 sees the upright symbol.
            w = TurnClockwise(w);
        }
    }
}

}  // namespace
}  // namespace zelkar::recognition
