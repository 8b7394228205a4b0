// Glyph substitution: subtable readers, and the lookup structure of installed
// fonts against fontTools.

#include <gtest/gtest.h>

#include <sstream>

#include "fonts/cff_test_support.hpp"
#include "fonts/gpos_table.hpp"
#include "fonts/gsub_table.hpp"
#include "util/errors.hpp"

namespace zelkar::fonts {
namespace {

using namespace testing;

// Builds a format 1 single substitution that covers one glyph. The delta goes in as an unsigned
// 16-bit word, so a negative delta is passed in two's complement: 0xffff must come back from the
// reader as -1.
Node Single1(uint16_t glyph, uint16_t delta) {
    Node n;
    n.U16(1).Off(Coverage1({glyph})).U16(delta);
    return n;
}

// The component count includes the first glyph, which only the coverage table names. The first
// ligature therefore stores count 3 but lists just 6 and 7 after it, and the second, with count 1,
// lists nothing and must read back with an empty component list.
Node Ligatures() {
    Node lig1, lig2;
    lig1.U16(100).U16(3).U16(6).U16(7);  // f + 6 + 7
    lig2.U16(101).U16(1);                // single component
    Node set;
    set.U16(2).Off(lig1).Off(lig2);
    Node n;
    n.U16(1).Off(Coverage1({5})).U16(1).Off(set);
    return n;
}

// Wraps a subtable behind a 32-bit offset. The type argument is that of the wrapped subtable,
// while the lookup that holds the wrapper has type 7.
Node Extension(uint16_t type, const Node& subtable) {
    Node n;
    n.U16(1).U16(type).Off32(subtable);
    return n;
}

// A reverse chaining lookup (type 8) makes the load throw, yet lookups read before it stay in the
// table. The three cases place it first, behind an extension in second position, and swap it for
// an extension inside an extension.
TEST(GsubReadTest, ReverseChainingFirstGivesNoLookups) {
    Node reverse;
    reverse.U16(1);
    GsubTable t;
    EXPECT_THROW(LoadFromBytes(t, LayoutTableBytes({{8, 0, {reverse}}, {1, 0, {Single1(1, 1)}}})), NotSupportedException);
    // The type 1 lookup stands after the failing one, so it must not have been added either.
    EXPECT_TRUE(t.lookups.empty());
    GsubTable viaExtension;
    EXPECT_THROW(LoadFromBytes(viaExtension, LayoutTableBytes({{1, 0, {Single1(1, 1)}}, {7, 0, {Extension(8, reverse)}}})),
                 NotSupportedException);
    // The type comes from inside the extension here, and the one lookup ahead of it survives the
    // exception.
    EXPECT_EQ(viaExtension.lookups.size(), 1u);
    GsubTable nested;
    // An extension that wraps another extension is refused rather than unwrapped twice.
    EXPECT_THROW(LoadFromBytes(nested, LayoutTableBytes({{7, 0, {Extension(7, Single1(1, 1))}}})), NotSupportedException);
}

// Loads one table that holds a lookup for each kind of subtable and then checks by dynamic_cast
// which class the reader chose. The checks address lookups and subtables by position, so a change
// to the order in the LoadFromBytes call must be carried into the indexes below it.
TEST(GsubReadTest, SubtableKinds) {
    Node single2;
    single2.U16(2).Off(Coverage1({1, 2})).U16(2).U16(10).U16(11);
    Node seq1, seq2;
    seq1.U16(2).U16(3).U16(4);
    // A sequence with count 0 is valid and must be kept as an empty list. Dropping it would shift
    // the sequences away from their coverage indexes.
    seq2.U16(0);
    Node multiple;
    multiple.U16(1).Off(Coverage1({1, 2})).U16(2).Off(seq1).Off(seq2);
    Node alt;
    alt.U16(3).U16(20).U16(21).U16(22);
    Node alternate;
    alternate.U16(1).Off(Coverage1({1})).U16(1).Off(alt);
    Node rule;
    // Input count 3 and record count 1 come first. The count includes the covered glyph, so only 8
    // and 9 follow, and then the one record: sequence index 1, lookup 4.
    rule.U16(3).U16(1).U16(8).U16(9).U16(1).U16(4);
    Node ruleSet;
    ruleSet.U16(1).Off(rule);
    Node ctx1;
    ctx1.U16(1).Off(Coverage1({7})).U16(1).Off(ruleSet);
    Node ctx2;
    // Three class sets, of which only the middle one exists. The null offsets must still take up
    // their places, because a set is found by its class number and glyphs 7 to 9 are in class 1.
    ctx2.U16(2).Off(Coverage1({7})).Off(ClassDef2({{{7, 9, 1}}})).U16(3).Null().Off(ruleSet).Null();
    Node ctx3;
    // Context format 3 is expected to load as an UnsupportedSubstSubtable instead of ending the
    // load, unlike the unknown formats in the next test.
    ctx3.U16(3).U16(1).U16(0).Off(Coverage1({7}));
    Node chainEmpty;  // chained format 2 without class sets
    chainEmpty.U16(2).Off(Coverage1({7})).Off(ClassDef1(1, {1})).Off(ClassDef1(1, {1})).Off(ClassDef1(1, {1})).U16(0);
    Node chain3;
    // No backtrack coverage, two input coverages, one lookahead coverage and one record (sequence
    // index 1, lookup 2). The second input coverage is a range from 8 to 9 that starts at index 0,
    // which is why glyph 9 is expected at index 1.
    chain3.U16(3).U16(0).U16(2).Off(Coverage1({7})).Off(Coverage2({{{8, 9, 0}}})).U16(1).Off(Coverage1({10})).U16(1)
        .U16(1).U16(2);
    Node context9;
    context9.U16(9);

    GsubTable t;
    // Lookup 3 is an extension around a ligature subtable. The last two lookups have types 9 and
    // 0, which must neither throw nor vanish, so the count stays at eight.
    LoadFromBytes(t, LayoutTableBytes({{1, 0, {Single1(1, 0xffff), single2}},
                                       {2, 0, {multiple}},
                                       {3, 0, {alternate}},
                                       {7, 0, {Extension(4, Ligatures())}},
                                       {5, 0, {ctx1, ctx2, ctx3}},
                                       {6, 0, {chainEmpty, chain3}},
                                       {9, 0, {context9}},
                                       {0, 0, {context9}}}));
    ASSERT_EQ(t.lookups.size(), 8u);
    auto* s1 = dynamic_cast<SingleSubstFormat1*>(t.lookups[0].subtables[0].get());
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(s1->deltaGlyphId, -1);
    auto* s2 = dynamic_cast<SingleSubstFormat2*>(t.lookups[0].subtables[1].get());
    ASSERT_NE(s2, nullptr);
    EXPECT_EQ(s2->substitutes, (std::vector<uint16_t>{10, 11}));
    auto* m = dynamic_cast<MultipleSubst*>(t.lookups[1].subtables[0].get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->sequences, (std::vector<std::vector<uint16_t>>{{3, 4}, {}}));
    auto* a = dynamic_cast<AlternateSubst*>(t.lookups[2].subtables[0].get());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->alternateSets, (std::vector<std::vector<uint16_t>>{{20, 21, 22}}));
    // The cast goes straight to LigatureSubst: the reader hands out the wrapped subtable and
    // leaves no trace of the extension in the list.
    auto* lig = dynamic_cast<LigatureSubst*>(t.lookups[3].subtables[0].get());
    ASSERT_NE(lig, nullptr);
    // Sizes are asserted before the elements are indexed, so a wrong count ends the test instead
    // of reading past the end of a vector.
    ASSERT_EQ(lig->ligatureSets.size(), 1u);
    ASSERT_EQ(lig->ligatureSets[0].size(), 2u);
    EXPECT_EQ(lig->ligatureSets[0][0].ligatureGlyph, 100);
    EXPECT_EQ(lig->ligatureSets[0][0].components, (std::vector<uint16_t>{6, 7}));
    EXPECT_TRUE(lig->ligatureSets[0][1].components.empty());
    EXPECT_EQ(lig->coverage->IndexOf(5), 0);
    auto* c1 = dynamic_cast<ContextSubstFormat1*>(t.lookups[4].subtables[0].get());
    ASSERT_NE(c1, nullptr);
    EXPECT_EQ(c1->ruleSets[0][0].input, (std::vector<uint16_t>{8, 9}));
    EXPECT_EQ(c1->ruleSets[0][0].records[0].sequenceIndex, 1);
    auto* c2 = dynamic_cast<ContextSubstFormat2*>(t.lookups[4].subtables[1].get());
    ASSERT_NE(c2, nullptr);
    ASSERT_EQ(c2->classRuleSets.size(), 3u);
    EXPECT_FALSE(c2->classRuleSets[0]);
    EXPECT_TRUE(c2->classRuleSets[1]);
    EXPECT_FALSE(c2->classRuleSets[2]);
    auto* c3 = dynamic_cast<UnsupportedSubstSubtable*>(t.lookups[4].subtables[2].get());
    ASSERT_NE(c3, nullptr);
    // The text of the placeholder has to name the format that was not read.
    EXPECT_NE(c3->text.find("3"), std::string::npos);
    auto* ch2 = dynamic_cast<ChainContextSubstFormat2*>(t.lookups[5].subtables[0].get());
    ASSERT_NE(ch2, nullptr);
    EXPECT_TRUE(ch2->classRuleSets.empty());
    auto* ch3 = dynamic_cast<ChainContextSubstFormat3*>(t.lookups[5].subtables[1].get());
    ASSERT_NE(ch3, nullptr);
    EXPECT_TRUE(ch3->backtrackCoverages.empty());
    ASSERT_EQ(ch3->inputCoverages.size(), 2u);
    EXPECT_EQ(ch3->inputCoverages[1]->IndexOf(9), 1);
    EXPECT_EQ(ch3->lookaheadCoverages[0]->IndexOf(10), 0);
    EXPECT_EQ(ch3->records[0].lookupListIndex, 2);
    // For unknown lookup types the placeholder must report the type: 9 for lookup 6 and 0 for
    // lookup 7.
    for (const size_t i : {size_t{6}, size_t{7}}) {
        auto* u = dynamic_cast<UnsupportedSubstSubtable*>(t.lookups[i].subtables[0].get());
        ASSERT_NE(u, nullptr);
        EXPECT_NE(u->ToString().find(i == 6 ? "9" : "0"), std::string::npos);
    }
}

// An unknown format in a known lookup type throws, and the valid lookup in front of it remains.
// The node multiple2 serves types 2, 3 and 4 alike, since format 2 is unknown to each of them.
TEST(GsubReadTest, UnsupportedFormatsEndTheTable) {
    Node single3, multiple2, context4, chain4;
    single3.U16(3);
    multiple2.U16(2);
    context4.U16(4);
    chain4.U16(4);
    for (const auto& [type, node] : std::vector<std::pair<uint16_t, Node>>{{1, single3}, {2, multiple2}, {3, multiple2},
                                                                          {4, multiple2}, {5, context4}, {6, chain4}}) {
        GsubTable t;
        EXPECT_THROW(LoadFromBytes(t, LayoutTableBytes({{1, 0, {Single1(1, 1)}}, {type, 0, {node}}})), NotSupportedException)
            << type;
        EXPECT_EQ(t.lookups.size(), 1u);
    }
}

// ---- Installed fonts: lookup types and subtable kinds as fontTools reads them ----

constexpr const char* kStructureScript = R"PY(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
tag = sys.argv[2]
t = f[tag].table
ext = 7 if tag == 'GSUB' else 9
print('S', len(t.ScriptList.ScriptRecord) if t.ScriptList else 0)
print('F', len(t.FeatureList.FeatureRecord) if t.FeatureList else 0)
for i, l in enumerate(t.LookupList.Lookup if t.LookupList else []):
    parts = []
    for s in l.SubTable:
        typ = l.LookupType
        if typ == ext:
            typ = s.ExtensionLookupType
            s = s.ExtSubTable
        # fontTools drops the format of single substitutions once read.
        fmt = '*' if tag == 'GSUB' and typ == 1 else getattr(s, 'Format', 1)
        parts.append('%d.%s' % (typ, fmt))
    print('L', i, l.LookupFlag, *parts)
)PY";

// Turns the class name into the "type.format" text that the Python script prints, so both sides
// can be compared as strings. Both single substitution classes map to "1.*" because the script has
// no format to print for them. Type numbers are those inside an extension, as the script unwraps
// extensions too.
std::string KindOf(const LayoutSubtable& s) {
    const std::string name = s.ToString();
    static const std::pair<const char*, const char*> kinds[] = {
        {"SingleSubstFormat1", "1.*"}, {"SingleSubstFormat2", "1.*"}, {"MultipleSubst", "2.1"}, {"AlternateSubst", "3.1"},
        {"LigatureSubst", "4.1"}, {"ContextSubstFormat1", "5.1"}, {"ContextSubstFormat2", "5.2"},
        {"ChainContextSubstFormat1", "6.1"}, {"ChainContextSubstFormat2", "6.2"}, {"ChainContextSubstFormat3", "6.3"},
        {"PairPosFormat1", "2.1"}, {"PairPosFormat2", "2.2"}, {"MarkBasePos", "4.1"}, {"MarkLigPos", "5.1"},
        {"MarkMarkPos", "6.1"}, {"ContextPosFormat1", "7.1"}, {"ContextPosFormat2", "7.2"}, {"ContextPosFormat3", "7.3"},
        {"ChainContextPosFormat1", "8.1"}, {"ChainContextPosFormat2", "8.2"}, {"ChainContextPosFormat3", "8.3"},
    };
    for (const auto& [n, k] : kinds) {
        if (name == n) return k;
    }
    // SinglePos is told by its class and takes the format from the object, so format 2 gives
    // "1.2".
    if (const auto* sp = dynamic_cast<const SinglePos*>(&s)) return "1." + std::to_string(sp->format);
    // An unlisted class keeps its name behind a question mark, which never equals script output
    // and shows in the failure message what to add to the table.
    return "?" + name;
}

// Loads one table with our reader and compares a text summary of it with the script's output.
// Table has to be the class that belongs to the tag. A font without that table returns early and
// counts as passed.
template <typename Table>
void CompareStructure(const std::string& path, const char* tag) {
    SCOPED_TRACE(path + " " + tag);
    const auto file = ReadAllBytes(path);
    const auto loc = FindTable(file, tag);
    if (!loc) return;
    const auto out = RunPython(kStructureScript, path + " " + tag);
    ASSERT_TRUE(out);
    Table table;
    BigEndianReader reader(FileStream::OpenRead(path));
    ASSERT_NO_THROW(table.Load(reader, loc->offset, loc->length));
    // The text must match the script's print calls character for character, including spaces and
    // line ends. A first lookup with flag 0 and one single substitution gives "L 0 0 1.*".
    std::ostringstream mine;
    mine << "S " << table.scripts.size() << "\n";
    mine << "F " << table.features.features.size() << "\n";
    for (size_t i = 0; i < table.lookups.size(); ++i) {
        mine << "L " << i << " " << table.lookups[i].lookupFlag;
        for (const auto& s : table.lookups[i].subtables) mine << " " << KindOf(*s);
        mine << "\n";
    }
    EXPECT_EQ(mine.str(), *out);
}

TEST(LayoutFontFilesTest, LookupStructureMatchesFontTools) {
    const char* fonts[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
        "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
        "/usr/share/fonts/truetype/liberation2/LiberationMono-Bold.ttf",
        "/usr/share/fonts/opentype/urw-base35/C059-Roman.otf",
        "/usr/share/fonts/opentype/urw-base35/URWGothic-Book.otf",
    };
    int checked = 0;
    for (const char* f : fonts) {
        // Fonts that are not installed are skipped, so the list may name more than a given machine
        // has.
        if (!FileExists(f)) continue;
        CompareStructure<GsubTable>(f, "GSUB");
        CompareStructure<GposTable>(f, "GPOS");
        ++checked;
    }
    // Without this check the test would pass on a machine that has none of the listed fonts.
    EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace zelkar::fonts

namespace zelkar::fonts {
namespace {

// Real fonts read completely: the read budget never stops a genuine table.
TEST(LayoutFontFilesTest, EveryInstalledFontReadsCompletely) {
    int tables = 0;
    std::error_code ec;
    // With the error code overload, a missing directory gives an empty loop instead of an
    // exception, and the count at the end then fails the test.
    for (const auto& entry : std::filesystem::recursive_directory_iterator("/usr/share/fonts", ec)) {
        const auto ext = entry.path().extension().string();
        // The comparison is case-sensitive and takes single fonts only; collections (.ttc) are
        // passed over.
        if (!entry.is_regular_file() || (ext != ".ttf" && ext != ".otf")) continue;
        const std::string path = entry.path().string();
        const auto file = ReadAllBytes(path);
        for (const char* tag : {"GSUB", "GPOS"}) {
            const auto loc = testing::FindTable(file, tag);
            if (!loc) continue;
            BigEndianReader reader(FileStream::OpenRead(path));
            // The tag is a plain char pointer, so it is made into a string to compare the text and
            // not the address.
            if (std::string(tag) == "GSUB") {
                GsubTable t;
                // EXPECT instead of ASSERT lets the walk go on after a failure, and the message
                // names the font and table.
                EXPECT_NO_THROW(t.Load(reader, loc->offset, loc->length)) << path << " " << tag;
            } else {
                GposTable t;
                EXPECT_NO_THROW(t.Load(reader, loc->offset, loc->length)) << path << " " << tag;
            }
            ++tables;
        }
    }
    // GSUB and GPOS count separately, so a font with both adds two.
    EXPECT_GT(tables, 10);
}

}  // namespace
}  // namespace zelkar::fonts
