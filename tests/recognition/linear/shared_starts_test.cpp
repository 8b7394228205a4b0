// The start list one search collects for every definition that looks for
// the same starts: a decode that walks it gives what the decode with its own
// search gives, for each EAN/UPC definition, for the multi-width UPC-E
// decode and for Interleaved and IATA 2 of 5, on rows of symbols, crowded
// and cut rows and noise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "linear_reading_support.hpp"
#include "recognition/linear/code128_definition.hpp"
#include "recognition/linear/decoding_engine.hpp"
#include "recognition/linear/ean_upc_definitions.hpp"
#include "recognition/linear/scan_line.hpp"
#include "recognition/linear/two_of_five_definitions.hpp"
#include "run_builders.hpp"
#include "two_of_five_symbols.hpp"

namespace zelkar::recognition::testing {
namespace {

// An EAN-8 of 8 digits (check included), quiet zones of 10 modules.
Runs Ean8Runs(const std::string& digits, int32_t px = 2) {
    Runs runs;
    Append(runs, {10, 1, 1, 1}, px);
    // Both halves can use the same widths: a right-hand digit is the left-hand one with bars and
    // spaces swapped, and runs hold widths without colour. The five-element centre guard keeps the
    // alternation right. The row has 4 + 16 + 5 + 16 + 4 = 45 runs.
    for (int i = 0; i < 4; ++i) Append(runs, SetA(digits[i] - '0'), px);
    Append(runs, {1, 1, 1, 1, 1}, px);
    for (int i = 4; i < 8; ++i) Append(runs, SetA(digits[i] - '0'), px);
    Append(runs, {1, 1, 1, 10}, px);
    return runs;
}

// A UPC-E of six digits, sets A and B by turns, quiet zones of 10 modules.
Runs UpceRuns(const std::string& digits, int32_t px = 2) {
    Runs runs;
    Append(runs, {10, 1, 1, 1}, px);
    for (int i = 0; i < 6; ++i) Append(runs, i % 2 == 0 ? SetA(digits[i] - '0') : SetB(digits[i] - '0'), px);
    // UPC-E ends in a guard of six single modules, not the three of EAN, followed by the quiet
    // zone.
    Append(runs, {1, 1, 1, 1, 1, 1, 10}, px);
    return runs;
}

// Supplies the line argument the decoders ask for; the runs are passed separately, so the
// picture's content plays no part in the rows under test. The scene must stay declared before the
// line, because members are initialised in that order and the line takes the scene's context.
struct LineScene {
    GrayScene scene{4, 4};
    ScanLine line{0, 0, 3, 0, scene.context};
};

// Turns a result into one string so that two decodes can be compared, and a mismatch printed, in a
// single check. Characters are written as numbers, which keeps control characters visible. Two
// failed decodes both give "none" and compare equal, which is why the tests also count real
// decodes.
std::string Describe(const std::shared_ptr<DecodedResult>& r) {
    if (!r) return "none";
    std::string text;
    for (char16_t c : r->Text) text += std::to_string(static_cast<int>(c)) + ",";
    return text + "|" + std::to_string(r->FirstElement) + ".." + std::to_string(r->LastElement) + "|" +
           std::to_string(r->StartValue) + "/" + std::to_string(r->StopValue) + "|" + std::to_string(r->Quality) +
           "|" + std::to_string(r->Clean) + "|" + std::to_string(r->ReadType);
}

// Module widths at px pixels a module between quiet zones of ten modules.
Runs Scaled(const Widths& widths, double px) {
    Runs runs{static_cast<int32_t>(10 * px)};
    // Rounds to whole pixels and keeps at least 1, since a run of zero would break the alternation
    // of light and dark. A width of 2.6 at 3 pixels is 7.8 and becomes 8, so the ratio in the row
    // differs slightly from the one asked for.
    for (double w : widths) runs.push_back(std::max(1, static_cast<int32_t>(std::lround(w * px))));
    runs.push_back(static_cast<int32_t>(10 * px));
    return runs;
}

std::vector<std::pair<std::string, Runs>> TwoOfFiveRows() {
    std::vector<std::pair<std::string, Runs>> rows;
    rows.push_back({"itf", Scaled(ItfWidths("12345670"), 2)});
    rows.push_back({"itf wide 2.6", Scaled(ItfWidths("0123456789", 2.6), 3)});
    rows.push_back({"iata", Scaled(Iata25Widths("1234567"), 2)});
    // A ratio above the Interleaved ceiling and below the IATA one.
    rows.push_back({"iata wide 3.4", Scaled(Iata25Widths("98765", 3.4), 2)});
    Runs both = Scaled(ItfWidths("5566"), 3);
    const Runs iata = Scaled(Iata25Widths("42"), 2);
    // Leaves out the second symbol's leading quiet zone, as the first one's trailing zone serves
    // both. Two light runs in a row would shift every later bar to a space position.
    both.insert(both.end(), iata.begin() + 1, iata.end());
    rows.push_back({"itf then iata", both});
    Runs crowded = {30, 6};
    const Runs itf = Scaled(ItfWidths("8899"), 2);
    crowded.insert(crowded.end(), itf.begin(), itf.end());
    // Index 2 is the symbol's own leading quiet zone, cut from 20 pixels to 2. The row now opens
    // 30 light, 6 dark, 2 light, and then the start pattern at index 3.
    crowded[2] = 2;
    rows.push_back({"crowded", crowded});
    rows.push_back({"cut to 19", Runs(itf.begin(), itf.begin() + 19)});
    // The fixed seed repeats the same rows on each run with a given standard library; the
    // distribution's mapping may differ between libraries. Lengths go from 30 to 305 runs, with
    // narrow widths of 1 to 3 and wider ones of 1 to 8 by turns.
    std::mt19937 random(11);
    for (int k = 0; k < 12; ++k) {
        Runs noise(static_cast<size_t>(30 + 25 * k));
        std::uniform_int_distribution<int32_t> width(1, k % 2 == 0 ? 3 : 8);
        for (int32_t& w : noise) w = width(random);
        rows.push_back({"noise " + std::to_string(k), noise});
    }
    return rows;
}

std::vector<std::pair<std::string, Runs>> Rows() {
    std::vector<std::pair<std::string, Runs>> rows;
    rows.push_back({"ean13", Ean13Runs("5901234123457")});
    // A UPC-A symbol has the same bars as the EAN-13 with a 0 put in front, so the EAN-13 builder
    // serves for it.
    rows.push_back({"upca", Ean13Runs("0036000291452")});
    rows.push_back({"ean8", Ean8Runs("96385074")});
    rows.push_back({"ean8 at 1 px", Ean8Runs("96385074", 1)});
    rows.push_back({"upce", UpceRuns("123456")});
    rows.push_back({"upce at 3 px", UpceRuns("654321", 3)});
    Runs two = Ean13Runs("5901234123457");
    const Runs second = Ean8Runs("96385074", 3);
    // Skips the second quiet zone to keep light and dark alternating. The module size changes to 3
    // pixels within the row, so widths must be judged locally.
    two.insert(two.end(), second.begin() + 1, second.end());
    rows.push_back({"ean13 then ean8", two});
    // A start whose quiet zone fails ahead of a whole symbol.
    Runs crowded = {40, 20};
    const Runs full = Ean13Runs("4006381333931");
    crowded.insert(crowded.end(), full.begin(), full.end());
    // Shrinks the symbol's leading quiet zone, which sits at index 2 behind the two added runs.
    crowded[2] = 2;
    rows.push_back({"crowded", crowded});
    // Cut short of the least element count of one definition or another.
    rows.push_back({"cut to 50", Runs(full.begin(), full.begin() + 50)});
    // As many runs as a whole EAN-8 row has, but cut from an EAN-13.
    rows.push_back({"cut to 45", Runs(full.begin(), full.begin() + 45)});
    // Even with no runs, collecting must succeed with an empty list and the decoders must cope.
    rows.push_back({"empty", {}});
    std::mt19937 random(7);
    // Lengths go from 40 to 370 runs. Every third row keeps to widths of 1 to 4, the others reach
    // 9.
    for (int k = 0; k < 12; ++k) {
        Runs noise(static_cast<size_t>(40 + 30 * k));
        std::uniform_int_distribution<int32_t> width(1, k % 3 == 0 ? 4 : 9);
        for (int32_t& w : noise) w = width(random);
        rows.push_back({"noise " + std::to_string(k), noise});
    }
    return rows;
}

TEST(SharedStarts, EanUpcDecodesWalkingOneStartList) {
    const EanUpcEngine& engine = EanUpcEngine::Instance();
    LineScene s;
    int32_t decoded = 0;
    for (const auto& [name, runs] : Rows()) {
        std::vector<StartHit> hits;
        // The return value says whether the engine makes lists for this definition, not whether a
        // start was found: it must be true for noise and for the empty row too. The list collected
        // here under EAN-13 is then walked by all four definitions.
        ASSERT_TRUE(engine.CollectStarts(runs, EanUpcDefinition::Ean13(), hits)) << name;
        for (const EanUpcDefinition* def : {&EanUpcDefinition::Ean13(), &EanUpcDefinition::Ean8(),
                                            &EanUpcDefinition::Upca(), &EanUpcDefinition::Isbn()}) {
            // The same list, whichever of them collects it.
            std::vector<StartHit> own;
            ASSERT_TRUE(engine.CollectStarts(runs, *def, own)) << name;
            ASSERT_EQ(own.size(), hits.size()) << name;
            const auto alone = engine.DecodeRow(s.line, *def, runs, 0);
            // Without this count the test would pass if both ways of decoding failed on every row.
            decoded += alone ? 1 : 0;
            EXPECT_EQ(Describe(engine.DecodeRowWithStarts(s.line, *def, runs, 0, hits)), Describe(alone))
                << name << " " << def->GetReadType();
        }
    }
    // The symbol rows read under their own definitions and the like.
    EXPECT_GE(decoded, 8);
}

TEST(SharedStarts, UpceDecodesWalkingTheEanUpcStartList) {
    const MultiWidthEngine& engine = MultiWidthEngine::Instance();
    const UpceDefinition& def = UpceDefinition::Instance();
    LineScene s;
    int32_t decoded = 0;
    for (const auto& [name, runs] : Rows()) {
        std::vector<StartHit> hits;
        ASSERT_TRUE(EanUpcEngine::Instance().CollectStarts(runs, EanUpcDefinition::Ean13(), hits)) << name;
        // The multi-width search meets the same starts, with the same modules.
        std::vector<int64_t> found, listed;
        // Resumes one element after each find, not after the whole pattern, so overlapping starts
        // are met as well. A negative index ends the search.
        for (int64_t n = engine.FindStart(runs, 0, def); n >= 0; n = engine.FindStart(runs, n + 1, def)) {
            found.push_back(n);
            std::vector<int32_t> modules;
            int16_t value = 0;
            ASSERT_TRUE(engine.MatchPatternAt(runs, n, def, PatternKind::Start, modules, value)) << name;
            // The hits come from the EAN/UPC engine while the search is the multi-width engine's,
            // so they are paired by position. The check that follows must stop the test before an
            // end iterator is read.
            const auto hit = std::find_if(hits.begin(), hits.end(), [&](const StartHit& h) { return h.At == n; });
            ASSERT_NE(hit, hits.end()) << name << " " << n;
            // Only the first Count entries of Modules belong to the pattern, so just those are
            // compared.
            EXPECT_EQ(std::vector<int32_t>(hit->Modules.begin(), hit->Modules.begin() + hit->Count), modules) << name;
            EXPECT_EQ(hit->Value, value) << name;
        }
        for (const StartHit& h : hits) listed.push_back(h.At);
        // The loop above showed that each start found is listed; this also rules out extra entries
        // and a different order, which a decoder walking the list would notice.
        EXPECT_EQ(listed, found) << name;
        const auto alone = engine.DecodeRow(s.line, def, runs, 0);
        decoded += alone ? 1 : 0;
        EXPECT_EQ(Describe(engine.DecodeRowWithStarts(s.line, def, runs, 0, hits)), Describe(alone)) << name;
    }
    EXPECT_GE(decoded, 2);
}

TEST(SharedStarts, InterleavedAndIataDecodeWalkingOneStartList) {
    const TwoWidthEngine& engine = TwoWidthEngine::Instance();
    const LinearSymbologyDefinition& interleaved = Interleaved2of5Definition::Instance();
    LineScene s;
    int32_t decoded = 0;
    for (const auto& [name, runs] : TwoOfFiveRows()) {
        std::vector<StartHit> hits, own;
        // One list is collected under each definition. They must agree entry by entry, because the
        // decodes below walk only the Interleaved list, for IATA too.
        ASSERT_TRUE(engine.CollectStarts(runs, interleaved, hits)) << name;
        ASSERT_TRUE(engine.CollectStarts(runs, Iata2of5Definition::Instance(), own)) << name;
        ASSERT_EQ(own.size(), hits.size()) << name;
        for (size_t i = 0; i < hits.size(); ++i) {
            EXPECT_EQ(own[i].At, hits[i].At) << name;
            EXPECT_EQ(own[i].Value, hits[i].Value) << name;
            EXPECT_EQ(own[i].Modules, hits[i].Modules) << name;
        }
        // The cast gives both entries the same pointer type, without which the braced list has no
        // single element type to deduce.
        for (const LinearSymbologyDefinition* def : {&interleaved, static_cast<const LinearSymbologyDefinition*>(
                                                                      &Iata2of5Definition::Instance())}) {
            const auto alone = engine.DecodeRow(s.line, *def, runs, 0);
            decoded += alone ? 1 : 0;
            EXPECT_EQ(Describe(engine.DecodeRowWithStarts(s.line, *def, runs, 0, hits)), Describe(alone))
                << name << " " << def->GetReadType();
        }
    }
    // A floor on real decodes, so that equal failures alone cannot satisfy the test.
    EXPECT_GE(decoded, 5);
}

TEST(SharedStarts, ListHoldsEveryStartTheSearchFinds) {
    const EanUpcEngine& engine = EanUpcEngine::Instance();
    const EanUpcDefinition& def = EanUpcDefinition::Ean13();
    for (const auto& [name, runs] : Rows()) {
        std::vector<StartHit> hits;
        ASSERT_TRUE(engine.CollectStarts(runs, def, hits)) << name;
        std::vector<int64_t> found;
        // Builds the reference by stepping the single search from each find to the next element
        // until it returns a negative index.
        for (int64_t n = engine.FindStart(runs, 0, def); n >= 0; n = engine.FindStart(runs, n + 1, def))
            found.push_back(n);
        std::vector<int64_t> listed;
        for (const StartHit& h : hits) {
            listed.push_back(h.At);
            // The modules as the pattern match reads them there.
            std::vector<int32_t> modules;
            int16_t value = 0;
            // Matches the pattern afresh at the listed position, so the stored modules and value
            // are checked against a direct reading, not just the position.
            ASSERT_TRUE(engine.MatchPatternAt(runs, h.At, def, PatternKind::Start, modules, value)) << name;
            EXPECT_EQ(std::vector<int32_t>(h.Modules.begin(), h.Modules.begin() + h.Count), modules) << name;
            EXPECT_EQ(h.Value, value) << name;
        }
        EXPECT_EQ(listed, found) << name;
    }
    // A definition the engine leaves to the place-by-place search has no list.
    std::vector<StartHit> hits{StartHit{}};
    EXPECT_FALSE(engine.CollectStarts(Ean13Runs("5901234123457"), Code128Definition::Instance(), hits));
    // The list went in holding one entry, so a refusal must also clear it. A caller that reuses a
    // vector is not left with hits from an earlier row.
    EXPECT_TRUE(hits.empty());
}

}  // namespace
}  // namespace zelkar::recognition::testing
