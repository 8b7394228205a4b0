// OpenType layout common tables: coverage, class definitions, the header and
// the script, feature and lookup lists.

#include <gtest/gtest.h>

#include "fonts/cff_test_support.hpp"
#include "fonts/gpos_table.hpp"
#include "fonts/gsub_table.hpp"
#include "util/errors.hpp"

namespace zelkar::fonts {
namespace {

using namespace testing;

// Serializes a node tree, which turns its nested Off children into real offsets, and puts a reader
// over the bytes. The root lies at offset 0, the offset the tests pass to Read.
LayoutReader ReaderOver(const Node& node) { return LayoutReader(node.Build()); }

TEST(LayoutCoverageTest, Formats) {
    // Each range is first glyph, last glyph and the coverage index of the first. Glyph 15 gives 0
    // + (15 - 10) = 5, and glyph 30 gives 11 + 0 = 11.
    auto r2 = ReaderOver(Coverage2({{{10, 20, 0}}, {{30, 30, 11}}}));
    const auto c2 = CoverageTable::Read(r2, 0);
    EXPECT_EQ(c2->IndexOf(15), 5);
    EXPECT_EQ(c2->IndexOf(10), 0);
    EXPECT_EQ(c2->IndexOf(20), 10);
    EXPECT_EQ(c2->IndexOf(30), 11);
    // Glyph 25 falls between the ranges, 31 lies after them and 9 before them. All three are
    // uncovered and give -1, as 0 is a valid index.
    EXPECT_EQ(c2->IndexOf(25), -1);
    EXPECT_EQ(c2->IndexOf(31), -1);
    EXPECT_EQ(c2->IndexOf(9), -1);
    auto r1 = ReaderOver(Coverage1({3, 7, 9, 400}));
    const auto c1 = CoverageTable::Read(r1, 0);
    EXPECT_EQ(c1->IndexOf(3), 0);
    EXPECT_EQ(c1->IndexOf(400), 3);
    EXPECT_EQ(c1->IndexOf(8), -1);
    EXPECT_EQ(c1->IndexOf(401), -1);
    Node bad;
    // Only formats 1 and 2 exist, so 3 must be refused instead of being read as one of them.
    bad.U16(3).U16(0);
    auto rb = ReaderOver(bad);
    EXPECT_THROW(CoverageTable::Read(rb, 0), NotSupportedException);
    // A count beyond the table fails before anything is allocated.
    Node huge;
    huge.U16(1).U16(0xffff).U16(1);
    auto rh = ReaderOver(huge);
    EXPECT_THROW(CoverageTable::Read(rh, 0), EndOfDataException);
}

TEST(LayoutCoverageTest, SixteenBitGlyphs) {
    // IndexOf takes the glyph as unsigned 16-bit.
    auto r = ReaderOver(Coverage1({15}));
    // 0x1000f loses its high bits and becomes 0x000f, which is 15, the one covered glyph.
    EXPECT_EQ(CoverageTable::Read(r, 0)->IndexOf(0x1000f), 0);
}

TEST(LayoutClassDefTest, Formats) {
    // Format 1 is a start glyph and an array: 101 - 100 selects entry 1, class 2. Glyphs outside
    // the array give -1, so callers can tell no class from class 0.
    auto r1 = ReaderOver(ClassDef1(100, {1, 2, 3}));
    const auto c1 = ClassDefTable::Read(r1, 0);
    EXPECT_EQ(c1->GetClass(101), 2);
    EXPECT_EQ(c1->GetClass(100), 1);
    EXPECT_EQ(c1->GetClass(102), 3);
    EXPECT_EQ(c1->GetClass(103), -1);
    EXPECT_EQ(c1->GetClass(99), -1);
    auto r2 = ReaderOver(ClassDef2({{{10, 19, 1}}, {{30, 39, 0}}, {{50, 50, 4}}}));
    const auto c2 = ClassDefTable::Read(r2, 0);
    EXPECT_EQ(c2->GetClass(10), 1);
    EXPECT_EQ(c2->GetClass(25), -1);  // in a gap: no class, not class 0
    EXPECT_EQ(c2->GetClass(35), 0);
    EXPECT_EQ(c2->GetClass(50), 4);
    EXPECT_EQ(c2->GetClass(51), -1);
    EXPECT_EQ(c2->GetClass(1), -1);
    Node bad;
    bad.U16(0);
    auto rb = ReaderOver(bad);
    EXPECT_THROW(ClassDefTable::Read(rb, 0), NotSupportedException);
}

// Builds a format 1 single substitution covering one glyph, with the delta to add to its id. It is
// the smallest valid GSUB subtable used in these tests.
Node SingleSubst(uint16_t glyph, int16_t delta) {
    Node n;
    n.U16(1).Off(Coverage1({glyph})).I16(delta);
    return n;
}

TEST(LayoutTableTest, HeaderListsAndLookupFlags) {
    // Script 'cyrl' without a default language system but with two; 'latn' with one.
    Node lang1, lang2, langDefault;
    // The fields are a null reserved offset, the required feature index, the feature count and the
    // indices. Here feature 2 is required and 0 and 1 are listed; 0xffff in the next two means no
    // required feature.
    lang1.Null().U16(2).U16(2).U16(0).U16(1);
    lang2.Null().U16(0xffff).U16(0);
    langDefault.Null().U16(0xffff).U16(1).U16(1);
    Node cyrl;
    // The null offset stands where the default language system would be, which is why
    // defaultLangSys is expected to be nullptr.
    cyrl.Null().U16(2).Tag("SRB ").Off(lang1).Tag("BGR ").Off(lang2);
    Node latn;
    latn.Off(langDefault).U16(0);
    Node scripts;
    scripts.U16(2).Tag("cyrl").Off(cyrl).Tag("latn").Off(latn);
    Node f1, f2;
    f1.Null().U16(1).U16(0);
    f2.Null().U16(1).U16(1);
    Node features;
    features.U16(2).Tag("liga").Off(f1).Tag("liga").Off(f2);
    // Flag 0x0010 says that a mark filtering set follows the subtable offsets, so the first lookup
    // carries 7. Flag 0x0008 does not, and the second lookup must report 0.
    const std::vector<LookupDef> lookups = {
        {1, 0x0010, {SingleSubst(5, 1)}, 7},
        {1, 0x0008, {SingleSubst(6, -1), SingleSubst(7, 2)}},
    };
    // A version 1.1 header has one more offset than 1.0, for feature variations. Both must lead to
    // the same lists.
    for (const uint16_t minor : {uint16_t{0}, uint16_t{1}}) {
        GsubTable table;
        LoadFromBytes(table, LayoutTableBytes(lookups, minor, scripts, features));
        EXPECT_EQ(table.majorVersion, 1);
        EXPECT_EQ(table.minorVersion, minor);
        ASSERT_EQ(table.scripts.size(), 2u);
        // Tags are four ASCII bytes read as one big-endian number: c, y, r, l are 63, 79, 72, 6c.
        const ScriptTable& c = table.scripts.at(0x6379726c);
        EXPECT_EQ(c.tag, 0x6379726cu);
        EXPECT_EQ(c.defaultLangSys, nullptr);
        ASSERT_EQ(c.langSys.size(), 2u);
        EXPECT_EQ(c.langSys[0].tag, 0x53524220u);
        EXPECT_EQ(c.langSys[0].requiredFeatureIndex, 2);
        EXPECT_EQ(c.langSys[0].featureIndices, (std::vector<uint16_t>{0, 1}));
        EXPECT_TRUE(c.langSys[1].featureIndices.empty());
        const ScriptTable& l = table.scripts.at(0x6c61746e);
        ASSERT_NE(l.defaultLangSys, nullptr);
        // The default language system is reached by an offset and not by a tagged record, so its
        // tag stays 0.
        EXPECT_EQ(l.defaultLangSys->tag, 0u);
        EXPECT_EQ(l.defaultLangSys->featureIndices, (std::vector<uint16_t>{1}));
        ASSERT_EQ(table.features.features.size(), 2u);  // repeated tag kept twice
        EXPECT_EQ(table.features.features[0].tag, table.features.features[1].tag);
        EXPECT_EQ(table.features.features[1].lookupIndices, (std::vector<uint16_t>{1}));
        ASSERT_EQ(table.lookups.size(), 2u);
        EXPECT_EQ(table.lookups[0].lookupFlag, 0x0010);
        EXPECT_EQ(table.lookups[0].markFilteringSet, 7);
        EXPECT_EQ(table.lookups[1].markFilteringSet, 0);
        ASSERT_EQ(table.lookups[1].subtables.size(), 2u);
        auto* s = dynamic_cast<SingleSubstFormat1*>(table.lookups[1].subtables[0].get());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->deltaGlyphId, -1);
        EXPECT_EQ(s->coverage->IndexOf(6), 0);
    }
}

TEST(LayoutTableTest, DuplicateScriptTagStopsBeforeTheLookups) {
    Node langSys;
    langSys.Null().U16(0xffff).U16(0);
    Node script;
    script.Off(langSys).U16(0);
    Node scripts;
    scripts.U16(2).Tag("latn").Off(script).Tag("latn").Off(script);
    GposTable table;
    // The script list is read before the lookup list, so the exception leaves the lookups empty. A
    // kerning query on such a table must still work and give 0.
    EXPECT_THROW(LoadFromBytes(table, LayoutTableBytes({{2, 0, {}}}, 0, scripts)), ArgumentException);
    EXPECT_TRUE(table.lookups.empty());
    EXPECT_EQ(table.GetPairKerning(1, 2), 0);
}

// A lookup is kept whole or not at all. The second one has a good subtable before the broken one
// and is still dropped, and the third is never reached, which leaves exactly one.
TEST(LayoutTableTest, FailureKeepsTheLookupsReadBefore) {
    Node badCoverage;
    badCoverage.U16(9);
    Node broken;
    broken.U16(1).Off(badCoverage).I16(1);
    GsubTable table;
    EXPECT_THROW(LoadFromBytes(table, LayoutTableBytes({{1, 0, {SingleSubst(1, 1)}}, {1, 0, {SingleSubst(2, 1), broken}},
                                                        {1, 0, {SingleSubst(3, 1)}}})),
                 NotSupportedException);
    ASSERT_EQ(table.lookups.size(), 1u);
    // Offsets past the end of the table fail the same way.
    GsubTable cut;
    const auto bytes = LayoutTableBytes({{1, 0, {SingleSubst(1, 1)}}, {1, 0, {SingleSubst(2, 1)}}});
    // Losing the last 4 bytes damages only the second lookup, so the first is still there
    // afterwards.
    EXPECT_THROW(LoadFromBytes(cut, std::vector<uint8_t>(bytes.begin(), bytes.end() - 4)), EndOfDataException);
    EXPECT_EQ(cut.lookups.size(), 1u);
}

TEST(LayoutTableTest, TableBeyondTheFile) {
    const auto bytes = LayoutTableBytes({{1, 0, {SingleSubst(1, 1)}}});
    // Four leading bytes put the table at offset 4, so offsets must be taken from the table start
    // and not from the start of the file.
    std::vector<uint8_t> file(4, 0);
    file.insert(file.end(), bytes.begin(), bytes.end());
    BigEndianReader reader(std::make_shared<MemoryStream>(file, false, false));
    GsubTable longer;
    longer.Load(reader, 4, 100000);  // claims more than the file holds: reads what is there
    EXPECT_EQ(longer.lookups.size(), 1u);
    GsubTable outside;
    EXPECT_THROW(outside.Load(reader, 1000, 10), EndOfDataException);
}

// Offsets that point at the same pair set again and again cannot build an
// object graph far larger than the table.
TEST(LayoutTableTest, SharedDataIsBounded) {
    // One pair set of 4000 records is reachable through 30000 lookups. Read naively, about 76 KB
    // of data would become 120 million records.
    Node set;
    set.U16(4000);
    for (int i = 0; i < 4000; ++i) set.U16(static_cast<uint16_t>(i)).I16(-5);
    const auto scripts = DefaultScriptList().Build();
    const auto features = DefaultFeatureList(0).Build();
    Bytes table;
    // The header is 10 bytes, so the scripts start at 10, the features right after them and the
    // lookup list after both.
    table.U16(1).U16(0).U16(10).U16(static_cast<uint32_t>(10 + scripts.size()));
    table.U16(static_cast<uint32_t>(10 + scripts.size() + features.size()));
    table.Append(scripts).Append(features);
    // 30000 lookup offsets, all to one lookup with one pair adjustment subtable
    // whose pair set holds 4000 records.
    const uint16_t lookupCount = 30000;
    table.U16(lookupCount);
    // Offsets count from the start of the lookup list: 2 bytes of count and 60000 of offsets put
    // the shared lookup at 60002, which still fits in 16 bits.
    for (int i = 0; i < lookupCount; ++i) table.U16(2 + 2 * uint32_t{lookupCount});
    table.U16(2).U16(0).U16(1).U16(8);                   // lookup: type 2, one subtable at 8
    table.U16(1).U16(12).U16(4).U16(0).U16(1).U16(18);   // format 1, coverage at 12, one pair set at 18
    table.U16(1).U16(1).U16(1);                          // coverage: glyph 1
    table.Append(set.Build());
    GposTable bomb;
    EXPECT_THROW(LoadFromBytes(bomb, table.data), InvalidOperationException);
    // The limit strikes partway through. The lookups read up to then stay usable, so the pair 1, 5
    // still kerns by -5.
    EXPECT_GT(bomb.lookups.size(), 0u);
    EXPECT_LT(bomb.lookups.size(), size_t{lookupCount});
    EXPECT_EQ(bomb.GetPairKerning(1, 5), -5);
}

}  // namespace
}  // namespace zelkar::fonts
