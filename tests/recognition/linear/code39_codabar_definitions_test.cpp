// The Codabar, Code 11, Code 39 and MSI definitions: their constant answers
// and telling rows of their tables, as the narrow/wide engine reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "symbology/bar_code_read_type.hpp"
#include "recognition/linear/code39_codabar_definitions.hpp"
#include "recognition/linear/decoding_engine.hpp"

namespace zelkar::recognition::testing {
namespace {

using R = BarCodeReadType;
constexpr uint64_t Flag(R t) { return static_cast<uint64_t>(ToBits(t)); }
using W = std::vector<int32_t>;

TEST(Code39CodabarDefinitions, ConstantAnswers) {
    const struct {
        const LinearSymbologyDefinition& d;
        uint64_t type;
        // Counted in bars and spaces together: Codabar needs 7 + 7 + 7 elements and two gaps of
        // one, 23; MSI has no gaps, so 2 + 8 + 3 = 13.
        int32_t minElements;
        float quiet, minRatio, maxRatio;
        // key holds the least and greatest key for characters, then start, then stop; in the rows
        // of the next test it equals the number of wide elements, as Codabar's 0 has two and its
        // colon three. counts goes start, stop, character, so MSI's 2, 3, 8 puts the character
        // last.
        int32_t key[6], counts[3], gap, endGap;
    } cases[] = {
        {CodabarDefinition::Instance(), Flag(R::Codabar), 23, 6, 1.8f, 3.5f, {2, 3, 3, 3, 3, 3}, {7, 7, 7}, 1, 1},
        {Code11Definition::Instance(), Flag(R::Code11), 17, 6, 1.7f, 3.2f, {1, 2, 2, 2, 2, 2}, {5, 5, 5}, 1, 0},
        {Code39Definition::Instance(), Flag(R::Code39Standard), 29, 3, 1.05f, 15, {3, 3, 3, 3, 3, 3}, {9, 9, 9}, 1, 1},
        {Code39Definition::Extended(), Flag(R::Code39Extended), 29, 3, 1.05f, 15, {3, 3, 3, 3, 3, 3}, {9, 9, 9}, 1, 1},
        {MsiDefinition::Instance(), Flag(R::MSI), 13, 6, 1.8f, 3.2f, {4, 4, 1, 1, 1, 1}, {2, 3, 8}, 0, 0},
    };
    for (const auto& c : cases) {
        // The checks share their lines across all rows, so the type number in the trace tells
        // which definition failed.
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.d.GetReadType(), c.type);
        EXPECT_EQ(c.d.GetMinElementCount(), c.minElements);
        EXPECT_FLOAT_EQ(c.d.GetQuietZone(), c.quiet);
        EXPECT_FLOAT_EQ(c.d.GetMinWideRatio(), c.minRatio);
        EXPECT_FLOAT_EQ(c.d.GetMaxWideRatio(), c.maxRatio);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments; the order of the calls must stay that of key.
        EXPECT_EQ((W{c.d.GetCharacterKeyMin(), c.d.GetCharacterKeyMax(), c.d.GetStartKeyMin(), c.d.GetStartKeyMax(),
                     c.d.GetStopKeyMin(), c.d.GetStopKeyMax()}),
                  W(std::begin(c.key), std::end(c.key)));
        EXPECT_EQ((W{c.d.GetStartElementCount(), c.d.GetStopElementCount(), c.d.GetCharacterElementCount()}),
                  W(std::begin(c.counts), std::end(c.counts)));
        EXPECT_EQ(c.d.GetGapElements(u'1'), c.gap);
        EXPECT_EQ(c.d.GetGapBeforeStop(), c.endGap);
        EXPECT_EQ(c.d.GetMaxModules(), -1);
        // Start, one character and stop with their gaps make the least row.
        EXPECT_EQ(c.counts[0] + c.counts[2] + c.counts[1] + 2 * c.gap, c.minElements);
    }
}

TEST(Code39CodabarDefinitions, TellingRows) {
    const struct {
        const LinearSymbologyDefinition& d;
        int32_t kind;
        // Elements from left to right, bar first, with 1 for narrow; wide is written 2 for MSI, 3
        // for Codabar and either for Code 11 and Code 39.
        W widths;
        // A character's value is its UTF-16 code, and Codabar's start and stop are letters too,
        // but Code 39 and Code 11 give their starts plain numbers, 42 and 0.
        int16_t value;
    } cases[] = {
        {CodabarDefinition::Instance(), PatternKind::Character, {1, 1, 1, 1, 1, 3, 3}, u'0'},
        {CodabarDefinition::Instance(), PatternKind::Character, {3, 3, 1, 1, 1, 1, 1}, u'3'},
        {CodabarDefinition::Instance(), PatternKind::Character, {3, 1, 1, 1, 3, 1, 3}, u':'},
        {CodabarDefinition::Instance(), PatternKind::Start, {1, 1, 3, 3, 1, 3, 1}, u'A'},
        {CodabarDefinition::Instance(), PatternKind::Stop, {1, 1, 1, 3, 3, 3, 1}, u'D'},
        {Code39Definition::Instance(), PatternKind::Start, {1, 3, 1, 1, 3, 1, 3, 1, 1}, 42},
        {Code39Definition::Instance(), PatternKind::Character, {1, 1, 1, 3, 3, 1, 3, 1, 1}, u'0'},
        {Code39Definition::Instance(), PatternKind::Character, {3, 1, 1, 1, 1, 3, 1, 1, 3}, u'A'},
        {Code39Definition::Extended(), PatternKind::Character, {1, 1, 1, 3, 1, 3, 1, 3, 1}, u'%'},
        // Wide written 2 or 3 matches either way.
        {Code39Definition::Instance(), PatternKind::Character, {1, 1, 1, 2, 1, 2, 1, 2, 1}, u'%'},
        {Code11Definition::Instance(), PatternKind::Start, {1, 1, 2, 2, 1}, 0},
        {Code11Definition::Instance(), PatternKind::Character, {1, 1, 2, 1, 1}, u'-'},
        {Code11Definition::Instance(), PatternKind::Character, {3, 1, 1, 1, 3}, u'1'},
        {MsiDefinition::Instance(), PatternKind::Character, {1, 2, 1, 2, 1, 2, 1, 2}, u'0'},
        {MsiDefinition::Instance(), PatternKind::Character, {2, 1, 1, 2, 1, 2, 2, 1}, u'9'},
        {MsiDefinition::Instance(), PatternKind::Start, {2, 1}, MsiDefinition::kStart},
        {MsiDefinition::Instance(), PatternKind::Stop, {1, 2, 1}, MsiDefinition::kStop},
    };
    for (const auto& c : cases) {
        // Begins at -1 so that a match which leaves it unset cannot pass for Code 11's start,
        // whose value is 0.
        int16_t value = -1;
        EXPECT_TRUE(c.d.MatchCharacter(c.widths, c.kind, value)) << c.value;
        EXPECT_EQ(value, c.value);
    }
    // Start and stop patterns are held apart from the characters: Codabar's 16 are ten digits and
    // six signs without A-D, and Code 39's 43 leave out the asterisk.
    EXPECT_EQ(CodabarDefinition::Instance().GetCharacterPatterns().Count(), 16u);
    EXPECT_EQ(Code39Definition::Instance().GetCharacterPatterns().Count(), 43u);
    EXPECT_EQ(Code11Definition::Instance().GetCharacterPatterns().Count(), 11u);
    EXPECT_EQ(MsiDefinition::Instance().GetCharacterPatterns().Count(), 10u);
}

// Every Code 39 pattern has exactly three wide elements of nine, no two
// patterns alike, and the start pattern is no data character.
TEST(Code39CodabarDefinitions, Code39PatternsAreDistinct) {
    std::set<W> seen;
    for (const auto& p : Code39Definition::Instance().GetCharacterPatterns()) {
        // Counts the number 3 itself, so the table has to store wide as 3 even though matching
        // takes 2 as well.
        EXPECT_EQ(std::count(p.Widths.begin(), p.Widths.end(), 3), 3) << p.Value;
        EXPECT_TRUE(seen.insert(p.Widths).second) << p.Value;
    }
    EXPECT_FALSE(seen.count(Code39Definition::Instance().GetStartPatterns().At(0).Widths));
    std::set<W> codabar;
    for (const auto* list : {&CodabarDefinition::Instance().GetCharacterPatterns(),
                             &CodabarDefinition::Instance().GetStartPatterns()})
        for (const auto& p : *list) codabar.insert(p.Widths);
    // 16 characters and 4 starts; a smaller set would mean that two of them share their widths.
    // The stops are left out because they repeat the starts, as the next test shows.
    EXPECT_EQ(codabar.size(), 20u);
}

// A Codabar symbol may start with any of A-D and stop with any of them.
TEST(Code39CodabarDefinitions, CodabarStartsAndStopsWithAnyLetter) {
    for (char16_t letter = u'A'; letter <= u'D'; ++letter) {
        W widths;
        ASSERT_TRUE(CodabarDefinition::Instance().GetPattern(static_cast<int16_t>(letter), PatternKind::Start, widths));
        int16_t value = 0;
        // Widths fetched as a start are matched as a stop, so both kinds must give the same widths
        // the same letter.
        EXPECT_TRUE(CodabarDefinition::Instance().MatchCharacter(widths, PatternKind::Stop, value));
        EXPECT_EQ(value, static_cast<int16_t>(letter));
        EXPECT_EQ(CodabarDefinition::Instance().GetPatternLength(static_cast<int16_t>(letter)), 7);
    }
}

}  // namespace
}  // namespace zelkar::recognition::testing
