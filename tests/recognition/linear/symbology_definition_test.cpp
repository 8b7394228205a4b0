// Symbology definitions: pattern lists, matching by kind, pattern lengths and
// the two readings of the wide elements.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "recognition/linear/code128_definition.hpp"
#include "recognition/linear/ean_upc_definitions.hpp"
#include "recognition/linear/symbology_definition.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {
namespace {

using W = std::vector<int32_t>;

// A two-width table in the wide = 2 notation with one start, one stop and
// three characters; value 42 is both start and stop, 7 only a character.
class TestTwoWidth final : public TwoWidthDefinition {
public:
    TestTwoWidth() {
        start_.Add({1, 2, 1, 1, 2, 1, 1, 1, 1}, 42);
        stop_.Add({1, 2, 1, 1, 2, 1, 1, 1, 1}, 42);
        characters_.Add({1, 2, 1, 1, 2, 1, 1, 1, 1}, 65);
        characters_.Add({2, 1, 1, 1, 1, 2, 1, 1, 2}, 66);
        characters_.Add({1, 1, 2, 1, 1, 2, 1, 1, 2}, 7);
        FillStrings();
    }
    uint64_t GetReadType() const override { return 4; }
    int32_t GetMinElementCount() const override { return 29; }
    float GetQuietZone() const override { return 3; }
    float GetMinWideRatio() const override { return 1.05f; }
    float GetMaxWideRatio() const override { return 15; }
    int32_t GetCharacterKeyMin() const override { return 3; }
    int32_t GetCharacterKeyMax() const override { return 3; }
    int32_t GetStartKeyMin() const override { return 3; }
    int32_t GetStartKeyMax() const override { return 3; }
    int32_t GetStopKeyMin() const override { return 3; }
    int32_t GetStopKeyMax() const override { return 3; }
    int32_t GetStartElementCount() const override { return 9; }
    int32_t GetStopElementCount() const override { return 9; }
    int32_t GetCharacterElementCount() const override { return 9; }
};

// A multi-width table whose start and character of value 5 differ in length;
// its stop list stays empty.
class TestMultiWidth final : public MultiWidthDefinition {
public:
    TestMultiWidth() {
        start_.Add({2, 1, 1, 4, 1, 2}, 5);
        characters_.Add({2, 1, 2, 2, 2, 2}, 0);
        characters_.Add({1, 1, 3}, 5);
        characters_.Add({3, 1, 1, 1}, 9);
    }
    uint64_t GetReadType() const override { return 0x40; }
    int32_t GetMinElementCount() const override { return 19; }
    float GetQuietZone() const override { return 10; }
    float GetMinWideRatio() const override { return 1; }
    float GetMaxWideRatio() const override { return 4; }
    int32_t GetCharacterKeyMin() const override { return 0; }
    int32_t GetCharacterKeyMax() const override { return 0; }
    int32_t GetStartKeyMin() const override { return 0; }
    int32_t GetStartKeyMax() const override { return 0; }
    int32_t GetStopKeyMin() const override { return 0; }
    int32_t GetStopKeyMax() const override { return 0; }
    int32_t GetStartElementCount() const override { return 6; }
    int32_t GetStopElementCount() const override { return 7; }
    int32_t GetCharacterElementCount() const override { return 6; }
    int32_t GetMaxModules() const override { return 4; }
};

TEST(ElementPatternList, SearchesInInsertionOrder) {
    ElementPatternList list;
    list.Add({1, 1, 2}, 10);
    list.Add({2, 1, 1}, 11);
    list.Add({1, 1, 2}, 12);  // a later equal pattern is never found
    list.Add({3, 3}, 11);
    int16_t value = -1;
    EXPECT_TRUE(list.Match(W{1, 1, 2}, value));
    EXPECT_EQ(value, 10);
    EXPECT_TRUE(list.Match(W{3, 3}, value));
    EXPECT_EQ(value, 11);
    value = -1;
    EXPECT_FALSE(list.Match(W{1, 1}, value));  // a prefix is not equal
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(list.Match(W{1, 1, 2, 0}, value));

    W widths{9};
    EXPECT_TRUE(list.FindByValue(11, widths));
    EXPECT_EQ(widths, (W{2, 1, 1}));
    EXPECT_FALSE(list.FindByValue(13, widths));
    EXPECT_TRUE(widths.empty());

    EXPECT_TRUE(list.Contains(W{3, 3}));
    EXPECT_FALSE(list.Contains(W{3, 3, 3}));
    EXPECT_FALSE(list.Contains(W{}));

    // The pattern keeps its own copy of the widths.
    W source{4, 4};
    list.Add(source, 20);
    source[0] = 5;
    EXPECT_EQ(list.At(4).Widths, (W{4, 4}));
    EXPECT_THROW(list.At(5), ArgumentOutOfRangeException);
}

TEST(ElementPatternList, ManyPatternsKeepTheFirstOfEachWidthList) {
    // Every list of three widths 1 to 6 twice over, the second time with
    // other values: each query finds its first pattern, however the list grew.
    ElementPatternList list;
    auto value = [](int a, int b, int c) { return static_cast<int16_t>(100 * a + 10 * b + c); };
    for (int pass = 0; pass < 2; ++pass)
        for (int a = 1; a <= 6; ++a)
            for (int b = 1; b <= 6; ++b)
                for (int c = 1; c <= 6; ++c) list.Add({a, b, c}, static_cast<int16_t>(value(a, b, c) + 1000 * pass));
    ASSERT_EQ(list.Count(), 432u);
    for (int a = 1; a <= 6; ++a)
        for (int b = 1; b <= 6; ++b)
            for (int c = 1; c <= 6; ++c) {
                int16_t found = -1;
                ASSERT_TRUE(list.Match(W{a, b, c}, found));
                EXPECT_EQ(found, value(a, b, c));
            }
    int16_t found = -1;
    EXPECT_FALSE(list.Match(W{7, 1, 1}, found));
    EXPECT_FALSE(list.Match(W{1, 1, 1, 1}, found));
    // Widths beyond what packs (16 and more, or more than 15 of them) are
    // searched one by one, in order.
    list.Add({16, 1, 1}, 5);
    list.Add({1, 2, 3}, 6);
    EXPECT_TRUE(list.Match(W{16, 1, 1}, found));
    EXPECT_EQ(found, 5);
    EXPECT_TRUE(list.Match(W{1, 2, 3}, found));
    EXPECT_EQ(found, value(1, 2, 3));
    list.Clear();
    EXPECT_FALSE(list.Match(W{1, 2, 3}, found));
    EXPECT_FALSE(list.Contains(W{1, 2, 3}));
    list.Add({1, 2, 3}, 7);
    EXPECT_TRUE(list.Match(W{1, 2, 3}, found));
    EXPECT_EQ(found, 7);
}

TEST(ElementPatternList, FindsTheFirstPatternOfEachValue) {
    // Values out of order, below the first one, repeated and far apart (the
    // spread list is searched one by one): each finds its first pattern.
    struct Case {
        const char* label;
        std::vector<std::pair<W, int16_t>> added;
        std::vector<std::pair<int16_t, W>> found;  // an empty list: no pattern
    };
    const Case cases[] = {
        {"ordered", {{{1, 1}, 0}, {{2, 1}, 1}, {{3, 1}, 2}}, {{0, {1, 1}}, {2, {3, 1}}, {3, {}}, {-1, {}}}},
        {"repeated value", {{{1, 2}, 7}, {{2, 2}, 7}, {{3, 2}, 8}}, {{7, {1, 2}}, {8, {3, 2}}, {6, {}}}},
        {"below the first", {{{4, 1}, 50}, {{5, 1}, 3}, {{6, 1}, -20}, {{7, 1}, 3}},
         {{50, {4, 1}}, {3, {5, 1}}, {-20, {6, 1}}, {0, {}}, {49, {}}}},
        {"far apart", {{{1, 3}, -30000}, {{2, 3}, 30000}, {{3, 3}, 5}, {{4, 3}, 30000}},
         {{-30000, {1, 3}}, {30000, {2, 3}}, {5, {3, 3}}, {0, {}}}},
    };
    for (const Case& c : cases) {
        ElementPatternList list;
        for (const auto& [widths, value] : c.added) list.Add(widths, value);
        for (const auto& [value, widths] : c.found) {
            const ElementPattern* p = list.FindValue(value);
            W copy{9};
            EXPECT_EQ(list.FindByValue(value, copy), !widths.empty()) << c.label << " value " << value;
            EXPECT_EQ(copy, widths) << c.label << " value " << value;
            if (widths.empty()) {
                EXPECT_EQ(p, nullptr) << c.label << " value " << value;
            } else {
                ASSERT_NE(p, nullptr) << c.label << " value " << value;
                EXPECT_EQ(p->Widths, widths) << c.label;
                EXPECT_EQ(p->Value, value) << c.label;
            }
        }
        list.Clear();
        for (const auto& [value, widths] : c.found) EXPECT_EQ(list.FindValue(value), nullptr) << c.label;
        list.Add({1, 1, 1}, 12);
        ASSERT_NE(list.FindValue(12), nullptr) << c.label;
        EXPECT_EQ(list.FindValue(12)->Widths, (W{1, 1, 1})) << c.label;
    }
    // The definitions find their patterns by value and kind without a copy;
    // the EAN/UPC guarded kinds come from their own lists.
    const EanUpcDefinition& ean = EanUpcDefinition::Ean13();
    ASSERT_NE(ean.FindPattern(EanUpcDefinition::kGuardValue, PatternKind::CentreGuard), nullptr);
    EXPECT_EQ(ean.FindPattern(EanUpcDefinition::kGuardValue, PatternKind::CentreGuard)->Widths, (W{1, 1, 1, 1, 1}));
    EXPECT_EQ(ean.FindPattern(EanUpcDefinition::kGuardValue, PatternKind::Character), nullptr);
    ASSERT_NE(ean.FindPattern(13, PatternKind::LeftHalf), nullptr);
    EXPECT_EQ(ean.FindPattern(13, PatternKind::LeftHalf)->Widths, (W{1, 1, 4, 1}));
    EXPECT_EQ(ean.FindPattern(23, PatternKind::LeftHalf), nullptr);
    EXPECT_EQ(EanUpcDefinition::Upca().FindPattern(13, PatternKind::LeftHalf), nullptr);
    EXPECT_EQ(ean.GetPatternLength(EanUpcDefinition::kGuardValue), 5);
    EXPECT_EQ(ean.GetPatternLength(EanUpcDefinition::kStartValue), 3);
    EXPECT_EQ(ean.GetPatternLength(23), 4);
    EXPECT_EQ(ean.GetPatternLength(99), -1);
}

TEST(ElementPatternList, ModuleTotalOfItsPatterns) {
    ElementPatternList list;
    EXPECT_EQ(list.ModuleTotal(), 0);
    list.Add({3, 2, 1, 1}, 0);
    list.Add({2, 2, 2, 1}, 1);
    EXPECT_EQ(list.ModuleTotal(), 7);
    list.Add({1, 1, 1}, 2);  // a pattern of another width: no common total
    EXPECT_EQ(list.ModuleTotal(), 0);
    list.Clear();
    list.Add({1, 1, 1}, 2);
    EXPECT_EQ(list.ModuleTotal(), 3);
    // The definitions' lists: EAN/UPC halves 7, centre guard 5, UPC-E stop 6, Code 128 characters 11.
    EXPECT_EQ(EanUpcDefinition::Ean13().ModulesOfKind(PatternKind::LeftHalf), 7);
    EXPECT_EQ(EanUpcDefinition::Ean13().ModulesOfKind(PatternKind::CentreGuard), 5);
    EXPECT_EQ(UpceDefinition::Instance().ModulesOfKind(PatternKind::Stop), 6);
    EXPECT_EQ(Code128Definition::Instance().ModulesOfKind(PatternKind::Character), 11);
}

TEST(LinearSymbologyDefinition, MatchesByKindAndCount) {
    const TestMultiWidth def;
    int16_t value = -1;
    EXPECT_TRUE(def.MatchCharacter(W{2, 1, 1, 4, 1, 2}, PatternKind::Start, value));
    EXPECT_EQ(value, 5);
    EXPECT_TRUE(def.MatchCharacter(W{2, 1, 2, 2, 2, 2}, PatternKind::Character, value));
    EXPECT_EQ(value, 0);
    // Only queries as long as the kind's first pattern are searched: the
    // three-element character 5 is never found.
    value = -1;
    EXPECT_FALSE(def.MatchCharacter(W{1, 1, 3}, PatternKind::Character, value));
    EXPECT_EQ(value, 0);
    // Kinds other than 0, 1 and 5 find nothing; an empty list is a failure.
    for (int32_t kind : {2, 3, 4, -1, 6}) {
        value = -1;
        EXPECT_FALSE(def.MatchCharacter(W{2, 1, 1, 4, 1, 2}, kind, value)) << kind;
        EXPECT_EQ(value, 0);
    }
    EXPECT_THROW(def.MatchCharacter(W{1, 1, 1, 1, 1, 1, 1}, PatternKind::Stop, value), ArgumentOutOfRangeException);

    W widths;
    EXPECT_TRUE(def.GetPattern(9, PatternKind::Character, widths));
    EXPECT_EQ(widths, (W{3, 1, 1, 1}));
    EXPECT_FALSE(def.GetPattern(9, PatternKind::Start, widths));
    EXPECT_FALSE(def.GetPattern(9, 2, widths));
    EXPECT_FALSE(def.GetPattern(9, PatternKind::Stop, widths));  // empty list: no failure here

    EXPECT_EQ(def.GetPatternLength(9), 4);
    EXPECT_EQ(def.GetPatternLength(0), 6);
    EXPECT_EQ(def.GetPatternLength(77), -1);
    try {
        def.GetPatternLength(5);
        FAIL() << "lengths 6 and 3 differ";
    } catch (const InvalidOperationException& e) {
        EXPECT_NE(std::string(e.what()).find("0x40"), std::string::npos) << e.what();
    }
    EXPECT_EQ(def.GetGapElements(0), 0);
    EXPECT_EQ(def.GetGapBeforeStop(), 0);
}

TEST(LinearSymbologyDefinition, PatternLengthsKeptForLaterCalls) {
    // The lengths are worked out for the whole value range on first use:
    // from several threads at once, and again afterwards, every value gives
    // the same answer (the failure for 5 included), values between and
    // beyond the patterns' values none.
    const TestMultiWidth def;
    const std::vector<std::pair<int16_t, int32_t>> expected = {
        {0, 6}, {9, 4}, {1, -1}, {4, -1}, {8, -1}, {10, -1}, {-1, -1}, {INT16_MIN, -1}, {INT16_MAX, -1}};
    auto check = [&] {
        for (const auto& [value, length] : expected) EXPECT_EQ(def.GetPatternLength(value), length) << value;
        EXPECT_THROW(def.GetPatternLength(5), InvalidOperationException);
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) threads.emplace_back(check);
    for (std::thread& t : threads) t.join();
    check();
}

TEST(TwoWidthDefinition, ClassifiesWideElements) {
    const struct {
        W in, out;
    } cases[] = {
        {{1, 3, 1, 1, 3}, {1, 2, 1, 1, 2}},
        {{1, 2, 1, 1, 2}, {1, 3, 1, 1, 3}},
        {{2, 4}, {3, 3}},
        {{1, 1, 1}, {1, 1, 1}},
        {{3, 4, 0, 1}, {2, 2, 2, 1}},
        {{}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(TwoWidthDefinition::ClassifyWidths(c.in), c.out);

    EXPECT_EQ(TwoWidthDefinition::ToNarrowWideString(W{1, 2, 1}, 1), u"nwn");
    EXPECT_EQ(TwoWidthDefinition::ToNarrowWideString(W{3}, 2), u"n");  // 3 <= 2 * 1.5
    EXPECT_EQ(TwoWidthDefinition::ToNarrowWideString(W{4}, 2), u"w");
    EXPECT_EQ(TwoWidthDefinition::ToNarrowWideString(W{}, 1), u"");
    EXPECT_FALSE(TwoWidthDefinition::ToNarrowWideString(W{1}, 0).has_value());
    EXPECT_FALSE(TwoWidthDefinition::ToNarrowWideString(W{1}, -3).has_value());
}

TEST(TwoWidthDefinition, MatchesEitherNotationOfWide) {
    const TestTwoWidth def;
    EXPECT_EQ(def.GetMaxModules(), -1);
    int16_t value = 0;
    // Measured with wide = 3, matched through the second attempt.
    EXPECT_TRUE(def.MatchCharacter(W{1, 3, 1, 1, 3, 1, 1, 1, 1}, PatternKind::Character, value));
    EXPECT_EQ(value, 65);
    EXPECT_TRUE(def.MatchCharacter(W{3, 1, 1, 1, 1, 3, 1, 1, 3}, PatternKind::Character, value));
    EXPECT_EQ(value, 66);
    EXPECT_TRUE(def.MatchCharacter(W{1, 2, 1, 1, 2, 1, 1, 1, 1}, PatternKind::Stop, value));
    EXPECT_EQ(value, 42);
    EXPECT_TRUE(def.MatchCharacter(W{1, 1, 2, 1, 1, 2, 1, 1, 2}, PatternKind::Character, value));
    EXPECT_EQ(value, 7);
    // A wide element measured 4 is read as 3 (no 3 present), which the
    // wide = 2 table does not hold.
    EXPECT_FALSE(def.MatchCharacter(W{1, 1, 4, 1, 1, 4, 1, 1, 4}, PatternKind::Character, value));
    // Eight widths against nine-element characters.
    EXPECT_FALSE(def.MatchCharacter(W{1, 3, 1, 1, 3, 1, 1, 1}, PatternKind::Character, value));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(def.MatchCharacter(W{1, 1, 1, 1, 1, 1, 1, 1, 1}, PatternKind::Character, value));

    // Start and stop of one value with equal lengths; a character only.
    EXPECT_EQ(def.GetPatternLength(42), 9);
    EXPECT_EQ(def.GetPatternLength(7), 9);
    EXPECT_EQ(def.GetPatternLength(1), -1);

    // The string lists follow the pattern lists.
    EXPECT_EQ(def.GetStartStrings(), (std::vector<std::u16string>{u"nwnnwnnnn"}));
    EXPECT_EQ(def.GetStopStrings(), (std::vector<std::u16string>{u"nwnnwnnnn"}));
    EXPECT_EQ(def.GetCharacterStrings(), (std::vector<std::u16string>{u"nwnnwnnnn", u"wnnnnwnnw", u"nnwnnwnnw"}));
}

}  // namespace
}  // namespace zelkar::recognition
