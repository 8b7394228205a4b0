// The GS1 Application Identifier table and the element-string formatter.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "recognition/core/gs1_element_formatter.hpp"
#include "symbology/gs1_ai_table.hpp"
#include "util/text.hpp"

namespace zelkar::recognition {
namespace {

// A one-character string rather than a char16_t, so that it can be joined to the u"" literals with
// + in the cases below.
const std::u16string F(1, Gs1AiTable::kFnc1);

TEST(Gs1AiTable, DefinitionLookupOfTheEncoders) {
    struct Case {
        std::u16string ai;
        bool found;
        int32_t min, max;
        bool separator;
    };
    // The lengths count the data after the AI, without the AI's own digits. A fixed length doesn't
    // settle the separator: 422, 7001 and 8006 have equal minimum and maximum and still need one,
    // while 410 does not.
    const std::vector<Case> cases = {
        {u"00", true, 18, 18, false},  {u"01", true, 14, 14, false}, {u"02", true, 14, 14, false},
        {u"10", true, 1, 20, true},    {u"17", true, 6, 6, false},   {u"21", true, 1, 20, true},
        {u"3102", true, 6, 6, false},  {u"3929", true, 1, 15, true}, {u"3932", true, 4, 18, true},
        {u"422", true, 3, 3, true},    {u"7001", true, 13, 13, true}, {u"8006", true, 18, 18, true},
        {u"410", true, 13, 13, false}, {u"99", true, 1, 90, true},
        // A variable-fourth-digit AI needs exactly four digits.
        {u"310", false, 0, 0, false},  {u"392", false, 0, 0, false}, {u"310A", false, 0, 0, false},
        {u"31020", false, 0, 0, false}, {u"1", false, 0, 0, false}, {u"", false, 0, 0, false},
        {u"14", false, 0, 0, false},   {u"0", false, 0, 0, false},
    };
    for (const auto& c : cases) {
        const Gs1Ai* e = Gs1AiTable::FindDefinition(c.ai);
        // Stops the test on a mismatch, because the field checks below would otherwise go through
        // a null pointer.
        ASSERT_EQ(e != nullptr, c.found) << Utf16ToUtf8(c.ai);
        // A row that expects no entry has nothing more to compare; its zero lengths are
        // placeholders.
        if (!e) continue;
        EXPECT_EQ(e->MinLength, c.min) << Utf16ToUtf8(c.ai);
        EXPECT_EQ(e->MaxLength, c.max) << Utf16ToUtf8(c.ai);
        EXPECT_EQ(e->EndsWithSeparator(), c.separator) << Utf16ToUtf8(c.ai);
    }
}

// No key begins another, so the order of the entries never decides; fixed
// lengths without a separator are exactly the predefined-length prefixes.
TEST(Gs1AiTable, KeysArePrefixFreeAndSeparatorsFollowThePredefinedList) {
    // The first two digits of an AI decide. A prefix that no entry uses, such as 14, does no harm,
    // because the loop goes from the entries to this list and not back.
    const std::vector<std::u16string> predefined = {u"00", u"01", u"02", u"03", u"04", u"11", u"12", u"13",
                                                    u"14", u"15", u"16", u"17", u"18", u"19", u"20", u"31",
                                                    u"32", u"33", u"34", u"35", u"36", u"41"};
    const auto entries = Gs1AiTable::Entries();
    for (const Gs1Ai& a : entries) {
        EXPECT_TRUE(a.Key.size() >= 2 && a.Key.size() <= 4);
        EXPECT_LE(a.MinLength, a.MaxLength);
        // Such a key holds the three fixed digits, and the fourth comes from the text: key 310
        // serves 3102.
        if (a.VariableFourthDigit) {
            EXPECT_EQ(a.Key.size(), 3u);
        }
        for (const Gs1Ai& b : entries) {
            // Skips the entry itself by address, not by key, so two entries with the same key
            // would still fail.
            if (&a == &b) continue;
            // Every ordered pair is visited, so one direction per pair is enough. If b's key is
            // shorter than a's, substr returns it whole and the two differ by length.
            EXPECT_NE(b.Key.substr(0, a.Key.size()), a.Key) << Utf16ToUtf8(a.Key) << " " << Utf16ToUtf8(b.Key);
        }
        bool inPredefined = false;
        for (const auto& p : predefined) inPredefined = inPredefined || a.Key.substr(0, 2) == p;
        // For fixed lengths the flag must be exactly the opposite of being in the list: too many
        // separators and too few both fail.
        if (a.IsFixedLength()) {
            EXPECT_EQ(a.NeedsSeparator, !inPredefined) << Utf16ToUtf8(a.Key);
        }
        // The other direction: a predefined prefix may not belong to an entry of variable length,
        // since a reader without a separator could not tell where its data ends.
        if (inPredefined) {
            EXPECT_TRUE(a.IsFixedLength()) << Utf16ToUtf8(a.Key);
        }
    }
}

TEST(Gs1AiTable, EntryLookupOfTheFormatterAndPriceDigits) {
    // FindEntry takes text that begins with an AI and has data behind it, whereas FindDefinition
    // wants the AI alone.
    ASSERT_NE(Gs1AiTable::FindEntry(u"3102000150"), nullptr);
    // The length to skip includes the variable digit: a key of 3 plus 1 gives 4, so the data
    // begins at 000150.
    EXPECT_EQ(Gs1AiTable::FindEntry(u"3102000150")->AiLength(), 4);
    EXPECT_EQ(Gs1AiTable::FindEntry(u"0112345678901231")->AiLength(), 2);
    // Read as AI 240 followed by the data "1". Both lookups return the same table entry, not equal
    // copies.
    EXPECT_EQ(Gs1AiTable::FindEntry(u"2401"), Gs1AiTable::FindDefinition(u"240"));
    // The three key digits match, but the fourth digit is missing, and in the next line it is a
    // letter. Neither counts as a match.
    EXPECT_EQ(Gs1AiTable::FindEntry(u"310"), nullptr);
    EXPECT_EQ(Gs1AiTable::FindEntry(u"310X12"), nullptr);
    EXPECT_EQ(Gs1AiTable::FindEntry(u"14"), nullptr);
    EXPECT_EQ(Gs1AiTable::FindEntry(u""), nullptr);

    // The fourth digit of a 392 or 393 AI is the number of decimals. The result is 0 to 3, or -1
    // for text that is not exactly such a four-digit AI.
    EXPECT_EQ(Gs1AiTable::PriceDecimalDigit(u"3922"), 2);
    EXPECT_EQ(Gs1AiTable::PriceDecimalDigit(u"3930"), 0);
    EXPECT_EQ(Gs1AiTable::PriceDecimalDigit(u"3934"), -1);  // does not fit two bits
    EXPECT_EQ(Gs1AiTable::PriceDecimalDigit(u"392"), -1);
    EXPECT_EQ(Gs1AiTable::PriceDecimalDigit(u"39220"), -1);
    EXPECT_EQ(Gs1AiTable::PriceDecimalDigit(u"3912"), -1);
    EXPECT_EQ(Gs1AiTable::PriceDecimalDigit(u"392x"), -1);
}

TEST(Gs1ElementFormatter, FormatsElementStrings) {
    struct Case {
        std::u16string input, text;
        bool gs1;
    };
    // IsGs1 is true when the input starts with FNC1 and was formatted to its end. The two failures
    // differ in their text: a fixed-length element cut short gives back the whole input with its
    // marker, an unknown AI keeps the work done so far and drops the leading marker. So FNC1 twice
    // gives one FNC1, the second being the unformatted rest.
    const std::vector<Case> cases = {
        {u"", u"", false},
        {u"0112345678901231", u"0112345678901231", false},
        // Letters and Latin-1 characters are data, never FNC1.
        {u"f0112345678901231", u"f0112345678901231", false},
        {u"i0112345678901231", u"i0112345678901231", false},
        {u"\u00E80112345678901231", u"\u00E80112345678901231", false},
        {F + u"0112345678901231", u"(01)12345678901231", true},
        {F + u"10ABC" + F + u"0112345678901231", u"(10)ABC(01)12345678901231", true},
        {F + u"0112345678901231" + u"10ABC", u"(01)12345678901231(10)ABC", true},
        // A separator after a fixed-length element is dropped too.
        {F + u"0112345678901231" + F + u"10ABC", u"(01)12345678901231(10)ABC", true},
        {F + u"10abfi\u00E8" + F + u"21x", u"(10)abfi\u00E8(21)x", true},
        {F + u"3102000150" + u"17261231", u"(3102)000150(17)261231", true},
        {F + u"7003261231120010AB", u"(7003)2612311200(10)AB", true},
        // A fixed-length element cut short: the input, unchanged.
        {F + u"01123", F + u"01123", false},
        {F + u"0112345678901231" + u"3102", F + u"0112345678901231" + u"3102", false},
        // An unknown AI: what was formatted, then the rest as it stands.
        {F + u"0112345678901231" + u"14ABC", u"(01)12345678901231" + std::u16string(u"14ABC"), false},
        {F + u"310", u"310", false},
        {F, u"", false},
        {F + F, F, false},
    };
    for (const auto& c : cases) {
        // Fixed lengths are cut by count, with or without a separator: in 7003261231120010AB, AI
        // 7003 takes the ten digits 2612311200, and the next AI starts at 10.
        const Gs1FormatResult r = Gs1ElementFormatter::FormatElementString(c.input);
        EXPECT_EQ(r.Text, c.text) << Utf16ToUtf8(c.input);
        EXPECT_EQ(r.IsGs1, c.gs1) << Utf16ToUtf8(c.input);
    }
}

// Random texts of markers, digits and letters never fail and never read
// past the input; a formatted text keeps every data character.
TEST(Gs1ElementFormatter, RandomTextsStayBounded) {
    std::mt19937 rng(7);
    // Holds the marker, digits that often form AIs, letters and an opening bracket, which is legal
    // data yet looks like the formatter's own output.
    const std::u16string alphabet = F + u"0123456789fi\u00E8A(";
    for (int n = 0; n < 2000; ++n) {
        std::u16string input;
        const size_t length = rng() % 40;
        for (size_t i = 0; i < length; ++i) input.push_back(alphabet[rng() % alphabet.size()]);
        const Gs1FormatResult r = Gs1ElementFormatter::FormatElementString(input);
        // Text that didn't format completely is checked just for returning without a failure,
        // since its result may keep markers.
        if (!r.IsGs1) continue;
        size_t data = 0;
        for (char16_t c : input) data += c != Gs1ElementFormatter::kFnc1;
        size_t kept = 0;
        // Leaves out both kinds of bracket, the ones added around AIs and any that were data.
        for (char16_t c : r.Text) kept += c != u'(' && c != u')';
        // Takes the data brackets out of the other side as well. For FNC1 + "10A(" the output is
        // "(10)A(": kept is 3, data is 4, brackets is 1. A closing bracket needs no such step
        // because the alphabet has none.
        const auto brackets = static_cast<size_t>(std::count(input.begin(), input.end(), u'('));
        EXPECT_EQ(kept, data - brackets) << Utf16ToUtf8(input);
    }
}

}  // namespace
}  // namespace zelkar::recognition
