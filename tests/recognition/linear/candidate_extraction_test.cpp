// Candidate extraction: the tolerant matcher, the quantised path, trimming,
// scores and the combination limits.
#include <gtest/gtest.h>

#include "symbology/bar_code_read_type.hpp"
#include "recognition/linear/candidate_extractor.hpp"
#include "recognition/linear/code128_definition.hpp"
#include "recognition/linear/ean_upc_definitions.hpp"
#include "run_builders.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition::testing {
namespace {

// The definitions report their read type as a 64-bit flag, so the enum value is converted once
// here.
constexpr uint64_t Flag(BarCodeReadType t) { return static_cast<uint64_t>(ToBits(t)); }

// A multi-width table of any read type: one start, one stop, EAN-like digits.
class AnyMultiWidth final : public MultiWidthDefinition {
public:
    // Start and stop share the shape 1 1 1 and differ only in their values, 256 and 258. The two
    // characters are both seven modules wide and differ only in the middle elements, which the
    // near-tie test relies on.
    explicit AnyMultiWidth(uint64_t type) : type_(type) {
        start_.Add({1, 1, 1}, 256);
        stop_.Add({1, 1, 1}, 258);
        characters_.Add({1, 1, 2, 3}, 0);
        characters_.Add({1, 2, 1, 3}, 1);
    }
    // Comes from the constructor, so one table can be tried under several read types.
    uint64_t GetReadType() const override { return type_; }
    int32_t GetMinElementCount() const override { return 10; }
    float GetQuietZone() const override { return 4; }
    float GetMinWideRatio() const override { return 1.7f; }
    float GetMaxWideRatio() const override { return 5.2f; }
    int32_t GetCharacterKeyMin() const override { return 1; }
    int32_t GetCharacterKeyMax() const override { return 3; }
    int32_t GetStartKeyMin() const override { return 3; }
    int32_t GetStartKeyMax() const override { return 3; }
    int32_t GetStopKeyMin() const override { return 3; }
    int32_t GetStopKeyMax() const override { return 3; }
    int32_t GetStartElementCount() const override { return 3; }
    int32_t GetStopElementCount() const override { return 3; }
    int32_t GetCharacterElementCount() const override { return 4; }
    int32_t GetMaxModules() const override { return 4; }

private:
    uint64_t type_;
};

// A narrow/wide table of ITF shape: start 1 1 1 1, stop 2 1 1, digit pairs.
class ItfLike final : public TwoWidthDefinition {
public:
    // Here 2 stands for a wide element and 1 for a narrow one; both characters have two wide
    // elements out of five. FillStrings runs last, when the tables are complete.
    explicit ItfLike(uint64_t type) : type_(type) {
        start_.Add({1, 1, 1, 1}, 100);
        stop_.Add({2, 1, 1}, 101);
        characters_.Add({1, 1, 2, 2, 1}, 0);
        characters_.Add({2, 1, 1, 1, 2}, 1);
        FillStrings();
    }
    uint64_t GetReadType() const override { return type_; }
    int32_t GetMinElementCount() const override { return 17; }
    float GetQuietZone() const override { return 6; }
    float GetMinWideRatio() const override { return 1.8f; }
    float GetMaxWideRatio() const override { return 3.2f; }
    int32_t GetCharacterKeyMin() const override { return 4; }
    int32_t GetCharacterKeyMax() const override { return 4; }
    int32_t GetStartKeyMin() const override { return 0; }
    int32_t GetStartKeyMax() const override { return 0; }
    int32_t GetStopKeyMin() const override { return 1; }
    int32_t GetStopKeyMax() const override { return 1; }
    int32_t GetStartElementCount() const override { return 4; }
    int32_t GetStopElementCount() const override { return 3; }
    int32_t GetCharacterElementCount() const override { return 5; }

private:
    uint64_t type_;
};

TEST(CandidateExtraction, RefusedRows) {
    const Runs ean = Ean13Runs("5901234123457");
    EXPECT_FALSE(CandidateExtractor::ExtractCandidates({5, 1, 1, 5}, 1, EanUpcDefinition::Ean13()));
    // The same row is refused with 0 and accepted with 1, so the refusal comes from this argument
    // and not from the runs.
    EXPECT_FALSE(CandidateExtractor::ExtractCandidates(ean, 0, EanUpcDefinition::Ean13()));
    EXPECT_TRUE(CandidateExtractor::ExtractCandidates(ean, 1, EanUpcDefinition::Ean13()));
    for (BarCodeReadType t : {BarCodeReadType::EAN14, BarCodeReadType::Code16K, BarCodeReadType::VIN})
        EXPECT_FALSE(CandidateExtractor::ExtractCandidates(ean, 1, AnyMultiWidth(Flag(t)))) << Flag(t);
    // The quantised path needs a module of more than two half pixels.
    const std::vector<int32_t> values = {104, 33, 34, 35};
    // One pixel a module is two half pixels, just not enough; two pixels make four and pass.
    EXPECT_FALSE(CandidateExtractor::ExtractCandidates(Code128Runs(values, 1), 0, Code128Definition::Instance()));
    EXPECT_TRUE(CandidateExtractor::ExtractCandidates(Code128Runs(values, 2), 0, Code128Definition::Instance()));
}

TEST(CandidateExtraction, ExactRowsScoreFull) {
    // Three pixels a module, so a reading in modules can be checked by multiplying with 3.
    const Runs ean = Ean13Runs("5901234123457", 3);
    const auto list = CandidateExtractor::Extract(CandidateSegment(ean), 1, EanUpcDefinition::Ean13());
    ASSERT_TRUE(list);
    const CandidateSegment& first = list->front();
    // The reading carries a width of 100 at both ends for the quiet zones.
    EXPECT_EQ(first.Widths.front(), 100);
    EXPECT_EQ(first.Widths.back(), 100);
    // An EAN-13 symbol has 3 + 24 + 5 + 24 + 3 = 59 bars and spaces, plus the two quiet zones.
    EXPECT_EQ(first.Widths.size(), 61u);
    EXPECT_FLOAT_EQ(first.Score, 100.0f);
    // The ends are left out because their 100 is a fixed mark, not a measured width.
    for (size_t i = 1; i + 1 < first.Widths.size(); ++i) EXPECT_EQ(first.Widths[i] * 3, ean[i]) << i;
    // A blurred row (every bar a pixel wider) still yields the ideal reading
    // through the narrowed copy.
    Runs blurred = ean;
    // Odd places are bars. What a bar gains the following space loses, so a one-module pair of 3
    // and 3 becomes 4 and 2 and the sum stays the same.
    for (size_t i = 1; i + 1 < blurred.size(); i += 2) {
        blurred[i] += 1;
        blurred[i + 1] -= 1;
    }
    const auto spread = CandidateExtractor::Extract(CandidateSegment(blurred), 1, EanUpcDefinition::Ean13());
    ASSERT_TRUE(spread);
    // The ideal reading need not come first, so the whole list is searched.
    bool ideal = false;
    for (const auto& c : *spread) ideal = ideal || c.Widths == first.Widths;
    EXPECT_TRUE(ideal);
}

TEST(CandidateExtraction, AddOnRoomBehindFixedEnds) {
    Runs row = Ean13Runs("5901234123457");
    // The trailing quiet zone has to go first, so that the added runs follow directly on the last
    // bar of the stop.
    row.pop_back();
    for (int i = 0; i < 14; ++i) row.push_back(2);
    row.push_back(20);
    EXPECT_TRUE(CandidateExtractor::ExtractCandidates(row, 1, EanUpcDefinition::Ean13()));
    // Removes one of the narrow runs and keeps the closing 20, so the number of runs is what
    // changes the outcome.
    row.erase(row.end() - 2);  // 13 runs behind the stop
    EXPECT_FALSE(CandidateExtractor::ExtractCandidates(row, 1, EanUpcDefinition::Ean13()));
}

TEST(CandidateExtraction, NearTiesOfDeviation) {
    const AnyMultiWidth def(Flag(BarCodeReadType::EAN13));
    // Deviations 1 + 2d and 1 - 2d from the two digit patterns.
    auto matched = [&](const LinearSymbologyDefinition& d, int32_t delta) {
        // The widths add up to 14000, or 2000 for each of seven modules, which makes them 1, 1.5 +
        // d, 1.5 - d and 3 with d = delta / 2000. An absent result counts as 0 matches.
        const auto r = WidthSequenceMatcher::MatchPatterns(std::vector<int32_t>{2000, 3000 + delta, 3000 - delta, 6000},
                                                           d, d.GetCharacterPatterns());
        return r ? r->size() : 0u;
    };
    // The two deviations differ by 4d: 4 * 4 / 2000 = 0.008 keeps both patterns, while 4 * 6 /
    // 2000 = 0.012 keeps the better one alone.
    EXPECT_EQ(matched(def, 4), 2u);  // 0.008 apart
    EXPECT_EQ(matched(def, 6), 1u);  // 0.012 apart
    const auto best = WidthSequenceMatcher::MatchPatterns(std::vector<int32_t>{2000, 3006, 2994, 6000}, def,
                                                          def.GetCharacterPatterns());
    // A positive delta favours the pattern whose second element is the wide one.
    EXPECT_EQ(best->front(), (std::vector<int32_t>{1, 2, 1, 3}));
    EXPECT_FALSE(WidthSequenceMatcher::MatchPatterns(std::nullopt, def, def.GetCharacterPatterns()));
}

TEST(CandidateExtraction, CombinationLimits) {
    auto positions = [](int n) {
        // Two readings at every position, so n positions give 2 to the power n combinations.
        std::vector<PositionedPattern> readings;
        for (int p = 1; p <= n; ++p) {
            readings.push_back({{1, 1, 2, 3}, p});
            readings.push_back({{1, 2, 1, 3}, p});
        }
        return readings;
    };
    EXPECT_TRUE(CandidateAssembly::WithinLimits(positions(9)));
    // 2 to the power 9. Ten positions, with 1024 combinations, are still within the limits;
    // eleven, with 2048, are not.
    EXPECT_EQ(CandidateAssembly::Combine(positions(9), false, 0, {}).size(), 512u);
    EXPECT_TRUE(CandidateAssembly::WithinLimits(positions(10)));
    EXPECT_FALSE(CandidateAssembly::WithinLimits(positions(11)));
    // Readings out of position order combine by position, the alternatives
    // of one position in list order, a position without readings adds
    // nothing; positions far apart combine alike.
    using V = std::vector<int32_t>;
    for (const int32_t far : {3, 40000}) {
        // The list is out of order on purpose: position 1 has one reading, position 2 has 2 and 3,
        // the far one has 5 and 6, which makes 1 * 2 * 2 = 4.
        const std::vector<PositionedPattern> mixed = {{{5}, far}, {{1}, 1}, {{2}, 2}, {{6}, far}, {{3}, 2}};
        const std::vector<CandidateSegment> combined = CandidateAssembly::Combine(mixed, false, 0, {});
        ASSERT_EQ(combined.size(), 4u) << far;
        // The earlier position changes fastest: 2 and 3 alternate before 5 gives way to 6.
        EXPECT_EQ(combined[0].Widths, (V{1, 2, 5})) << far;
        EXPECT_EQ(combined[1].Widths, (V{1, 3, 5})) << far;
        EXPECT_EQ(combined[2].Widths, (V{1, 2, 6})) << far;
        EXPECT_EQ(combined[3].Widths, (V{1, 3, 6})) << far;
    }
    // Gaps after the start and every character; quiet zones at both ends.
    std::vector<CandidateSegment> gapped = CandidateAssembly::Combine({{{2, 2}, 1}, {{3}, 2}}, true, 0, {});
    CandidateAssembly::Frame(gapped, {9}, {8}, true);
    ASSERT_EQ(gapped.size(), 1u);
    // Quiet zone, start 9, gap, character 2 2, gap, character 3, gap, stop 8, quiet zone; the stop
    // has no gap behind it.
    EXPECT_EQ(gapped[0].Widths, (std::vector<int32_t>{100, 9, 1, 2, 2, 1, 3, 1, 8, 100}));
    // Code 93 twins: the changed sequences first, then the copies.
    std::vector<CandidateSegment> twins = {CandidateSegment({100, 5, 6, 100}), CandidateSegment({100, 7, 100})};
    // Puts a 1 at index 2 of the existing sequences and appends the unchanged ones, so the list
    // doubles and the first half no longer holds the originals.
    CandidateAssembly::AddTwins(twins, 1, 2);
    ASSERT_EQ(twins.size(), 4u);
    EXPECT_EQ(twins[0].Widths, (std::vector<int32_t>{100, 5, 1, 6, 100}));
    EXPECT_EQ(twins[2].Widths, (std::vector<int32_t>{100, 5, 6, 100}));
    CandidateSegment one({100});
    // The sequence has a single element; a place beyond its end is refused and not padded.
    EXPECT_THROW(one.InsertAt(1, 3), ArgumentOutOfRangeException);
    EXPECT_EQ(CandidateSegment({1, 22}).ToString(), "1,22");
}

TEST(CandidateExtraction, BearerFramesAreTrimmed) {
    const Runs framed = {30, 8, 20, 1, 2, 1, 2, 1, 2, 1, 2, 1, 20, 8, 30};
    // Under ITF14 the quiet zone, the bar of 8 and the space of 20 go at either end. The next line
    // uses the same runs and table with another read type and drops only one run, so the type
    // decides.
    EXPECT_EQ(CandidateExtractor::BearerTrimCount(framed, ItfLike(Flag(BarCodeReadType::ITF14))), 3);
    EXPECT_EQ(CandidateExtractor::BearerTrimCount(framed, ItfLike(Flag(BarCodeReadType::Interleaved2of5))), 1);
    // Of 15 runs three go at both ends, leaving the nine at indexes 3 to 11.
    EXPECT_EQ(CandidateExtractor::TrimEnds(framed, 3), (std::vector<int32_t>{1, 2, 1, 2, 1, 2, 1, 2, 1}));
    // Trimming past the middle takes the runs between the two ends, as ranges
    // in either order do.
    EXPECT_EQ(CandidateExtractor::TrimEnds({1, 2, 3}, 2), (std::vector<int32_t>{1, 2, 3}));
    // Here the count exceeds the length of the row, and there is no result at all.
    EXPECT_FALSE(CandidateExtractor::TrimEnds({1, 2}, 3));
}

TEST(CandidateExtraction, QuantisedReadingsOfHalfModules) {
    const Code128Definition& def = Code128Definition::Instance();
    // Module 4 half pixels: a run of 6 lies exactly between 1 and 2 modules.
    const auto both = CandidateExtractor::QuantizeAndMatch(std::vector<int32_t>{8, 4, 8, 8, 8, 6}, def, 4,
                                                           def.GetCharacterPatterns());
    ASSERT_TRUE(both);
    // 2 1 2 2 2 2 (value 0) and 2 1 2 2 2 1 (not a pattern): one reading kept.
    EXPECT_EQ(*both, (std::vector<std::vector<int32_t>>{{2, 1, 2, 2, 2, 2}}));
    // One module short of 11: repaired where the run allows.
    const auto repaired = CandidateExtractor::QuantizeAndMatch(std::vector<int32_t>{8, 4, 8, 8, 9, 4}, def, 4,
                                                               def.GetCharacterPatterns());
    ASSERT_TRUE(repaired);
    // The widths round to 2 1 2 2 2 1, ten modules. More than one run could take the missing
    // module, so the test asks only that whatever is kept is a real pattern.
    for (const auto& r : *repaired) EXPECT_TRUE(def.GetCharacterPatterns().Contains(r));
    // The widths sum to 22, twice the 11 modules of a character, and are exactly twice 2 1 1 4 1
    // 2. With 40 in front no multiple fits, and -1 reports that.
    EXPECT_EQ(CandidateExtractor::EstimateModuleMultiple({4, 2, 2, 8, 2, 4}, def), 2);
    EXPECT_EQ(CandidateExtractor::EstimateModuleMultiple({40, 2, 2, 8, 2, 4}, def), -1);
    // A whole Code 128 row at 3 pixels a module gives its exact reading.
    const Runs row = Code128Runs({104, 33, 34, 35}, 3);
    const auto list = CandidateExtractor::Extract(CandidateSegment(row), 0, def);
    ASSERT_TRUE(list);
    EXPECT_FLOAT_EQ(list->front().Score, 100.0f);
    // As many widths as runs: the quantised path neither merges nor drops an element.
    EXPECT_EQ(list->front().Widths.size(), row.size());
}

}  // namespace
}  // namespace zelkar::recognition::testing
