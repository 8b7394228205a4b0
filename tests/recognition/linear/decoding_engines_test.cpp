// The decoding engines and the row decoder: module estimates and rounding,
// quiet zones, the symbol frame of each engine, qualities and candidates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "linear_reading_support.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "recognition/linear/code128_definition.hpp"
#include "recognition/linear/code16k_definition.hpp"
#include "recognition/linear/code39_codabar_definitions.hpp"
#include "recognition/linear/code93_definition.hpp"
#include "recognition/linear/decoding_engine.hpp"
#include "recognition/linear/ean_upc_definitions.hpp"
#include "recognition/linear/ean_upc_readers.hpp"
#include "recognition/linear/scan_line.hpp"
#include "recognition/linear/result_collector.hpp"
#include "recognition/linear/row_decoder.hpp"
#include "recognition/linear/two_of_five_definitions.hpp"
#include "recognition/linear/two_of_five_readers.hpp"
#include "run_builders.hpp"
#include "two_of_five_symbols.hpp"

namespace zelkar::recognition::testing {
namespace {

constexpr uint64_t Flag(BarCodeReadType t) { return static_cast<uint64_t>(ToBits(t)); }

// A narrow/wide table shaped like Code 39: nine elements, three wide.
class NineElementTable final : public TwoWidthDefinition {
public:
    NineElementTable() {
        start_.Add({1, 2, 1, 1, 2, 1, 2, 1, 1}, 43);
        stop_.Add({1, 2, 1, 1, 2, 1, 2, 1, 1}, 43);
        characters_.Add({1, 1, 1, 2, 2, 1, 2, 1, 1}, 0);
        characters_.Add({2, 1, 1, 2, 1, 1, 1, 1, 2}, 1);
        FillStrings();
    }
    uint64_t GetReadType() const override { return Flag(BarCodeReadType::Code39Standard); }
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

struct LineScene {
    GrayScene scene{4, 4};
    ScanLine line{0, 0, 3, 0, scene.context};
};

TEST(DecodingEngines, ModuleRounding) {
    // An exact half goes down, anything above it up, half an estimate is 0.
    const struct { float width, m; int32_t modules; } cases[] = {
        {2.5f, 1, 2}, {2.6f, 1, 3}, {0.5f, 1, 0}, {0.6f, 1, 1}, {5, 2, 2}, {7, 2, 3}, {7.2f, 2, 4}, {1, 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(LinearDecodingEngine::RoundToModules(c.width, c.m), c.modules) << c.width;
    // The EAN character 6, 2, 2, 3 with key counts 1 and 3: estimate 2, modules 3 1 1 1.
    const std::vector<int32_t> w = {6, 2, 2, 3};
    EXPECT_FLOAT_EQ(LinearDecodingEngine::EstimateModule(w, 3, 1), 2.0f);
    std::vector<int32_t> modules;
    int16_t value = 0;
    EanUpcEngine::Instance().MatchPatternAt(w, 0, EanUpcDefinition::Ean13(), PatternKind::LeftHalf, modules, value);
    EXPECT_TRUE(modules.empty());  // 3 1 1 1 is no digit
    std::vector<int32_t> rounded;
    for (int32_t x : w) rounded.push_back(LinearDecodingEngine::RoundToModules(static_cast<float>(x), 2));
    EXPECT_EQ(rounded, (std::vector<int32_t>{3, 1, 1, 1}));
    // Key counts equal to the element count widen the estimate by a tenth,
    // zero key counts narrow it.
    const std::vector<int32_t> guard = {2, 2, 2};
    EXPECT_FLOAT_EQ(LinearDecodingEngine::EstimateModule(guard, 3, 3), 2.2f);
    EXPECT_FLOAT_EQ(LinearDecodingEngine::EstimateModule(guard, 0, 0), 1.8f);
}

TEST(DecodingEngines, SmallModulesByPatternWidth) {
    // At 1.5 pixels a module one module is 1 or 2 pixels by turns: the
    // narrowest element misjudges the module, the pattern's width over its
    // module count does not.
    const struct {
        const LinearSymbologyDefinition& def;
        const LinearDecodingEngine& engine;
        int32_t kind;
        std::vector<int32_t> runs, modules;  // modules empty: no match
    } cases[] = {
        {UpceDefinition::Instance(), MultiWidthEngine::Instance(), PatternKind::Character, {4, 2, 3, 1}, {3, 1, 2, 1}},
        {UpceDefinition::Instance(), MultiWidthEngine::Instance(), PatternKind::Start, {2, 1, 2}, {1, 1, 1}},
        {UpceDefinition::Instance(), MultiWidthEngine::Instance(), PatternKind::Stop, {1, 2, 1, 2, 1, 2}, {1, 1, 1, 1, 1, 1}},
        {EanUpcDefinition::Ean13(), EanUpcEngine::Instance(), PatternKind::LeftHalf, {4, 2, 3, 1}, {3, 1, 2, 1}},
        {EanUpcDefinition::Ean13(), EanUpcEngine::Instance(), PatternKind::RightHalf, {3, 3, 3, 1}, {2, 2, 2, 1}},
        // The centre guard is tried inside the left half's characters: by the
        // narrowest element alone.
        {EanUpcDefinition::Ean13(), EanUpcEngine::Instance(), PatternKind::CentreGuard, {2, 1, 2, 1, 2}, {}},
        {EanUpcDefinition::Ean13(), EanUpcEngine::Instance(), PatternKind::CentreGuard, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}},
        // Code 128 value 0 (2 1 2 2 2 2) at 1.5 px.
        {Code128Definition::Instance(), MultiWidthEngine::Instance(), PatternKind::Character, {3, 1, 3, 3, 3, 3}, {2, 1, 2, 2, 2, 2}},
        // 2 pixels a module and more: the narrowest element decides alone.
        {UpceDefinition::Instance(), MultiWidthEngine::Instance(), PatternKind::Character, {8, 2, 6, 2}, {}},
    };
    for (const auto& c : cases) {
        std::vector<int32_t> modules;
        int16_t value = -1;
        const bool matched = c.engine.MatchPatternAt(c.runs, 0, c.def, c.kind, modules, value);
        EXPECT_EQ(matched, !c.modules.empty()) << c.kind << " " << c.runs[0];
        EXPECT_EQ(modules, c.modules) << c.kind << " " << c.runs[0];
    }
}

TEST(DecodingEngines, MultiWidthToleratesSlightlyWideElements) {
    // Code 128 value 62 is 4 3 1 1 1 1: the 4 may stretch to 4.8 module
    // widths (r + 0.5 = 4.8), not beyond.
    const Code128Definition& def = Code128Definition::Instance();
    std::vector<int32_t> modules;
    int16_t value = 0;
    auto match = [&](std::vector<int32_t> w) {
        return MultiWidthEngine::Instance().MatchPatternAt(w, 0, def, PatternKind::Character, modules, value);
    };
    EXPECT_TRUE(match({40, 30, 10, 10, 10, 10}));
    EXPECT_EQ(value, 62);
    EXPECT_TRUE(match({47, 30, 10, 10, 10, 10}));  // 4.7 estimates: counted as 4.3, rounds to 4
    EXPECT_EQ(value, 62);
    EXPECT_FALSE(match({49, 30, 10, 10, 10, 10}));
    EXPECT_TRUE(modules.empty());
    // The guarded engine takes no such tolerance.
    EXPECT_FALSE(EanUpcEngine::Instance().MatchPatternAt(std::vector<int32_t>{47, 30, 10, 10, 10, 10}, 0, def,
                                                         PatternKind::Character, modules, value));
}

TEST(DecodingEngines, TwoWidthElements) {
    const NineElementTable def;
    std::vector<int32_t> modules;
    int16_t value = -1;
    // Narrow 2 pixels, wide 4: wide counts 2; wide 5: 3. Both match the table.
    const std::vector<int32_t> w4 = {2, 2, 2, 4, 4, 2, 4, 2, 2}, w5 = {2, 2, 2, 5, 5, 2, 5, 2, 2};
    EXPECT_TRUE(TwoWidthEngine::Instance().MatchPatternAt(w4, 0, def, PatternKind::Character, modules, value));
    EXPECT_EQ(modules, (std::vector<int32_t>{1, 1, 1, 2, 2, 1, 2, 1, 1}));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(TwoWidthEngine::Instance().MatchPatternAt(w5, 0, def, PatternKind::Character, modules, value));
    EXPECT_EQ(modules, (std::vector<int32_t>{1, 1, 1, 3, 3, 1, 3, 1, 1}));
    // A narrow element of twice the narrow mean fails the whole match.
    EXPECT_FALSE(TwoWidthEngine::Instance().MatchPatternAt(std::vector<int32_t>{2, 2, 2, 9, 9, 5, 9, 2, 2}, 0, def,
                                                           PatternKind::Character, modules, value));
    // A hopeless match never has a quality below 0; the guarded engine's can be.
    const std::vector<int32_t> runs = {1, 1, 1, 1, 40}, ones = {4, 4, 4, 4, 1};
    EXPECT_EQ(TwoWidthEngine::Instance().Quality(def, runs, 0, 4, ones), 0.0f);
    EXPECT_LT(EanUpcEngine::Instance().Quality(EanUpcDefinition::Ean13(), runs, 0, 4, ones), 0.0f);
    EXPECT_THROW(TwoWidthEngine::Instance().MatchPatternAt(runs, 0, def, PatternKind::CentreGuard, modules, value),
                 InvalidOperationException);
}

TEST(DecodingEngines, QuietZones) {
    const EanUpcEngine& engine = EanUpcEngine::Instance();
    const EanUpcDefinition& def = EanUpcDefinition::Ean13();
    LineScene s;
    auto decode = [&](const Runs& runs) {
        auto r = engine.DecodeRow(s.line, def, runs, 0);
        return r ? Ean13Reader::Digits(r->Text) : std::u16string();
    };
    Runs full = Ean13Runs("5901234123457");
    ASSERT_EQ(decode(full), u"901234123457");
    // Starting at run 0, or at run 1 behind any run, needs no quiet zone;
    // neither does a stop ending at the last or last-but-one run.
    Runs bare(full.begin() + 1, full.end() - 1);
    EXPECT_EQ(decode(bare), u"901234123457");
    Runs narrow = full;
    narrow[0] = 2;
    EXPECT_EQ(decode(narrow), u"901234123457");
    // Two runs ahead: the narrow one is measured and refuses the start.
    Runs crowded = {40, 20};
    crowded.insert(crowded.end(), full.begin(), full.end());
    crowded[2] = 2;
    EXPECT_EQ(decode(crowded), u"");
    EXPECT_THROW(engine.QuietZoneOk(full, 1, 3, 0, def, PatternKind::Character), InvalidOperationException);
}

TEST(DecodingEngines, GuardedFrame) {
    const EanUpcEngine& engine = EanUpcEngine::Instance();
    const EanUpcDefinition& def = EanUpcDefinition::Ean13();
    LineScene s;
    // Two symbols on one row: the second is returned.
    Runs two = Ean13Runs("5901234123457");
    const Runs second = Ean13Runs("4006381333931");
    two.insert(two.end(), second.begin() + 1, second.end());
    auto r = engine.DecodeRow(s.line, def, two, 0);
    ASSERT_TRUE(r);
    EXPECT_EQ(Ean13Reader::Digits(r->Text), u"006381333931");
    EXPECT_EQ(r->FirstElement, 61);
    EXPECT_FALSE(r->Located);
    EXPECT_FLOAT_EQ(r->Quality, 100.0f);
    // A stop before the centre guard, or before 59 elements, does not end
    // the symbol.
    Runs shortRow = Ean13Runs("5901234123457");
    shortRow.erase(shortRow.begin() + 37, shortRow.begin() + 53);  // four right digits gone
    EXPECT_FALSE(engine.DecodeRow(s.line, def, shortRow, 0));
    Runs early(shortRow.begin(), shortRow.begin() + 16);  // start and three left digits
    early.insert(early.end(), {2, 2, 2, 20});
    EXPECT_FALSE(engine.DecodeRow(s.line, def, early, 0));
    // A hint above 0 is the quality.
    r = engine.DecodeRow(s.line, def, Ean13Runs("5901234123457"), 87.5f);
    ASSERT_TRUE(r);
    EXPECT_FLOAT_EQ(r->Quality, 87.5f);
}

TEST(DecodingEngines, Code128RecoveryJump) {
    const MultiWidthEngine& engine = MultiWidthEngine::Instance();
    const Code128Definition& def = Code128Definition::Instance();
    LineScene s;
    Runs runs = Code128UnreadableCheck();
    auto r = engine.DecodeRow(s.line, def, runs, 0);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Text, (std::u16string{33, 34}));
    EXPECT_FALSE(r->Clean);
    // The same with start A does not jump.
    runs[1] = 4;  // 2 1 1 4 1 2: start A
    runs[4] = 8;
    runs[6] = 4;
    EXPECT_FALSE(engine.DecodeRow(s.line, def, runs, 0));
    // A readable symbol is clean.
    r = engine.DecodeRow(s.line, def, Code128Runs({104, 33, 34}), 0);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->Clean);
    EXPECT_EQ(r->Text, (std::u16string{33, 34, static_cast<char16_t>((104 + 33 + 68) % 103)}));
}

TEST(DecodingEngines, StartsWhereAWholeSymbolStillFits) {
    const MultiWidthEngine& engine = MultiWidthEngine::Instance();
    const Code128Definition& def = Code128Definition::Instance();
    LineScene s;
    // A symbol of the least element count (19) whose stop ends the row
    // starts at the last place one fits.
    Runs tight = Code128Runs({104});
    tight.pop_back();
    ASSERT_EQ(tight.size(), 20u);
    auto r = engine.DecodeRow(s.line, def, tight, 0);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Text, (std::u16string{1}));
    EXPECT_EQ(r->FirstElement, 1);
    EXPECT_EQ(r->LastElement, 19);
    // A start among the last 18 runs begins no symbol: the one before it stays.
    for (size_t tail : {size_t{0}, size_t{6}, size_t{12}}) {
        Runs runs = Code128Runs({104, 33, 34});
        for (const char* w = Code128Definition::WidthsOf(104); *w; ++w) runs.push_back((*w - '0') * 2);
        for (size_t k = 0; k < tail; ++k) runs.push_back(2);
        runs.push_back(20);
        r = engine.DecodeRow(s.line, def, runs, 0);
        ASSERT_TRUE(r) << tail;
        EXPECT_EQ(r->Text, (std::u16string{33, 34, static_cast<char16_t>((104 + 33 + 68) % 103)})) << tail;
    }
}

TEST(DecodingEngines, StartSearchFindsTheFirstMatchingOffset) {
    // The narrow/wide start search carries its sums along and reads the
    // start values from a table: on rows of random widths, some of them
    // wide, it stops where the pattern match itself first succeeds.
    const TwoWidthEngine& engine = TwoWidthEngine::Instance();
    const NineElementTable nine;
    const std::vector<const LinearSymbologyDefinition*> definitions = {
        &CodabarDefinition::Instance(),     &Code11Definition::Instance(),       &Code39Definition::Instance(),
        &Code39Definition::Extended(),      &MsiDefinition::Instance(),          &Standard2of5Definition::Instance(),
        &Iata2of5Definition::Instance(),    &Interleaved2of5Definition::Instance(), &Itf14Definition::Instance(),
        &Itf6Definition::Instance(),        &Matrix2of5Definition::Instance(),   &nine};
    std::mt19937 random(37);
    std::vector<int> matched(definitions.size());
    for (int row = 0; row < 60; ++row) {
        // Narrow 2-4 pixels, wide 2 to 3.5 times that, now and then a width
        // that fits no pattern, and rows with widths too large to sum exactly.
        const int32_t narrow = 2 + row % 3;
        Runs runs;
        for (int i = 0; i < 300; ++i) {
            const int kind = std::uniform_int_distribution<int>(0, 9)(random);
            int32_t w = narrow + std::uniform_int_distribution<int>(-1, 1)(random);
            if (kind >= 6) w = static_cast<int32_t>(narrow * (2.0 + 0.5 * (kind - 6))) + (kind % 2);
            if (kind == 9 && row % 10 == 0) w = (1 << 21) + i;
            runs.push_back(std::max(w, 1));
        }
        for (size_t d = 0; d < definitions.size(); ++d) {
            const LinearSymbologyDefinition* def = definitions[d];
            std::vector<int32_t> modules;
            int16_t value = 0;
            for (int64_t from : {int64_t{0}, int64_t{17}, int64_t{150}}) {
                int64_t expected = -1;
                for (int64_t i = from; i + def->GetStartElementCount() < static_cast<int64_t>(runs.size()); ++i)
                    if (engine.MatchPatternAt(runs, i, *def, PatternKind::Start, modules, value)) {
                        expected = i;
                        break;
                    }
                EXPECT_EQ(engine.FindStart(runs, from, *def), expected)
                    << "row " << row << " from " << from << " read type " << def->GetReadType();
                matched[d] += expected >= 0 ? 1 : 0;
            }
        }
    }
    // Every definition's start turns up in the rows.
    for (size_t d = 0; d < definitions.size(); ++d) EXPECT_GT(matched[d], 0) << definitions[d]->GetReadType();
}

TEST(DecodingEngines, MultiWidthStartSearchFindsTheFirstMatchingOffset) {
    // The multi-width start search gives a window up at its first element
    // that no start pattern holds there: on rows of random module widths at
    // small and large modules, with the starts planted among them, it stops
    // where the pattern match itself first succeeds (the EAN definitions,
    // read their own way, included).
    const MultiWidthEngine& engine = MultiWidthEngine::Instance();
    const std::vector<const LinearSymbologyDefinition*> definitions = {
        &Code128Definition::Instance(), &Code128Definition::Gs1(), &Code93Definition::Instance(),
        &Code16KDefinition::Instance(), &UpceDefinition::Instance(), &EanUpcDefinition::Ean13()};
    std::mt19937 random(93);
    std::vector<int> matched(definitions.size());
    for (int row = 0; row < 80; ++row) {
        // 1.5 to 5 pixels a module; a width now and then a little off or far too wide.
        const float module = 1.5f + 0.5f * static_cast<float>(row % 8);
        Runs runs;
        auto add = [&](int32_t modules) {
            const int jitter = std::uniform_int_distribution<int>(-1, 1)(random);
            runs.push_back(std::max(1, static_cast<int32_t>(std::lround(modules * module)) + (row % 3 == 0 ? jitter : 0)));
        };
        for (int i = 0; i < 240; ++i) {
            add(std::uniform_int_distribution<int>(1, 4)(random));
            if (std::uniform_int_distribution<int>(0, 60)(random) == 0) runs.back() *= 7;
            if (i % 40 == 20) {
                const auto& starts = definitions[static_cast<size_t>(i / 40)]->GetStartPatterns();
                for (int32_t m : starts.At(static_cast<size_t>(row) % starts.Count()).Widths) add(m);
            }
        }
        for (size_t d = 0; d < definitions.size(); ++d) {
            const LinearSymbologyDefinition* def = definitions[d];
            std::vector<int32_t> modules;
            int16_t value = 0;
            for (int64_t from : {int64_t{0}, int64_t{23}, int64_t{130}}) {
                int64_t expected = -1;
                for (int64_t i = from; i + def->GetStartElementCount() < static_cast<int64_t>(runs.size()); ++i)
                    if (engine.MatchPatternAt(runs, i, *def, PatternKind::Start, modules, value)) {
                        expected = i;
                        break;
                    }
                EXPECT_EQ(engine.FindStart(runs, from, *def), expected)
                    << "row " << row << " from " << from << " read type " << def->GetReadType();
                matched[d] += expected >= 0 ? 1 : 0;
            }
        }
    }
    for (size_t d = 0; d < definitions.size(); ++d) EXPECT_GT(matched[d], 0) << definitions[d]->GetReadType();
}

TEST(DecodingEngines, EanUpcStartSearchFindsTheFirstMatchingOffset) {
    // The EAN/UPC start search reads the definition once and gives a window
    // up where no start pattern holds its rounding: on rows of random module
    // widths, guards planted among them, at small modules (where the whole
    // pattern's width decides) and large ones, it stops where the engine's
    // pattern match first succeeds.
    const EanUpcEngine& engine = EanUpcEngine::Instance();
    const std::vector<const LinearSymbologyDefinition*> definitions = {
        &EanUpcDefinition::Ean13(), &EanUpcDefinition::Ean8(), &EanUpcDefinition::Upca(), &EanUpcDefinition::Isbn()};
    std::mt19937 random(61);
    int matched = 0;
    for (int row = 0; row < 80; ++row) {
        const float module = 1.0f + 0.25f * static_cast<float>(row % 12);
        Runs runs;
        for (int i = 0; i < 200; ++i) {
            const int32_t m = i % 25 == 0 ? 1 : std::uniform_int_distribution<int>(1, 4)(random);
            const int jitter = row % 2 ? std::uniform_int_distribution<int>(-1, 1)(random) : 0;
            runs.push_back(std::max(1, static_cast<int32_t>(std::lround(m * module)) + jitter));
            if (std::uniform_int_distribution<int>(0, 50)(random) == 0) runs.back() *= 6;
        }
        for (const LinearSymbologyDefinition* def : definitions) {
            std::vector<int32_t> modules;
            int16_t value = 0;
            for (int64_t from : {int64_t{0}, int64_t{31}, int64_t{120}}) {
                int64_t expected = -1;
                for (int64_t i = from; i + def->GetStartElementCount() < static_cast<int64_t>(runs.size()); ++i)
                    if (engine.MatchPatternAt(runs, i, *def, PatternKind::Start, modules, value)) {
                        expected = i;
                        break;
                    }
                EXPECT_EQ(engine.FindStart(runs, from, *def), expected)
                    << "row " << row << " from " << from << " read type " << def->GetReadType();
                matched += expected >= 0 ? 1 : 0;
            }
        }
    }
    EXPECT_GT(matched, 100);
}

TEST(DecodingEngines, StartSearchesRefuseOnlyWindowsThatCannotRound) {
    // The EAN/UPC and multi-width start searches refuse a window from its
    // narrowest width before estimating its module: with the first two
    // widths of each start pattern swept through every width near and past
    // their rounding bounds, at modules of 1 to 5 pixels, each search still
    // finds the first place the engine's pattern match finds.
    struct Case {
        const LinearDecodingEngine* engine;
        const LinearSymbologyDefinition* definition;
    };
    const std::vector<Case> cases = {
        {&MultiWidthEngine::Instance(), &Code128Definition::Instance()},
        {&MultiWidthEngine::Instance(), &Code93Definition::Instance()},
        {&MultiWidthEngine::Instance(), &Code16KDefinition::Instance()},
        {&MultiWidthEngine::Instance(), &UpceDefinition::Instance()},
        {&EanUpcEngine::Instance(), &EanUpcDefinition::Ean13()},
        {&EanUpcEngine::Instance(), &EanUpcDefinition::Ean8()},
    };
    for (const Case& c : cases) {
        const LinearSymbologyDefinition& def = *c.definition;
        const auto s = static_cast<size_t>(def.GetStartElementCount());
        int found = 0, refused = 0;
        for (const ElementPattern& start : def.GetStartPatterns()) {
            for (int32_t module = 1; module <= 5; ++module) {
                const int32_t most = 6 * module + 2;
                for (int32_t first = 1; first <= most; ++first) {
                    for (int32_t second = 1; second <= most; ++second) {
                        // The window, then a tail of single modules that
                        // leaves room for the search.
                        Runs runs;
                        for (int32_t m : start.Widths) runs.push_back(m * module);
                        runs[0] = first;
                        runs[1] = second;
                        runs.resize(2 * s + 1, module);
                        std::vector<int32_t> modules;
                        int16_t value = 0;
                        int64_t expected = -1;
                        for (int64_t i = 0; i + static_cast<int64_t>(s) < static_cast<int64_t>(runs.size()); ++i)
                            if (c.engine->MatchPatternAt(runs, i, def, PatternKind::Start, modules, value)) {
                                expected = i;
                                break;
                            }
                        ASSERT_EQ(c.engine->FindStart(runs, 0, def), expected)
                            << "read type " << def.GetReadType() << " module " << module << " widths " << first
                            << ", " << second;
                        (expected == 0 ? found : refused) += 1;
                    }
                }
            }
        }
        // The sweeps cross the bounds: starts found, windows refused.
        EXPECT_GT(found, 0) << def.GetReadType();
        EXPECT_GT(refused, 0) << def.GetReadType();
    }
}

TEST(RowDecoder, ShortRowsAndCandidates) {
    GrayScene scene(GrayImage(200, 3, 255));
    ScanLine plain(0, 1, 199, 1, scene.context);
    // A plain line with fewer runs than the minimum gives nothing, and plain
    // lines never get candidates.
    EXPECT_TRUE(LinearRowDecoder::DecodeRow(EanUpcEngine::Instance(), plain, EanUpcDefinition::Ean13(), true).empty());
    const Runs runs = Ean13Runs("5901234123457");
    EXPECT_TRUE(
        LinearRowDecoder::CollectSegments(EanUpcEngine::Instance(), plain, EanUpcDefinition::Ean13(), runs).empty());

    // A located line: the whole row first, then its candidates, each decoded
    // with its score as quality.
    LocatedScanLine located(0, 1, 199, 1, scene.context);
    located.Index = 7;
    std::vector<uint8_t> pixels;
    bool dark = false;
    for (int32_t w : runs) {
        pixels.insert(pixels.end(), static_cast<size_t>(w), dark ? 0 : 255);
        dark = !dark;
    }
    located.BuildRuns(pixels);
    const auto segments =
        LinearRowDecoder::CollectSegments(EanUpcEngine::Instance(), located, EanUpcDefinition::Ean13(), runs);
    ASSERT_FALSE(segments.empty());
    EXPECT_FLOAT_EQ(segments[0].Score, 100.0f);
    ResultLog log = LinearRowDecoder::DecodeRow(EanUpcEngine::Instance(), located, EanUpcDefinition::Ean13(), true);
    ASSERT_GE(log.size(), 2u);
    for (const auto& r : log) {
        EXPECT_EQ(Ean13Reader::Digits(r->Text), u"901234123457");
        EXPECT_TRUE(r->Located);
        EXPECT_EQ(r->GroupNumber, 7);
    }
    // Without the second pass only the row itself is decoded.
    EXPECT_EQ(LinearRowDecoder::DecodeRow(EanUpcEngine::Instance(), located, EanUpcDefinition::Ean13(), false).size(),
              1u);
}


TEST(RowDecoder, ReadersSharingADefinitionGetTheirOwnReadings) {
    // Several readers decode a line with the same definition; each changes
    // its readings (digits, read type), which the next must not see.
    GrayScene scene(WidthsPicture(ItfWidths("12345670"), 2));
    auto collector = std::make_shared<ResultCollector>(std::make_shared<ResultsByType>());
    const int32_t y = scene.Image().Height / 2;
    ScanLine line(0, y, scene.Image().Width - 1, y, scene.context, collector);
    const LinearReaderSettings settings;
    ItalianPost25Reader::Read(line, settings);
    OpcReader::Read(line, settings);  // its check fails on these digits
    Interleaved2of5Reader::Read(line, settings);
    ItalianPost25Reader::Read(line, settings);
    const ResultLog& results = line.Results();
    ASSERT_EQ(results.size(), 3u);
    const uint64_t types[] = {Flag(BarCodeReadType::ItalianPost25), Flag(BarCodeReadType::Interleaved2of5),
                              Flag(BarCodeReadType::ItalianPost25)};
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i]->GetText(), u"12345670") << i;
        EXPECT_EQ(results[i]->ReadType, types[i]) << i;
        for (size_t j = 0; j < i; ++j) EXPECT_NE(results[i].get(), results[j].get());
    }

    // On a located row: a decode straight after another reads the same
    // values, in results of its own, and goes to the row log again.
    LocatedScanLine located(0, y, scene.Image().Width - 1, y, scene.context, collector);
    std::vector<uint8_t> pixels;
    for (int32_t x = 0; x < scene.Image().Width; ++x) pixels.push_back(scene.Image().GetPixel(x, y) < 128 ? 0 : 255);
    located.BuildRuns(pixels);
    auto logged = [&] {
        const auto& decodes = collector->Results()->Rows().Decodes();
        return std::count_if(decodes.begin(), decodes.end(), [](const auto& d) {
            return d.Definition == Flag(BarCodeReadType::Interleaved2of5) && !d.Guessed;
        });
    };
    const auto& def = Interleaved2of5Definition::Instance();
    ResultLog first = LinearRowDecoder::DecodeRow(TwoWidthEngine::Instance(), located, def, false);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(logged(), 1);
    const std::u16string pairs = first[0]->Text;
    first[0]->Text = u"changed";
    first[0]->ReadType = 0;
    const ResultLog second = LinearRowDecoder::DecodeRow(TwoWidthEngine::Instance(), located, def, false);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(logged(), 2);
    EXPECT_EQ(second[0]->Text, pairs);
    EXPECT_EQ(second[0]->ReadType, Flag(BarCodeReadType::Interleaved2of5));
    EXPECT_TRUE(second[0]->Located);
    EXPECT_EQ(Interleaved2of5Reader::PairsToDigits(pairs), u"12345670");
    // The same line with other runs is decoded anew.
    std::vector<uint8_t> blank(pixels.size(), 255);
    located.BuildRuns(blank);
    EXPECT_TRUE(LinearRowDecoder::DecodeRow(TwoWidthEngine::Instance(), located, def, false).empty());
}

TEST(RowDecoder, BookNumbersShareTheEan13DecodesUnderTheirOwnType) {
    GrayScene scene(GrayImage(200, 3, 255));
    auto collector = std::make_shared<ResultCollector>(std::make_shared<ResultsByType>());
    LocatedScanLine located(0, 1, 199, 1, scene.context, collector);
    std::vector<uint8_t> pixels;
    bool dark = false;
    for (int32_t w : Ean13Runs("9780306406157")) {
        pixels.insert(pixels.end(), static_cast<size_t>(w), dark ? 0 : 255);
        dark = !dark;
    }
    located.BuildRuns(pixels);
    const auto& engine = EanUpcEngine::Instance();
    const ResultLog ean = LinearRowDecoder::DecodeRow(engine, located, EanUpcDefinition::Ean13(), true);
    ASSERT_FALSE(ean.empty());
    const std::pair<const EanUpcDefinition*, BarCodeReadType> forms[] = {
        {&EanUpcDefinition::Isbn(), BarCodeReadType::ISBN},
        {&EanUpcDefinition::Issn(), BarCodeReadType::ISSN},
        {&EanUpcDefinition::Ismn(), BarCodeReadType::ISMN},
        {&EanUpcDefinition::Ean13(), BarCodeReadType::EAN13}};
    for (const auto& [definition, type] : forms) {
        const ResultLog log = LinearRowDecoder::DecodeRow(engine, located, *definition, true);
        ASSERT_EQ(log.size(), ean.size());
        for (size_t i = 0; i < log.size(); ++i) {
            EXPECT_EQ(log[i]->Text, ean[i]->Text);
            EXPECT_EQ(log[i]->Quality, ean[i]->Quality);
            EXPECT_EQ(log[i]->ReadType, Flag(type));
        }
    }
    // Each asking definition's decodes are in the row log under its type
    // (EAN-13 asked twice).
    const auto& decodes = collector->Results()->Rows().Decodes();
    auto logged = [&](BarCodeReadType type) {
        return std::count_if(decodes.begin(), decodes.end(), [&](const auto& d) { return d.Definition == Flag(type); });
    };
    const auto once = logged(BarCodeReadType::EAN13) / 2;
    EXPECT_GE(once, static_cast<std::ptrdiff_t>(ean.size()));
    EXPECT_EQ(logged(BarCodeReadType::EAN13), 2 * once);
    for (BarCodeReadType type : {BarCodeReadType::ISBN, BarCodeReadType::ISSN, BarCodeReadType::ISMN})
        EXPECT_EQ(logged(type), once);
}

}  // namespace
}  // namespace zelkar::recognition::testing
