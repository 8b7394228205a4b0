// The edge-distance engine of Code 93 and Code 16K: patterns matched by
// their bar-and-space sums where bars gain what spaces lose and where a
// module is two and three pixels by turns, the outer patterns held to the
// module of the character beside them, the plain engine's readings kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <span>
#include <tuple>
#include <vector>

#include "linear_reading_support.hpp"
#include "recognition/linear/code128_definition.hpp"
#include "recognition/linear/code16k_definition.hpp"
#include "recognition/linear/code93_definition.hpp"
#include "recognition/linear/edge_distance_engine.hpp"
#include "recognition/linear/scan_line.hpp"
#include "run_builders.hpp"

namespace zelkar::recognition::testing {
namespace {

struct LineScene {
    GrayScene scene{4, 4};
    ScanLine line{0, 0, 3, 0, scene.context};
};

std::vector<int32_t> PatternOf(const LinearSymbologyDefinition& def, int32_t kind, int16_t value) {
    std::vector<int32_t> widths;
    EXPECT_TRUE(def.GetPattern(value, kind, widths)) << value;
    return widths;
}

// The modules laid at px pixels a module from the phase, every edge
// rounded to the pixel grid, the first colour gaining gain pixels (half at
// each of its edges) and the other losing them.
Runs OnGrid(const std::vector<int32_t>& modules, double px, double phase, double gain) {
    Runs runs;
    int64_t sum = 0;
    auto edge = [&](size_t k) { return std::lround(phase + px * static_cast<double>(sum) + (k % 2 == 0 ? -gain : gain) / 2); };
    long before = edge(0);
    for (size_t i = 0; i < modules.size(); ++i) {
        sum += modules[i];
        const long after = edge(i + 1);
        runs.push_back(static_cast<int32_t>(after - before));
        before = after;
    }
    return runs;
}

// A Code 16K row: quiet zone, start of the row's pattern, five characters,
// stop, quiet zone; bars first.
std::vector<int32_t> Code16KRowModules(int16_t start, int16_t stop, const std::vector<int16_t>& values) {
    const Code16KDefinition& def = Code16KDefinition::Instance();
    std::vector<int32_t> m = PatternOf(def, PatternKind::Start, start);
    for (int16_t v : values) {
        const auto c = PatternOf(def, PatternKind::Character, v);
        m.insert(m.end(), c.begin(), c.end());
    }
    const auto s = PatternOf(def, PatternKind::Stop, stop);
    m.insert(m.end(), s.begin(), s.end());
    return m;
}

Runs Framed(const Runs& inner, int32_t quiet) {
    Runs runs{quiet};
    runs.insert(runs.end(), inner.begin(), inner.end());
    runs.push_back(quiet);
    return runs;
}

TEST(EdgeDistanceEngine, CharactersWithBarGainAndBetweenWholePixels) {
    // Every character of both tables at 1.5 px a module with bars half a
    // pixel wider (3 samples a module, one sample of gain) and at 2.5 px a
    // module on the pixel grid, at several phases: the edge match reads
    // them all; the plain match misses many.
    for (const LinearSymbologyDefinition* def :
         {static_cast<const LinearSymbologyDefinition*>(&Code93Definition::Instance()),
          static_cast<const LinearSymbologyDefinition*>(&Code16KDefinition::Instance())}) {
        int plainMisses = 0, count = 0;
        for (const ElementPattern& p : def->GetCharacterPatterns()) {
            for (const auto& [px, phase, gain] : {std::tuple{3.0, 0.25, 1.0}, std::tuple{3.0, 0.25, -1.0},
                                                  std::tuple{2.5, 0.0, 0.0}, std::tuple{2.5, 0.5, 0.0},
                                                  std::tuple{2.5, 0.3, 0.5}}) {
                const Runs w = OnGrid(p.Widths, px, phase, gain);
                std::array<int32_t, EdgeDistanceEngine::kMostElements> modules{};
                int16_t value = -1;
                ASSERT_TRUE(EdgeDistanceEngine::MatchByEdges(w, *def, PatternKind::Character, modules, value))
                    << p.Value << " at " << px << " gain " << gain;
                EXPECT_EQ(value, p.Value);
                EXPECT_TRUE(std::equal(p.Widths.begin(), p.Widths.end(), modules.begin()));
                std::vector<int32_t> plain;
                int16_t plainValue = -1;
                ++count;
                if (!MultiWidthEngine::Instance().MatchPatternAt(w, 0, *def, PatternKind::Character, plain, plainValue) ||
                    plainValue != p.Value)
                    ++plainMisses;
            }
        }
        EXPECT_GT(plainMisses, count / 5) << def->GetReadType();
    }
}

TEST(EdgeDistanceEngine, RefusesWhatOneGainDoesNotExplain) {
    const Code93Definition& def = Code93Definition::Instance();
    std::array<int32_t, EdgeDistanceEngine::kMostElements> modules{};
    int16_t value = 0;
    const auto match = [&](const Runs& w) { return EdgeDistanceEngine::MatchByEdges(w, def, PatternKind::Character, modules, value); };
    // '0' is 1 3 1 1 1 2 at 4 px a module.
    EXPECT_TRUE(match({4, 12, 4, 4, 4, 8}));
    EXPECT_EQ(value, '0');
    EXPECT_TRUE(match({6, 10, 6, 2, 6, 6}));  // bars half a module wider
    EXPECT_EQ(value, '0');
    // Bars three quarters of a module wider: spaces of a quarter module.
    EXPECT_FALSE(match({7, 9, 7, 1, 7, 5}));
    // Widths of 0, too few widths, another kind's pattern.
    EXPECT_FALSE(match({4, 12, 0, 4, 4, 8}));
    EXPECT_FALSE(match({4, 12}));
    EXPECT_FALSE(EdgeDistanceEngine::MatchByEdges(Runs{4, 12, 4, 4, 4, 8}, def, PatternKind::Start, modules, value));
    EXPECT_TRUE(EdgeDistanceEngine::MatchByEdges(Runs{5, 3, 5, 3, 17, 3}, def, PatternKind::Start, modules, value));
    EXPECT_EQ(value, Code93Definition::kStartStop);
}

TEST(EdgeDistanceEngine, WidthsHalfwayBetweenTwoPatternsReadNeither) {
    // 3 3 3 3 8 2 at 2 px a module: the fourth pair is 5.5 modules, and
    // both Code 128 values 82 (1 2 1 2 4 1) and 89 (2 1 2 1 4 1) fit with
    // a third of a module of gain: neither is read (a Code 16K row read as
    // either made two readings of the row). A pair a little off the half
    // reads its nearest count.
    const Code16KDefinition& def = Code16KDefinition::Instance();
    std::array<int32_t, EdgeDistanceEngine::kMostElements> modules{};
    int16_t value = 0;
    EXPECT_FALSE(EdgeDistanceEngine::MatchByEdges(Runs{3, 3, 3, 3, 8, 2}, def, PatternKind::Character, modules, value));
    EXPECT_TRUE(EdgeDistanceEngine::MatchByEdges(Runs{6, 6, 6, 6, 17, 3}, def, PatternKind::Character, modules, value));
    EXPECT_EQ(value, 82);
    EXPECT_TRUE(EdgeDistanceEngine::MatchByEdges(Runs{6, 6, 6, 6, 15, 5}, def, PatternKind::Character, modules, value));
    EXPECT_EQ(value, 89);
}

TEST(EdgeDistanceEngine, KeepsThePlainReadingAndReadsGainedRows) {
    const EdgeDistanceEngine& engine = EdgeDistanceEngine::Instance();
    const Code16KDefinition& def = Code16KDefinition::Instance();
    LineScene s;
    // Row 3 (start and stop P3) at 2 px a module: both engines read it alike.
    const std::vector<int16_t> values = {0, 77, 73, 88, 69};
    const auto modules = Code16KRowModules(222, 242, values);
    Runs clean;
    Append(clean, modules, 2);
    const auto plain = MultiWidthEngine::Instance().DecodeRow(s.line, def, Framed(clean, 20), 0);
    const auto edge = engine.DecodeRow(s.line, def, Framed(clean, 20), 0);
    ASSERT_TRUE(plain && edge);
    EXPECT_EQ(edge->Text, plain->Text);
    EXPECT_EQ(edge->StartValue, plain->StartValue);
    EXPECT_EQ(edge->StopValue, plain->StopValue);
    EXPECT_FLOAT_EQ(edge->Quality, plain->Quality);
    // At 2.5 px and with bars a third of a module wider only the edges read it.
    for (const auto& [px, gain] : {std::pair{2.5, 0.0}, std::pair{3.0, 1.0}}) {
        const Runs runs = Framed(OnGrid(modules, px, 0.2, gain), 30);
        EXPECT_FALSE(MultiWidthEngine::Instance().DecodeRow(s.line, def, runs, 0)) << px;
        const auto r = engine.DecodeRow(s.line, def, runs, 0);
        ASSERT_TRUE(r) << px;
        EXPECT_EQ(r->Text, std::u16string(values.begin(), values.end()));
        EXPECT_EQ(r->StartValue, 222);
        EXPECT_EQ(r->StopValue, 242);
    }
}

TEST(EdgeDistanceEngine, OuterBarCutShortReadsNoOtherRow) {
    // Row 11 (start P3, stop P7 = 1 1 1 4) on a line that leaves the row
    // inside the stop's last bar: 1 1 1 2 of it is left, whose own width
    // makes P3 (2 1 2 2) by its edges, the stop of row 3. At the module of
    // the character before it, it is no stop.
    const EdgeDistanceEngine& engine = EdgeDistanceEngine::Instance();
    const Code16KDefinition& def = Code16KDefinition::Instance();
    LineScene s;
    auto modules = Code16KRowModules(222, 246, {48, 37, 50, 0, 35});
    Runs runs;
    Append(runs, modules, 4);
    ASSERT_EQ(runs.back(), 16);
    const auto whole = engine.DecodeRow(s.line, def, Framed(runs, 40), 0);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->StopValue, 246);
    runs.back() = 8;
    EXPECT_FALSE(engine.DecodeRow(s.line, def, Framed(runs, 40), 0));
    std::array<int32_t, EdgeDistanceEngine::kMostElements> stop{};
    int16_t value = 0;
    EXPECT_TRUE(EdgeDistanceEngine::MatchByEdges(std::span<const int32_t>(runs).last(4), def, PatternKind::Stop, stop,
                                                 value));
    EXPECT_EQ(value, 242);
}

TEST(EdgeDistanceEngine, StartSearchFindsTheFirstMatchingOffset) {
    // The start search runs the plain search and the edge match before
    // its find: on rows of random module widths with gain, jitter and the
    // starts planted among them, it stops where the pattern match itself
    // first succeeds.
    const EdgeDistanceEngine& engine = EdgeDistanceEngine::Instance();
    const std::vector<const LinearSymbologyDefinition*> definitions = {&Code93Definition::Instance(),
                                                                       &Code16KDefinition::Instance()};
    std::mt19937 random(16);
    std::vector<int> matched(definitions.size());
    for (int row = 0; row < 60; ++row) {
        const double px = 1.5 + 0.5 * (row % 6);
        std::vector<int32_t> modules;
        for (int i = 0; i < 200; ++i) {
            modules.push_back(std::uniform_int_distribution<int>(1, 4)(random));
            if (i % 50 == 25) {
                const auto& starts = definitions[static_cast<size_t>(i / 50) % 2]->GetStartPatterns();
                const auto& p = starts.At(static_cast<size_t>(row) % starts.Count());
                modules.insert(modules.end(), p.Widths.begin(), p.Widths.end());
            }
        }
        Runs runs = OnGrid(modules, px, 0.1 * (row % 7), (row % 4) * 0.5);
        for (int32_t& w : runs) {
            if (row % 3 == 0) w += std::uniform_int_distribution<int>(-1, 1)(random);
            w = std::max(w, 1);
        }
        for (size_t d = 0; d < definitions.size(); ++d) {
            const LinearSymbologyDefinition* def = definitions[d];
            std::vector<int32_t> found;
            int16_t value = 0;
            for (int64_t from : {int64_t{0}, int64_t{31}, int64_t{120}}) {
                int64_t expected = -1;
                for (int64_t i = from; i + def->GetStartElementCount() < static_cast<int64_t>(runs.size()); ++i)
                    if (engine.MatchPatternAt(runs, i, *def, PatternKind::Start, found, value)) {
                        expected = i;
                        break;
                    }
                EXPECT_EQ(engine.FindStart(runs, from, *def), expected) << "row " << row << " from " << from;
                matched[d] += expected >= 0 ? 1 : 0;
            }
        }
    }
    for (size_t d = 0; d < definitions.size(); ++d) EXPECT_GT(matched[d], 0) << definitions[d]->GetReadType();
}

TEST(EdgeDistanceEngine, DecodePassesStartsWithoutAQuietZone) {
    // A row only the edges read (2.5 px a module), twice on one line: the
    // first copy right after a bar and a narrow space, so its start has no
    // quiet zone; the decode goes past that start and the windows after it
    // and reads the second copy, as it reads that copy on its own.
    const EdgeDistanceEngine& engine = EdgeDistanceEngine::Instance();
    const Code16KDefinition& def = Code16KDefinition::Instance();
    LineScene s;
    const std::vector<int16_t> values = {0, 77, 73, 88, 69};
    const Runs row = OnGrid(Code16KRowModules(222, 242, values), 2.5, 0.2, 0.0);
    ASSERT_EQ(row.size() % 2, 1u);  // bars at both ends
    const auto alone = engine.DecodeRow(s.line, def, Framed(row, 30), 0);
    ASSERT_TRUE(alone);
    Runs runs{30, 3, 3};
    runs.insert(runs.end(), row.begin(), row.end());
    runs.push_back(30);
    const auto second = static_cast<int32_t>(runs.size());
    runs.insert(runs.end(), row.begin(), row.end());
    runs.push_back(30);
    std::vector<int32_t> modules;
    int16_t value = 0;
    ASSERT_TRUE(engine.MatchPatternAt(runs, 3, def, PatternKind::Start, modules, value));
    EXPECT_FALSE(engine.QuietZoneOk(runs, 3, 3 + def.GetPatternLength(value) - 1, 2, def, PatternKind::Start));
    const auto r = engine.DecodeRow(s.line, def, runs, 0);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Text, alone->Text);
    EXPECT_EQ(r->StartValue, 222);
    EXPECT_EQ(r->StopValue, 242);
    EXPECT_EQ(r->FirstElement, second);
    EXPECT_EQ(r->LastElement, second + static_cast<int32_t>(row.size()) - 1);
}

}  // namespace
}  // namespace zelkar::recognition::testing
