/*
 * Checks the Color value on two levels: the C++ type itself, and the C exports that hand colours
 * out as handles. The first group builds colours from components, a packed ARGB number, a
 * known-colour number or a name, compares what each form reports, and checks the table behind the
 * name lookup. The second group makes the same kinds of colour through the exports, reads them
 * back through other exports or PtrToValue, and frees the handles it got. Export calls in a test
 * share a char* error slot that starts null; since a success leaves the slot alone, one null check
 * at the end covers the calls before it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "interop/handle_table.hpp"
#include "interop/value_types/known_colors.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"
#include "util/value_types.hpp"
#include "zelkar_barcode.h"
#include "support/export_results.hpp"

using namespace zelkar;
using namespace zelkar::interop;

namespace {

using zelkar::testing::Take;

// Converts to UTF-8 so that names can be compared with plain char literals and streamed into trace
// messages.
std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }

Color Known(KnownColor k) { return Color::FromKnownColor(k); }

}  // namespace

// ---- The value --------------------------------------------------------------

TEST(Color, ComponentChecksNameTheFirstBadComponent) {
    // The components are held as signed 32-bit numbers so that rows can go below 0 and above 255.
    // The message is compared in full, so it fixes the component named, the value as passed and
    // the range.
    struct Case {
        int32_t a, r, g, b;
        const char* message;  // nullptr: succeeds
    };
    // The order of the checks shows where two components are bad: with alpha 300 and red 300 the
    // message names alpha, and with green at the lowest int32 and blue 999 it names green. The
    // lowest value is written as -2147483647 - 1 because the literal 2147483648 does not fit an
    // int, so negating it would not give an int constant.
    const Case cases[] = {
        {300, 300, 0, 0, "InvalidEx2BoundArgument, alpha, 300, 0, 255"},
        {255, 0, 0, -1, "InvalidEx2BoundArgument, blue, -1, 0, 255"},
        {255, 256, 0, 0, "InvalidEx2BoundArgument, red, 256, 0, 255"},
        {0, 0, -2147483647 - 1, 999, "InvalidEx2BoundArgument, green, -2147483648, 0, 255"},
        {255, 255, 0, 0, nullptr},
        {0, 0, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << "," << c.r << "," << c.g << "," << c.b);
        // The rows without a message are the ends of the valid range, 0 and 255, which must be
        // accepted.
        if (!c.message) {
            const Color color = Color::FromArgb(c.a, c.r, c.g, c.b);
            EXPECT_EQ(color.A(), c.a);
            EXPECT_EQ(color.R(), c.r);
            continue;
        }
        // Only ArgumentException is caught here. Another exception type leaves the test body and
        // is reported by the test framework, so the type is checked as well as the text.
        try {
            Color::FromArgb(c.a, c.r, c.g, c.b);
            ADD_FAILURE() << "no failure";
        } catch (const ArgumentException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // The forms without all four components are range-checked too: red alone in the
    // three-component form, and the new alpha in the form that takes a base colour.
    EXPECT_THROW(Color::FromArgb(256, 0, 0), ArgumentException);
    EXPECT_THROW(Color::FromArgb(-1, Known(KnownColor::Red)), ArgumentException);
}

// Reads every form of colour through all its getters, because colours with the same ARGB can still
// differ in their flags. Empty and FromArgb(0) both give 0, but only the first is empty;
// FromName("Empty") prints the same text as Empty, yet it is a named colour and not empty.
TEST(Color, FormsReadAsTheirFlagsSay) {
    struct Case {
        const char* label;
        Color color;
        bool empty, known, named, system;
        const char* name;
        const char* text;
        int32_t argb;
    };
    // A colour without a name reports its ARGB as lower-case hex without leading zeros, so
    // 0x000000FF reads "ff". A name that is not in the table is kept as written and has ARGB 0,
    // while a known one takes the table's spelling: "RED" becomes "Red". The argb column is
    // signed: 0xFFFF0000 is -65536 and 0x00FFFFFF is 16777215.
    const Case cases[] = {
        {"Empty", Color::Empty(), true, false, false, false, "0", "Color [Empty]", 0},
        {"FromArgb(0)", Color::FromArgb(0), false, false, false, false, "0", "Color [A=0, R=0, G=0, B=0]", 0},
        {"FF102030", Color::FromArgb(static_cast<int32_t>(0xFF102030u)), false, false, false, false, "ff102030",
         "Color [A=255, R=16, G=32, B=48]", static_cast<int32_t>(0xFF102030u)},
        {"000000FF", Color::FromArgb(0xFF), false, false, false, false, "ff", "Color [A=0, R=0, G=0, B=255]", 255},
        {"RED", Color::FromName(u"RED"), false, true, true, false, "Red", "Color [Red]", -65536},
        {"grey", Color::FromName(u"grey"), false, false, true, false, "grey", "Color [grey]", 0},
        {"Empty by name", Color::FromName(u"Empty"), false, false, true, false, "Empty", "Color [Empty]", 0},
        {"empty text", Color::FromName(u""), false, false, true, false, "", "Color []", 0},
        {" red", Color::FromName(u" red"), false, false, true, false, " red", "Color [ red]", 0},
        {"control", Color::FromName(u"control"), false, true, true, true, "Control", "Color [Control]",
         static_cast<int32_t>(0xFFECE9D8u)},
        {"Desktop", Color::FromName(u"Desktop"), false, true, true, true, "Desktop", "Color [Desktop]",
         static_cast<int32_t>(0xFF004E98u)},
        {"menuhighlight", Color::FromName(u"menuhighlight"), false, true, true, true, "MenuHighlight",
         "Color [MenuHighlight]", static_cast<int32_t>(0xFF3399FFu)},
        {"rebeccapurple", Color::FromName(u"rebeccapurple"), false, true, true, false, "RebeccaPurple",
         "Color [RebeccaPurple]", static_cast<int32_t>(0xFF663399u)},
        {"Transparent", Known(KnownColor::Transparent), false, true, true, false, "Transparent",
         "Color [Transparent]", 16777215},
        {"White", Known(KnownColor::White), false, true, true, false, "White", "Color [White]", -1},
        {"128 over Red", Color::FromArgb(128, Known(KnownColor::Red)), false, false, false, false, "80ff0000",
         "Color [A=128, R=255, G=0, B=0]", static_cast<int32_t>(0x80FF0000u)},
        {"0 over name", Color::FromArgb(200, Color::FromName(u"nothing")), false, false, false, false, "c8000000",
         "Color [A=200, R=0, G=0, B=0]", static_cast<int32_t>(0xC8000000u)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.color.IsEmpty(), c.empty);
        EXPECT_EQ(c.color.IsKnownColor(), c.known);
        EXPECT_EQ(c.color.IsNamedColor(), c.named);
        EXPECT_EQ(c.color.IsSystemColor(), c.system);
        EXPECT_EQ(U8(c.color.GetName()), c.name);
        EXPECT_EQ(U8(c.color.ToString()), c.text);
        EXPECT_EQ(c.color.ToArgb(), c.argb);
        // The cast to unsigned comes before the shift because a negative number would bring sign
        // bits in: -65536 shifted as unsigned gives 255, the alpha wanted, where a signed shift
        // would give -1.
        EXPECT_EQ(c.color.A(), static_cast<uint32_t>(c.argb) >> 24);
        EXPECT_EQ(c.color.B(), static_cast<uint32_t>(c.argb) & 0xFF);
    }
}

// Each text either finds a known colour by its number or stays a name-only colour. Spaces are not
// trimmed, accents are not dropped, and of the British spellings listed here none is an alias.
TEST(Color, NameLookupIgnoresCaseByCodeUnitOnly) {
    struct Case {
        std::u16string text;
        int number;  // 0: name-only colour holding the text
    };
    // "buttonface" has number 168 and "REBECCAPURPLE" 175, past the alphabetical run of web names.
    // The last row gives its length, 4, so that the NUL counts as part of the text; without the
    // length the string would end at "red" and find number 141.
    const Case cases[] = {
        {u"red", 141},           {u"ReD", 141},           {u"LIGHTGRAY", 95},       {u"lightgreen", 96},
        {u"transparent", 27},    {u"ActiveBorder", 1},    {u"buttonface", 168},      {u"REBECCAPURPLE", 175},
        {u"Wh\u0131te", 164},    // dotless i upper-cases to I
        {u"\u017Fnow", 154},     // long s upper-cases to S
        {u"gray", 78},           {u"grey", 0},            {u"darkgrey", 0},          {u"dimgrey", 0},
        {u"lightgrey", 0},       {u"darkslategrey", 0},   {u"lightslategrey", 0},    {u"slategrey", 0},
        {u"red ", 0},            {u"r\u00E9d", 0},        {u"Empty", 0},             {u"None", 0},
        {std::u16string(u"red\0", 4), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.text));
        const Color color = Color::FromName(c.text);
        EXPECT_EQ(color.KnownColor, c.number);
        // Number 0 stands for no known colour. The name must then be the only state flag, with the
        // text held exactly as it was passed.
        if (c.number == 0) {
            EXPECT_EQ(color.StateFlags, Color::kStateNameValid);
            EXPECT_EQ(color.Name, c.text);
        } else {
            // The lookup must give the very value that FromKnownColor gives. That includes an
            // empty Name field, since equality compares the fields and a stored name would make
            // the two differ.
            EXPECT_EQ(color, Known(static_cast<KnownColor>(c.number)));
            EXPECT_TRUE(color.Name.empty());
        }
    }
}

// Walks the numbers from 1 to kKnownColorCount and checks name, reverse lookup, kind and alpha of
// each entry. Adding or moving an entry means changing the ranges and totals below as well.
TEST(Color, KnownColorTableIsComplete) {
    int system = 0, web = 0;
    for (int n = 1; n <= kKnownColorCount; ++n) {
        const std::u16string name(KnownColorName(n));
        SCOPED_TRACE(U8(name));
        ASSERT_FALSE(name.empty());
        // Every name finds its own number, in any case.
        std::u16string lower;
        for (char16_t ch : name) lower += AsciiToLower(ch);
        EXPECT_EQ(KnownColorByName(name), n);
        EXPECT_EQ(KnownColorByName(lower), n);
        const KnownColorKind kind = KnownColorKindOf(n);
        // System colours sit in two ranges: 1 to 26 gives 26 and 168 to 174 gives 7, together the
        // 33 expected below. The web colours are 27 to 167, which is 141, and 175, which makes
        // 142.
        const bool isSystem = (n >= 1 && n <= 26) || (n >= 168 && n <= 174);
        EXPECT_EQ(kind, isSystem ? KnownColorKind::System : KnownColorKind::Web);
        (isSystem ? system : web)++;
        // Every web colour but Transparent is opaque.
        if (n != 27) {
            // Number 27 is Transparent, 0x00FFFFFF, whose alpha byte is 0, so it is left out of
            // this check.
            EXPECT_EQ(KnownColorToArgb(n) >> 24, 0xFFu);
        }
    }
    EXPECT_EQ(system, 33);
    EXPECT_EQ(web, 142);
    // The table functions accept 0 and answer with None and ARGB 0, whereas Color::FromKnownColor
    // throws for 0 and for 176, the numbers just outside the table.
    EXPECT_EQ(KnownColorKindOf(0), KnownColorKind::None);
    EXPECT_EQ(KnownColorToArgb(0), 0u);
    // Web names after Transparent are in alphabetical order.
    for (int n = 29; n <= 167; ++n) EXPECT_LT(KnownColorName(n - 1), KnownColorName(n)) << n;
    // A few values against CSS.
    EXPECT_EQ(KnownColorToArgb(static_cast<int>(KnownColor::Green)), 0xFF008000u);
    EXPECT_EQ(KnownColorToArgb(static_cast<int>(KnownColor::Gray)), 0xFF808080u);
    EXPECT_EQ(KnownColorToArgb(static_cast<int>(KnownColor::Lime)), 0xFF00FF00u);
    EXPECT_EQ(KnownColorToArgb(static_cast<int>(KnownColor::Maroon)), 0xFF800000u);
    EXPECT_EQ(KnownColorToArgb(static_cast<int>(KnownColor::Purple)), 0xFF800080u);
    EXPECT_EQ(KnownColorToArgb(static_cast<int>(KnownColor::GreenYellow)), 0xFFADFF2Fu);
    EXPECT_EQ(KnownColorToArgb(static_cast<int>(KnownColor::ButtonShadow)), 0xFFA0A0A0u);
    EXPECT_THROW(Color::FromKnownColor(KnownColor::None), ArgumentOutOfRangeException);
    EXPECT_THROW(Color::FromKnownColor(static_cast<KnownColor>(176)), ArgumentOutOfRangeException);
}

// Expected values come from the largest and smallest component. Brightness is their sum over 510.
// For 336699 they are 153 and 51: brightness is 204/510, saturation 102/204 = 0.5, and hue, with
// blue largest, 60 * (4 + (51 - 102)/102) = 210.
TEST(Color, BrightnessHueAndSaturation) {
    struct Case {
        uint32_t argb;
        float hue, saturation, brightness;
    };
    // Above half brightness the saturation divides by 510 minus the sum. For FF8040 the difference
    // is 255 - 64 = 191 and the divisor 510 - 319 = 191, which gives 1. Greys have no difference
    // at all, so both hue and saturation are 0.
    const Case cases[] = {
        {0xFF000000, 0, 0, 0},
        {0xFFFFFFFF, 0, 0, 1},
        {0xFF808080, 0, 0, 256.0f / 510.0f},
        {0x00FF0000, 0, 1, 0.5f},  // alpha takes no part
        {0xFF00FF00, 120, 1, 0.5f},
        {0xFF0000FF, 240, 1, 0.5f},
        {0xFF00FFFF, 180, 1, 0.5f},
        {0xFFFF00FF, 300, 1, 0.5f},
        {0xFFFFFF00, 60, 1, 0.5f},  // tie of red and green: red branch
        {0xFF336699, 210, 0.5f, 204.0f / 510.0f},
        {0xFFFF8040, 60.0f * (64.0f / 191.0f), 1, 319.0f / 510.0f},
        {0xFFC0FFEE, 60.0f * (static_cast<float>(238 - 192) / 63.0f + 2.0f), 63.0f / 63.0f, 447.0f / 510.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.argb);
        const Color color = Color::FromArgb(static_cast<int32_t>(c.argb));
        EXPECT_FLOAT_EQ(color.GetHue(), c.hue);
        EXPECT_FLOAT_EQ(color.GetSaturation(), c.saturation);
        EXPECT_FLOAT_EQ(color.GetBrightness(), c.brightness);
    }
    // Known colours read their table value.
    EXPECT_EQ(Known(KnownColor::Lime).GetHue(), 120.0f);
    EXPECT_EQ(Known(KnownColor::Black).GetBrightness(), 0.0f);
    // "grey" is not a known name, so the colour reads as ARGB 0 and its brightness is 0.
    EXPECT_EQ(Color::FromName(u"grey").GetBrightness(), 0.0f);
}

// Two colours are equal only when value, name, state and known number all agree, so the way a
// colour was made matters. Name-only colours compare by exact text, unlike the lookup: "red" finds
// Red, but "foo" and "FOO" differ.
TEST(Color, EqualityComparesEveryComponent) {
    const Color red = Known(KnownColor::Red);
    struct Case {
        const char* label;
        Color a, b;
        bool equal;
    };
    const Case cases[] = {
        {"known vs ARGB", red, Color::FromArgb(255, 255, 0, 0), false},
        {"name lookup", Color::FromName(u"red"), red, true},
        {"FromArgb(0) vs Empty", Color::FromArgb(0), Color::Empty(), false},
        {"names differing in case", Color::FromName(u"foo"), Color::FromName(u"FOO"), false},
        {"same name", Color::FromName(u"foo"), Color::FromName(u"foo"), true},
        {"new alpha loses identity", Color::FromArgb(255, red), red, false},
        {"same ARGB", Color::FromArgb(1, 2, 3, 4), Color::FromArgb(0x01020304), true},
        {"empty name vs empty", Color::FromName(u""), Color::Empty(), false},
        {"Transparent vs its ARGB", Known(KnownColor::Transparent), Color::FromArgb(0x00FFFFFF), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
        EXPECT_EQ(c.a.Equals(c.b), c.equal);
        // Equal colours must hash alike. The reverse is not asked for in the loop, as unequal
        // values may share a hash; the picked pairs further down are expected to differ.
        if (c.equal) {
            EXPECT_EQ(c.a.GetHashCode(), c.b.GetHashCode());
        }
    }
    EXPECT_EQ(red.ToArgb(), Color::FromArgb(255, 255, 0, 0).ToArgb());
    // A name-only colour hashes its name alone; distinct forms spread.
    Color renamed = Color::FromName(u"foo");
    EXPECT_EQ(renamed.GetHashCode(), Color::FromName(u"foo").GetHashCode());
    EXPECT_NE(Color::FromArgb(1).GetHashCode(), Color::FromArgb(2).GetHashCode());
    EXPECT_NE(red.GetHashCode(), Color::FromArgb(255, 255, 0, 0).GetHashCode());
}

// Eight threads look up the same name at once. Each writes its own element of a vector sized
// beforehand, so the results need no lock, and t is captured by value because the loop goes on
// changing it.
TEST(Color, FirstLookupIsSafeFromManyThreads) {
    std::vector<std::thread> threads;
    std::vector<int> found(8);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] { found[static_cast<size_t>(t)] = Color::FromName(u"cornflowerblue").KnownColor; });
    }
    // All threads are joined before the results are read, since a join makes their writes visible
    // here.
    for (auto& th : threads) th.join();
    for (int f : found) EXPECT_EQ(f, static_cast<int>(KnownColor::CornflowerBlue));
}

// ---- The exports ------------------------------------------------------------

TEST(ColorExports, ZeroHandleReadsAsEmptyWithoutFailure) {
    char* error = nullptr;
    EXPECT_EQ(Color_get_R(0, &error), 0);
    EXPECT_EQ(Color_get_IsEmpty(0, &error), 1);
    EXPECT_EQ(Take(Color_get_Name(0, &error)), "0");
    // A handle number that is not in the table reads like 0, as the empty colour and not as a
    // failure.
    EXPECT_EQ(Take(Color_ToString(987654321, &error)), "Color [Empty]");
    // Color_Empty registers a value and returns a real handle. That handle differs from 0 as a
    // number, but the equality export compares the colours behind the two, so they count as equal.
    const ZelkarHandle empty = Color_Empty(&error);
    EXPECT_NE(empty, 0);
    EXPECT_EQ(Color_op_Equality(0, empty, &error), 1);
    EXPECT_EQ(Color_op_Inequality(0, empty, &error), 0);
    EXPECT_EQ(error, nullptr);
    Zelkar_FreeHandle(empty);
}

// Two calls of the same getter give two handles with equal values, so handle numbers must not be
// used to compare colours, and each handle has to be freed by itself.
TEST(ColorExports, EveryColourResultIsANewHandle) {
    char* error = nullptr;
    const ZelkarHandle a = Color_get_Red(&error);
    const ZelkarHandle b = Color_get_Red(&error);
    const ZelkarHandle e1 = Color_Empty(&error);
    const ZelkarHandle e2 = Color_Empty(&error);
    EXPECT_NE(a, b);
    EXPECT_NE(e1, e2);
    EXPECT_EQ(Color_op_Equality(a, b, &error), 1);
    EXPECT_EQ(PtrToValue<Color>(a), Known(KnownColor::Red));
    // Red built from components has the ARGB of the known Red, -65536, but lacks its identity, so
    // the two are unequal.
    const ZelkarHandle argb = Color_FromArgbRGB(255, 0, 0, &error);
    EXPECT_EQ(Color_op_Equality(a, argb, &error), 0);
    EXPECT_EQ(Color_ToArgb(a, &error), -65536);
    EXPECT_EQ(Color_ToArgb(argb, &error), -65536);
    // The base colour's handle keeps its value.
    const ZelkarHandle faded = Color_FromArgbAB(0, a, &error);
    // Alpha 0 over Red leaves 0x00FF0000, which is 16711680. The result is no longer a known
    // colour, so its name is the hex text "ff0000".
    EXPECT_EQ(Color_ToArgb(faded, &error), 16711680);
    EXPECT_EQ(Take(Color_get_Name(faded, &error)), "ff0000");
    EXPECT_EQ(Color_get_IsKnownColor(a, &error), 1);
    EXPECT_EQ(error, nullptr);
    for (ZelkarHandle h : {a, b, e1, e2, argb, faded}) Zelkar_FreeHandle(h);
}

TEST(ColorExports, GettersAreKnownColoursOfTheirNames) {
    struct Case {
        ZelkarHandle (*getter)(char**);
        KnownColor color;
    };
    const Case cases[] = {
        {Color_get_Transparent, KnownColor::Transparent}, {Color_get_AliceBlue, KnownColor::AliceBlue},
        {Color_get_LightGreen, KnownColor::LightGreen},   {Color_get_LightGray, KnownColor::LightGray},
        {Color_get_Red, KnownColor::Red},                 {Color_get_YellowGreen, KnownColor::YellowGreen},
    };
    char* error = nullptr;
    for (const auto& c : cases) {
        const ZelkarHandle h = c.getter(&error);
        EXPECT_EQ(PtrToValue<Color>(h), Known(c.color)) << static_cast<int>(c.color);
        Zelkar_FreeHandle(h);
    }
    const ZelkarHandle transparent = Color_get_Transparent(&error);
    EXPECT_EQ(Color_ToArgb(transparent, &error), 16777215);
    EXPECT_EQ(Color_get_A(transparent, &error), 0);
    const ZelkarHandle lime = Color_get_Lime(&error);
    EXPECT_EQ(Color_GetHue(lime, &error), 120.0f);
    const ZelkarHandle desktop = Color_FromName("Desktop", &error);
    EXPECT_EQ(Color_get_IsSystemColor(desktop, &error), 1);
    EXPECT_EQ(Color_ToArgb(desktop, &error), static_cast<int32_t>(0xFF004E98u));
    // A null name is taken as empty text: the result is a named colour that prints "Color []", not
    // the empty colour that prints "Color [Empty]".
    const ZelkarHandle nameless = Color_FromName(nullptr, &error);
    EXPECT_EQ(Take(Color_ToString(nameless, &error)), "Color []");
    EXPECT_EQ(error, nullptr);
    for (ZelkarHandle h : {transparent, lime, desktop, nameless}) Zelkar_FreeHandle(h);
}

TEST(ColorExports, FailuresGoThroughTheSlotAndRegisterNothing) {
    const ZelkarHandle point = ValueToPtr(Point{1, 2});
    const ZelkarHandle red = ValueToPtr(Known(KnownColor::Red));
    // Counted after the two inputs are registered, so a failing call that left a handle behind
    // would raise the number.
    const size_t before = HandleTable::Instance().Count();

    // The calls are lambdas without captures, since only those convert to a function pointer. That
    // is why the two handles come in as parameters even where a row ignores them.
    struct Case {
        const char* label;
        ZelkarHandle (*call)(ZelkarHandle point, ZelkarHandle red, char** error);
        const char* begins;  // start of the error text
        const char* contains;
    };
    const Case cases[] = {
        {"red 256", [](ZelkarHandle, ZelkarHandle, char** e) { return Color_FromArgbRGB(256, 0, 0, e); },
         "InvalidEx2BoundArgument, red, 256, 0, 255:", "Color_FromArgbRGB"},
        {"alpha -1 over Red", [](ZelkarHandle, ZelkarHandle r, char** e) { return Color_FromArgbAB(-1, r, e); },
         "InvalidEx2BoundArgument, alpha, -1, 0, 255:", "Color_FromArgbAB"},
        {"blue -1", [](ZelkarHandle, ZelkarHandle, char** e) { return Color_FromArgbARGB(255, 0, 0, -1, e); },
         "InvalidEx2BoundArgument, blue, -1, 0, 255:", "Color_FromArgbARGB"},
        // The base is read before alpha is checked.
        {"point base, bad alpha", [](ZelkarHandle p, ZelkarHandle, char** e) { return Color_FromArgbAB(999, p, e); },
         "Unable to cast", "Color_FromArgbAB"},
        {"point as colour",
         [](ZelkarHandle p, ZelkarHandle, char** e) { return static_cast<ZelkarHandle>(Color_get_R(p, e)); },
         "Unable to cast", "Color_get_R"},
        {"equality with a point",
         [](ZelkarHandle p, ZelkarHandle r, char** e) { return static_cast<ZelkarHandle>(Color_op_Equality(r, p, e)); },
         "Unable to cast", "Color_op_Equality"},
        {"name of a point",
         [](ZelkarHandle p, ZelkarHandle, char** e) { return reinterpret_cast<ZelkarHandle>(Color_get_Name(p, e)); },
         "Unable to cast", "Color_get_Name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new slot for every row, so the text found in it can only come from this row's call.
        char* error = nullptr;
        // The rows cast int and pointer results to a handle, so this one comparison covers a zero
        // number, a zero handle and a null string.
        EXPECT_EQ(c.call(point, red, &error), 0);
        ASSERT_NE(error, nullptr);
        const std::string text = Take(error);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(text.rfind(c.begins, 0), 0u) << text;
        EXPECT_NE(text.find(c.contains), std::string::npos) << text;
        EXPECT_EQ(HandleTable::Instance().Count(), before);
    }
    // Float results are 0 on failure; a null slot is accepted.
    EXPECT_EQ(Color_GetHue(point, nullptr), 0.0f);
    // Equals takes any handle: a point, 0 or an unknown handle give false without failure.
    char* error = nullptr;
    // Color_Equals is more lenient than Color_op_Equality, which fails on a point. It also treats
    // 0 differently: Equals(0, 0) is false, while the operator reads 0 as the empty colour and
    // finds it equal to one.
    EXPECT_EQ(Color_Equals(red, point, &error), 0);
    EXPECT_EQ(Color_Equals(red, 0, &error), 0);
    EXPECT_EQ(Color_Equals(red, 987654321, &error), 0);
    EXPECT_EQ(Color_Equals(red, red, &error), 1);
    EXPECT_EQ(Color_Equals(0, 0, &error), 0);
    EXPECT_EQ(error, nullptr);
    // A success leaves an earlier error text in place.
    char* kept = nullptr;
    Color_FromArgbRGB(-5, 0, 0, &kept);
    char* const earlier = kept;
    const ZelkarHandle ok = Color_FromArgbRGB(5, 0, 0, &kept);
    EXPECT_NE(ok, 0);
    // Pointers are compared, not texts: the slot must still hold the same block, which the caller
    // then frees once.
    EXPECT_EQ(kept, earlier);
    Zelkar_FreeHGlobal(kept);
    Zelkar_FreeHandle(ok);
    Zelkar_FreeHandle(point);
    Zelkar_FreeHandle(red);
}

// Zelkar_CreateColor has no error slot, so the 0 it returns for a component of 256 is the only
// sign of failure.
TEST(ColorExports, CreateColorMatchesFromArgbARGB) {
    char* error = nullptr;
    const ZelkarHandle a = Zelkar_CreateColor(255, 0, 0, 0);
    const ZelkarHandle b = Color_FromArgbARGB(255, 0, 0, 0, &error);
    EXPECT_EQ(Color_op_Equality(a, b, &error), 1);
    EXPECT_EQ(Take(Color_ToString(a, &error)), "Color [A=255, R=0, G=0, B=0]");
    EXPECT_EQ(Zelkar_CreateColor(0, 0, 256, 0), 0);
    Zelkar_FreeHandle(a);
    Zelkar_FreeHandle(b);
}
