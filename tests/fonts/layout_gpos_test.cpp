// Glyph positioning: subtable readers and pair kerning, against hand-made
// tables and against HarfBuzz on installed fonts.

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <thread>

#include "fonts/cff_test_support.hpp"
#include "fonts/gpos_table.hpp"
#include "util/errors.hpp"

namespace zelkar::fonts {
namespace {

using namespace testing;

// Pair adjustment format 1 for first glyph `first`: (second, xAdvance) pairs, value format 1 = XAdvance.
Node PairPos1(uint16_t first, const std::vector<std::pair<uint16_t, int16_t>>& pairs, uint16_t vf1 = 4, uint16_t vf2 = 0) {
    // Each non-zero value format writes exactly one 16-bit number, so callers must pass formats
    // with a single bit set. When both are set, both glyphs get the same value.
    Node set;
    set.U16(static_cast<uint32_t>(pairs.size()));
    for (const auto& [second, value] : pairs) {
        set.U16(second);
        if (vf1) set.I16(value);
        if (vf2) set.I16(value);
    }
    Node n;
    n.U16(1).Off(Coverage1({first})).U16(vf1).U16(vf2).U16(1).Off(set);
    return n;
}

// Builds a format 2 (class based) subtable with XAdvance for the first glyph and nothing for the
// second. The values are the class matrix row by row, so cell [c1][c2] is values[c1 * class2Count
// + c2], and class1Count * class2Count of them are needed.
Node PairPos2(const Node& coverage, const Node& classDef1, const Node& classDef2, uint16_t class1Count,
              uint16_t class2Count, const std::vector<int16_t>& values) {
    Node n;
    n.U16(2).Off(coverage).U16(4).U16(0).Off(classDef1).Off(classDef2).U16(class1Count).U16(class2Count);
    for (const auto v : values) n.I16(v);
    return n;
}

// Wraps a subtable of the given lookup type behind a 32-bit offset. The lookup that holds it must
// itself have type 9.
Node Extension(uint16_t type, const Node& subtable) {
    Node n;
    n.U16(1).U16(type).Off32(subtable);
    return n;
}

// For tables that are expected to load completely, since an exception would lose the table. The
// tests of failures call LoadFromBytes on their own object to look at what was read before the
// error.
std::unique_ptr<GposTable> Load(const std::vector<LookupDef>& lookups) {
    auto table = std::make_unique<GposTable>();
    LoadFromBytes(*table, LayoutTableBytes(lookups));
    return table;
}

TEST(GposPairKerningTest, FirstNonZeroSubtableWins) {
    // A matching record with the value 0 does not end the search, so the second lookup supplies
    // -50. In the next table the first value is 20 and wins alone; the two are not added to -30.
    auto a = Load({{2, 0, {PairPos1(10, {{20, 0}})}}, {2, 0, {PairPos1(10, {{20, -50}})}}});
    // The list of pair subtables is built by the first kerning query, so it is null right after
    // loading and holds both subtables afterwards.
    EXPECT_EQ(a->PairAdjustments(), nullptr);
    EXPECT_EQ(a->GetPairKerning(10, 20), -50);
    ASSERT_NE(a->PairAdjustments(), nullptr);
    EXPECT_EQ(a->PairAdjustments()->size(), 2u);
    auto b = Load({{2, 0, {PairPos1(10, {{20, 20}})}}, {2, 0, {PairPos1(10, {{20, -50}})}}});
    EXPECT_EQ(b->GetPairKerning(10, 20), 20);
    EXPECT_EQ(b->GetPairKerning(20, 10), 0);
    EXPECT_EQ(b->GetPairKerning(10, 21), 0);
}

TEST(GposPairKerningTest, Format1ValueChoice) {
    // valueFormat1 0, valueFormat2 XAdvance: the second value decides.
    auto t = Load({{2, 0, {PairPos1(3, {{4, -30}, {4, -99}}, 0, 4)}}});
    EXPECT_EQ(t->GetPairKerning(3, 4), -30);  // the first matching record decides
    // Value formats with other fields only give 0.
    auto y = Load({{2, 0, {PairPos1(3, {{4, -30}}, 2, 0)}}});
    EXPECT_EQ(y->GetPairKerning(3, 4), 0);
    // Devices and placements are read in bit order before XAdvance.
    Node set;
    set.U16(1).U16(4).I16(7).I16(8).I16(-40).U16(0);  // XPlacement, YPlacement, XAdvance, XPlaDevice (0x0017)
    Node sub;
    // 0x0017 is 1 + 2 + 4 + 0x10, which stands for the four fields written above. Taking the
    // fields in any other order would return 7, 8 or 0 instead of -40.
    sub.U16(1).Off(Coverage1({3})).U16(0x0017).U16(0).U16(1).Off(set);
    auto d = Load({{2, 0, {sub}}});
    EXPECT_EQ(d->GetPairKerning(3, 4), -40);
    auto* pp = dynamic_cast<PairPosFormat1*>(d->lookups[0].subtables[0].get());
    ASSERT_NE(pp, nullptr);
    ASSERT_TRUE(pp->pairSets[0][0].value1);
    EXPECT_EQ(pp->pairSets[0][0].value1->xPlacement, 7);
    // A value format of 0 leaves the record's value empty, which is distinct from a value with all
    // fields 0.
    EXPECT_FALSE(pp->pairSets[0][0].value2);
}

TEST(GposPairKerningTest, Format2UnlistedGlyphNeverKerns) {
    // classDef2 lists glyph 30 in class 1 only; class 0 carries a value all the same.
    auto t = Load({{2, 0, {PairPos2(Coverage1({10, 11}), ClassDef1(10, {1, 0}), ClassDef2({{{30, 30, 1}}}), 2, 2,
                                    {-11, -12, -21, -22})}}});
    // Glyph 10 is in class 1 and so is 30, which selects the last cell of the rows {-11, -12} and
    // {-21, -22}.
    EXPECT_EQ(t->GetPairKerning(10, 30), -22);  // [1][1]
    EXPECT_EQ(t->GetPairKerning(11, 30), -12);  // [0][1]
    // If 31 were treated as class 0 the answer would be cell [1][0], -21.
    EXPECT_EQ(t->GetPairKerning(10, 31), 0);    // 31 in no class of classDef2
    EXPECT_EQ(t->GetPairKerning(12, 30), 0);    // 12 not covered
    // A class beyond the record matrix gives 0.
    auto wide = Load({{2, 0, {PairPos2(Coverage1({10}), ClassDef1(10, {5}), ClassDef2({{{30, 30, 1}}}), 2, 2,
                                       {-11, -12, -21, -22})}}});
    // Glyph 10 has class 5 but the matrix has only two rows, so the class must be checked against
    // class1Count before indexing.
    EXPECT_EQ(wide->GetPairKerning(10, 30), 0);
}

TEST(GposPairKerningTest, ExtensionAndOtherLookups) {
    Node cursive;
    cursive.U16(1).Off(Coverage1({1})).U16(0);
    // The extension lookup is unwrapped while reading: its subtable appears directly as
    // PairPosFormat1. The cursive lookup is kept as a placeholder, and a lookup of an unknown type
    // without subtables does no harm.
    auto t = Load({{3, 0, {cursive}}, {9, 0, {Extension(2, PairPos1(5, {{6, -70}}))}}, {10, 0, {}}});
    EXPECT_EQ(t->GetPairKerning(5, 6), -70);
    EXPECT_NE(dynamic_cast<UnsupportedPosSubtable*>(t->lookups[0].subtables[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<PairPosFormat1*>(t->lookups[1].subtables[0].get()), nullptr);

    auto onlyCursive = Load({{3, 0, {cursive, cursive}}});
    EXPECT_EQ(onlyCursive->GetPairKerning(1, 1), 0);
    ASSERT_EQ(onlyCursive->lookups[0].subtables.size(), 2u);
    // Leaving out the first letter makes the check accept either capitalization.
    EXPECT_NE(onlyCursive->lookups[0].subtables[1]->ToString().find("ursive"), std::string::npos);

    Node pair3;
    pair3.U16(3);
    Node ctx4;
    ctx4.U16(4);
    // An unknown format of a pair or context subtable and the unknown lookup types 0 and 12 do not
    // throw. Each becomes a placeholder with a text, so the rest of the table stays readable.
    auto unsupported = Load({{2, 0, {pair3}}, {7, 0, {ctx4}}, {0, 0, {pair3}}, {12, 0, {pair3}}});
    EXPECT_EQ(unsupported->lookups.size(), 4u);
    for (const auto& l : unsupported->lookups) {
        auto* u = dynamic_cast<UnsupportedPosSubtable*>(l.subtables[0].get());
        ASSERT_NE(u, nullptr);
        EXPECT_FALSE(u->text.empty());
    }
    EXPECT_NE(unsupported->lookups[3].subtables[0]->ToString().find("12"), std::string::npos);
}

TEST(GposReadTest, FailuresEndTheTable) {
    Node single3;
    single3.U16(3);
    GposTable a;
    // In contrast to pair and context subtables, a single adjustment of an unknown format does end
    // the reading.
    EXPECT_THROW(LoadFromBytes(a, LayoutTableBytes({{2, 0, {PairPos1(1, {{2, -5}})}}, {1, 0, {single3}}})),
                 NotSupportedException);
    EXPECT_EQ(a.lookups.size(), 1u);
    EXPECT_EQ(a.GetPairKerning(1, 2), -5);  // what was read before the failure still kerns

    GposTable b;
    // An extension that wraps another extension is refused, which also rules out endless nesting.
    EXPECT_THROW(LoadFromBytes(b, LayoutTableBytes({{9, 0, {Extension(9, single3)}}})), NotSupportedException);

    // Mark-to-base with an anchor of format 4.
    Node anchor4;
    anchor4.U16(4).I16(0).I16(0);
    Node markArray;
    markArray.U16(1).U16(0).Off(anchor4);
    Node baseArray;
    baseArray.U16(0);
    Node markBase;
    markBase.U16(1).Off(Coverage1({1})).Off(Coverage1({2})).U16(1).Off(markArray).Off(baseArray);
    GposTable c;
    EXPECT_THROW(LoadFromBytes(c, LayoutTableBytes({{4, 0, {markBase}}})), NotSupportedException);
}

// Puts the mark attachment, context, chained context and single adjustment formats into one table
// and checks the parsed objects field by field. Small distinct numbers are used so that a swapped
// field shows up.
TEST(GposReadTest, MarkAttachmentAndContextualSubtables) {
    Node anchor1, anchor2, anchor3;
    anchor1.U16(1).I16(10).I16(-20);
    anchor2.U16(2).I16(1).I16(2).U16(7);
    anchor3.U16(3).I16(3).I16(4).U16(0).U16(0);
    Node markArray;
    markArray.U16(2).U16(0).Off(anchor1).U16(1).Off(anchor2);
    // Second-mark array: two marks x two classes, with zero offsets.
    Node mark2Array;
    // Two rows by two classes, stored flat as row * 2 + class: anchor3 at 0, nothing at 1 and 2,
    // anchor1 at 3. The null offsets must become empty entries and still hold their places.
    mark2Array.U16(2).Off(anchor3).Null().Null().Off(anchor1);
    Node markMark;
    markMark.U16(1).Off(Coverage1({1, 2})).Off(Coverage1({3, 4})).U16(2).Off(markArray).Off(mark2Array);
    Node baseArray;
    baseArray.U16(1).Null().Off(anchor2);
    Node markBase;
    markBase.U16(1).Off(Coverage1({1, 2})).Off(Coverage1({5})).U16(2).Off(markArray).Off(baseArray);
    Node ligAttach;
    // 33 and 44 are not offsets to real anchors. The ligature array is expected to keep the raw
    // numbers, so following them would be an error here.
    ligAttach.U16(2).U16(0).U16(33).U16(44).U16(0);  // two components x two classes
    Node ligArray;
    ligArray.U16(1).Off(ligAttach);
    Node markLig;
    markLig.U16(1).Off(Coverage1({1, 2})).Off(Coverage1({6})).U16(2).Off(markArray).Off(ligArray);

    Node rule;
    // The glyph count of 2 includes the first glyph, which comes from the coverage, so only one
    // input value, 9, follows. The last two numbers are one record: sequence index 0, lookup 3.
    rule.U16(2).U16(1).U16(9).U16(0).U16(3);
    Node ruleSet;
    ruleSet.U16(1).Off(rule);
    Node ctx1;
    ctx1.U16(1).Off(Coverage1({8})).U16(1).Off(ruleSet);
    Node ctx2;
    // The null offset is the rule set of class 0, which must come back empty without shifting the
    // set of class 1.
    ctx2.U16(2).Off(Coverage1({8})).Off(ClassDef1(8, {1})).U16(2).Null().Off(ruleSet);
    Node ctx3;
    ctx3.U16(3).U16(2).U16(1).Off(Coverage1({8})).Off(Coverage1({9})).U16(1).U16(2);
    Node chainRule;
    // One backtrack glyph 7, an input count of 2 of which only 8 is stored, one lookahead glyph 9,
    // and a record that applies lookup 4 at position 0.
    chainRule.U16(1).U16(7).U16(2).U16(8).U16(1).U16(9).U16(1).U16(0).U16(4);
    Node chainSet;
    chainSet.U16(1).Off(chainRule);
    Node chain1;
    chain1.U16(1).Off(Coverage1({8})).U16(1).Off(chainSet);
    Node chain2;
    chain2.U16(2).Off(Coverage1({8})).Off(ClassDef1(7, {1})).Off(ClassDef1(8, {1})).Off(ClassDef1(9, {1})).U16(2)
        .Null().Off(chainSet);
    Node chain3;
    // The lookahead count is 0, so the record count follows it at once; the record is position 0,
    // lookup 5.
    chain3.U16(3).U16(1).Off(Coverage1({7})).U16(1).Off(Coverage1({8})).U16(0).U16(1).U16(0).U16(5);
    Node single1;
    // Value format 5 is XPlacement and XAdvance. Format 1 stores a single value for the whole
    // coverage, format 2 below stores one per covered glyph.
    single1.U16(1).Off(Coverage1({1})).U16(5).I16(3).I16(-4);
    Node single2;
    single2.U16(2).Off(Coverage1({1, 2})).U16(4).U16(2).I16(-1).I16(-2);

    GposTable t;
    LoadFromBytes(t, LayoutTableBytes({{6, 0, {markMark}}, {4, 0, {markBase}}, {5, 0, {markLig}},
                                       {7, 0, {ctx1, ctx2, ctx3}}, {8, 0, {chain1, chain2, chain3}},
                                       {1, 0, {single1, single2}}}));
    ASSERT_EQ(t.lookups.size(), 6u);
    auto* mm = dynamic_cast<MarkMarkPos*>(t.lookups[0].subtables[0].get());
    ASSERT_NE(mm, nullptr);
    ASSERT_EQ(mm->mark2Array.size(), 4u);
    EXPECT_TRUE(mm->mark2Array[0]);
    EXPECT_EQ(mm->mark2Array[0]->anchorFormat, 3);
    EXPECT_FALSE(mm->mark2Array[1]);
    EXPECT_FALSE(mm->mark2Array[2]);
    EXPECT_EQ(mm->mark2Array[3]->yCoordinate, -20);
    ASSERT_EQ(mm->mark1Array.size(), 2u);
    EXPECT_EQ(mm->mark1Array[1].markClass, 1);
    EXPECT_EQ(mm->mark1Array[1].anchor->anchorPoint, 7);
    auto* mb = dynamic_cast<MarkBasePos*>(t.lookups[1].subtables[0].get());
    ASSERT_NE(mb, nullptr);
    ASSERT_EQ(mb->baseArray.size(), 1u);
    EXPECT_FALSE(mb->baseArray[0][0]);
    EXPECT_EQ(mb->baseArray[0][1]->anchorFormat, 2);
    auto* ml = dynamic_cast<MarkLigPos*>(t.lookups[2].subtables[0].get());
    ASSERT_NE(ml, nullptr);
    EXPECT_EQ(ml->ligatureArray, (std::vector<std::vector<std::vector<uint16_t>>>{{{0, 33}, {44, 0}}}));
    auto* c1 = dynamic_cast<ContextPosFormat1*>(t.lookups[3].subtables[0].get());
    ASSERT_NE(c1, nullptr);
    EXPECT_EQ(c1->ruleSets[0][0].input, (std::vector<uint16_t>{9}));
    EXPECT_EQ(c1->ruleSets[0][0].records[0].lookupListIndex, 3);
    auto* c2 = dynamic_cast<ContextPosFormat2*>(t.lookups[3].subtables[1].get());
    ASSERT_NE(c2, nullptr);
    EXPECT_FALSE(c2->classRuleSets[0]);
    EXPECT_TRUE(c2->classRuleSets[1]);
    auto* c3 = dynamic_cast<ContextPosFormat3*>(t.lookups[3].subtables[2].get());
    ASSERT_NE(c3, nullptr);
    EXPECT_EQ(c3->coverages.size(), 2u);
    EXPECT_EQ(c3->coverages[1]->IndexOf(9), 0);
    auto* h1 = dynamic_cast<ChainContextPosFormat1*>(t.lookups[4].subtables[0].get());
    ASSERT_NE(h1, nullptr);
    EXPECT_EQ(h1->ruleSets[0][0].backtrack, (std::vector<uint16_t>{7}));
    EXPECT_EQ(h1->ruleSets[0][0].input, (std::vector<uint16_t>{8}));
    EXPECT_EQ(h1->ruleSets[0][0].lookahead, (std::vector<uint16_t>{9}));
    EXPECT_EQ(h1->ruleSets[0][0].records[0].lookupListIndex, 4);
    auto* h2 = dynamic_cast<ChainContextPosFormat2*>(t.lookups[4].subtables[1].get());
    ASSERT_NE(h2, nullptr);
    EXPECT_FALSE(h2->classRuleSets[0]);
    EXPECT_EQ(h2->lookaheadClassDef->GetClass(9), 1);
    auto* h3 = dynamic_cast<ChainContextPosFormat3*>(t.lookups[4].subtables[2].get());
    ASSERT_NE(h3, nullptr);
    EXPECT_EQ(h3->backtrackCoverages.size(), 1u);
    EXPECT_EQ(h3->lookaheadCoverages.size(), 0u);
    EXPECT_EQ(h3->records[0].lookupListIndex, 5);
    auto* s1 = dynamic_cast<SinglePos*>(t.lookups[5].subtables[0].get());
    ASSERT_NE(s1, nullptr);
    ASSERT_EQ(s1->values.size(), 1u);
    EXPECT_EQ(s1->values[0]->xPlacement, 3);
    EXPECT_EQ(s1->values[0]->xAdvance, -4);
    auto* s2 = dynamic_cast<SinglePos*>(t.lookups[5].subtables[1].get());
    ASSERT_NE(s2, nullptr);
    EXPECT_EQ(s2->values[1]->xAdvance, -2);
    // None of these lookups is a pair adjustment, so kerning is 0 even for glyphs that other
    // subtables cover.
    EXPECT_EQ(t.GetPairKerning(1, 2), 0);
}

TEST(GposPairKerningTest, ConcurrentFirstQueries) {
    for (int round = 0; round < 20; ++round) {
        // A new table in every round, because the pair subtable list is built only once per table
        // and the race to be tested is over the first query.
        auto t = Load({{2, 0, {PairPos1(10, {{20, -50}, {21, 30}})}}, {9, 0, {Extension(2, PairPos1(11, {{20, 5}}))}}});
        std::vector<std::thread> threads;
        std::atomic<int> wrong{0};
        for (int i = 0; i < 8; ++i) {
            threads.emplace_back([&] {
                for (int k = 0; k < 50; ++k) {
                    // The threads only count mismatches in an atomic; the assertion is made after
                    // the join on the main thread.
                    if (t->GetPairKerning(10, 20) != -50 || t->GetPairKerning(10, 21) != 30 ||
                        t->GetPairKerning(11, 20) != 5 || t->GetPairKerning(11, 21) != 0) {
                        ++wrong;
                    }
                }
            });
        }
        for (auto& th : threads) th.join();
        EXPECT_EQ(wrong.load(), 0);
        // Two and not a multiple of it: threads that meet in the first query must not each add the
        // subtables.
        EXPECT_EQ(t->PairAdjustments()->size(), 2u);
    }
}

// ---- Installed fonts ----

std::unique_ptr<GposTable> LoadFontGpos(const std::string& path) {
    // Uses the bytes in memory only to locate the table, then loads it from the file with its real
    // offset. A font without GPOS gives nullptr.
    const auto bytes = ReadAllBytes(path);
    const auto loc = FindTable(bytes, "GPOS");
    if (!loc) return nullptr;
    auto table = std::make_unique<GposTable>();
    BigEndianReader reader(FileStream::OpenRead(path));
    table->Load(reader, loc->offset, loc->length);
    return table;
}

// The numbers hb-shape prints for one glyph. The offset stays 0 when the output has none.
struct ShapedGlyph {
    int id = 0;
    int xOffset = 0;
    int xAdvance = 0;
};

struct Shaped {
    std::vector<ShapedGlyph> glyphs;
};

// Shapes a whole text file in one hb-shape run and returns one entry per output line, in order.
// Two runs over the same file can therefore be matched by index. A failed command gives an empty
// vector.
std::vector<Shaped> Shape(const std::string& font, const std::string& textFile, const std::string& features) {
    std::vector<Shaped> lines;
    const auto out = RunCommand("hb-shape --no-glyph-names --no-clusters --features=" + features + " --text-file=" +
                                textFile + " " + font + " 2>/dev/null");
    if (!out) return lines;
    std::istringstream in(*out);
    std::string line;
    while (std::getline(in, line)) {
        Shaped s;
        // [g+adv|g+adv] or with offsets [g@x,y+adv]
        std::string body = line.substr(1, line.size() - 2);
        std::istringstream items(body);
        std::string item;
        while (std::getline(items, item, '|')) {
            ShapedGlyph g;
            const size_t plus = item.find('+');
            const size_t at = item.find('@');
            // The id ends at whichever of the two signs comes first. For 57@-80,0+1401 the id is
            // 57, the offset -80, as stoi stops at the comma, and the advance 1401.
            g.id = std::stoi(item.substr(0, item.find_first_of("@+")));
            if (at != std::string::npos) g.xOffset = std::stoi(item.substr(at + 1));
            g.xAdvance = std::stoi(item.substr(plus + 1));
            s.glyphs.push_back(g);
        }
        lines.push_back(s);
    }
    return lines;
}

// Returns the number of pairs compared, or -1 if the font has no GPOS table or the two runs cannot
// be matched. Pairs with kerning are added to *nonZero, which the caller must have initialized.
int CompareWithHarfBuzz(const std::string& font, const std::string& letters, int* nonZero) {
    const auto table = LoadFontGpos(font);
    EXPECT_NE(table, nullptr) << font;
    if (!table) return -1;
    std::string text;
    // Every ordered pair of letters gets its own line; 31 letters make 961 lines.
    for (const char a : letters) {
        for (const char b : letters) text += std::string{a, b} + "\n";
    }
    const std::string textFile = TempPath("pairs.txt");
    WriteText(textFile, text);
    // Ligatures, alternates, compositions and mark positioning are off in both runs, so kern is
    // the only difference between them.
    const auto kerned = Shape(font, textFile, "-liga,-clig,-dlig,-calt,-ccmp,-locl,-mark,-mkmk");
    const auto plain = Shape(font, textFile, "-liga,-clig,-dlig,-calt,-ccmp,-locl,-mark,-mkmk,-kern");
    EXPECT_EQ(kerned.size(), plain.size());
    // Matching by index makes no sense when the runs differ in length, so nothing is compared
    // then.
    if (kerned.empty() || kerned.size() != plain.size()) return -1;
    int compared = 0;
    for (size_t i = 0; i < kerned.size(); ++i) {
        // A line that did not come out as two glyphs has no single pair to look up.
        if (kerned[i].glyphs.size() != 2 || plain[i].glyphs.size() != 2) continue;
        const auto& k = kerned[i].glyphs;
        const auto& p = plain[i].glyphs;
        // How far the second glyph moves towards the first. HarfBuzz may
        // split a pair adjustment between the first advance and the second
        // glyph's offset; the sum is the kerning value.
        const int expected = (k[0].xAdvance - p[0].xAdvance) + (k[1].xOffset - p[1].xOffset);
        const int a = k[0].id;
        const int b = k[1].id;
        // The glyph ids come from HarfBuzz, so our cmap reading plays no part in this comparison.
        EXPECT_EQ(table->GetPairKerning(a, b), expected) << font << " glyphs " << a << " " << b << " line " << i;
        if (expected != 0) ++*nonZero;
        ++compared;
    }
    return compared;
}

TEST(GposFontFilesTest, PairKerningAgreesWithHarfBuzz) {
    if (!RunCommand("hb-shape --version >/dev/null 2>&1")) GTEST_SKIP() << "hb-shape is not installed";
    const std::string letters = "AVTWYLPFKRvwyoea.,-:;'\"rkLj7140";
    const char* fonts[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
        "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
        "/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf",
        "/usr/share/fonts/opentype/urw-base35/C059-Roman.otf",
        "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf",
    };
    int fontsChecked = 0;
    for (const char* f : fonts) {
        // Fonts that are not installed are passed over, but the last check demands that at least
        // one was there.
        if (!FileExists(f)) continue;
        int nonZero = 0;
        const int compared = CompareWithHarfBuzz(f, letters, &nonZero);
        // More than half of the 961 lines have to be compared, so a change in the output format
        // cannot quietly empty the test.
        EXPECT_GT(compared, 500) << f;
        EXPECT_GT(nonZero, 20) << f;  // the pairs really kern
        ++fontsChecked;
    }
    EXPECT_GT(fontsChecked, 0);
}

TEST(GposFontFilesTest, DamagedTablesNeverCrash) {
    const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!FileExists(path)) GTEST_SKIP();
    const auto file = ReadAllBytes(path);
    const auto loc = FindTable(file, "GPOS");
    ASSERT_TRUE(loc);
    const auto gpos = TableBytes(file, *loc);
    // Cuts the table at up to 97 evenly spaced lengths, beginning with no bytes at all. The + 1
    // keeps the step above 0 for a short table.
    for (size_t n = 0; n < gpos.size(); n += gpos.size() / 97 + 1) {
        GposTable t;
        try {
            LoadFromBytes(t, std::vector<uint8_t>(gpos.begin(), gpos.begin() + static_cast<std::ptrdiff_t>(n)));
        } catch (const Error&) {
        }
        // The query has to cope with a table that was read only in part. Its result does not
        // matter.
        t.GetPairKerning(36, 57);
    }
    // The fixed seed repeats the same damage on every run, so a failure can be reproduced.
    std::mt19937 rng(99);
    for (int round = 0; round < 150; ++round) {
        auto bytes = gpos;
        // Up to 8 bytes are overwritten within the first 2048, where the header lies, so the
        // damage tends to hit counts and offsets. The second modulo keeps the index in range for a
        // smaller table.
        for (int f = 0; f < 8; ++f) bytes[rng() % 2048 % bytes.size()] = static_cast<uint8_t>(rng());
        GposTable t;
        try {
            LoadFromBytes(t, bytes);
        } catch (const Error&) {
        }
        t.GetPairKerning(36, 57);
    }
}

}  // namespace
}  // namespace zelkar::fonts
