// Writing CFF programs: charstring subsetting and the recomputed layout of
// name-keyed and CID-keyed programs, read back with the CFF reader.

#include <gtest/gtest.h>

#include <algorithm>

#include "fonts/cff_font.hpp"
#include "fonts/cff_program_builder.hpp"
#include "util/errors.hpp"

namespace zelkar::fonts {
namespace {

using Items = testing::Items;
using testing::CidBuilder;
using testing::IndexBytes;
using testing::ProgramBuilder;

// Takes the font by non-const reference because writing stores the new layout in it, for example
// an added Encoding 0 in the Top DICT. PrefixLength on the same font therefore matches the written
// program only after this call.
std::vector<uint8_t> Written(CffFont& font) {
    MemoryStream stream;
    BigEndianWriter writer(stream);
    font.WriteTo(writer);
    return stream.ToArray();
}

// Each id is both key and value, so the sorted list serves as a set; an empty one keeps no glyph.
IntSortedList<int32_t> Glyphs(std::initializer_list<int32_t> ids) {
    IntSortedList<int32_t> set;
    for (int32_t id : ids) set.Add(id, id);
    return set;
}

// Offset of the first block after the Global Subr INDEX of a written program.
int64_t PrefixLength(const CffFont& font) {
    // Adds up the header and the Name, Top DICT, String and Global Subr INDEXes. The Name INDEX is
    // rebuilt from the one-byte name T, so the sum holds only for programs with a name of that
    // length. For the program laid out by hand in IndexOffsetsShrinkToTheSmallestSize it gives 4 +
    // 6 + 28 + 2 + 2 = 42 after the rewrite.
    return static_cast<int64_t>(font.header.bytes.size() + IndexBytes(Items{{'T'}}).size() +
                                IndexBytes({font.topDict.ToBytes()}).size()) +
           font.stringIndex.EncodedSize() + font.globalSubrIndex.EncodedSize();
}

// The run may match at any byte, so this proves presence but not place; reading the program back
// covers the rest.
bool Contains(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& run) {
    return std::search(bytes.begin(), bytes.end(), run.begin(), run.end()) != bytes.end();
}

// Every glyph keeps its slot, because glyph ids are positions in the CharStrings INDEX and the
// charset is matched to it by position. A dropped glyph is cut down to 0x0e, the endchar operator,
// so it still ends properly.
TEST(CffWriterTest, SubsetEmptiesUnusedCharStrings) {
    ProgramBuilder b;
    b.charStrings = {{0x8b, 0x0e}, {0x8c, 0x0e}, {0x8d, 0x0e}};
    auto font = CffFontReader::Read(b.Build());
    CffFontReader::SubsetCharStrings(*font, Glyphs({}));
    EXPECT_EQ(font->GlyphCount(), 3);
    for (int32_t g = 0; g < 3; ++g) EXPECT_EQ(font->charStrings.GetItem(g), (std::vector<uint8_t>{0x0e}));

    font = CffFontReader::Read(b.Build());
    // 99 lies past the last glyph and is passed over: no slot is added and nothing throws. Glyph 0
    // gets no exception and is emptied like glyph 2.
    CffFontReader::SubsetCharStrings(*font, Glyphs({1, 99}));
    EXPECT_EQ(font->GlyphCount(), 3);
    EXPECT_EQ(font->charStrings.GetItem(0), (std::vector<uint8_t>{0x0e}));
    EXPECT_EQ(font->charStrings.GetItem(1), (std::vector<uint8_t>{0x8c, 0x0e}));
    EXPECT_EQ(font->charStrings.GetItem(2), (std::vector<uint8_t>{0x0e}));
    // The subset program reads back with the same charstrings.
    const auto again = CffFontReader::Read(CffFontReader::ToBytes(*font));
    EXPECT_EQ(again->charStrings.data, font->charStrings.data);
}

TEST(CffWriterTest, NameKeyedWithoutEncodingGetsEncodingZero) {
    ProgramBuilder b;
    b.privateDict.Set(20, {CffOperand::Int(500)});
    auto font = CffFontReader::Read(b.Build());
    const auto bytes = Written(*font);
    // 0x1d starts a five-byte integer, here 0, and 0x10 is the Encoding operator. Since such an
    // integer takes five bytes whatever its value, filling in an offset does not change the size
    // of the DICT that holds it.
    EXPECT_TRUE(Contains(bytes, {0x1d, 0, 0, 0, 0, 0x10}));
    const auto again = CffFontReader::Read(bytes);
    EXPECT_EQ(again->topDict.FirstInt(cff_op::kEncoding), 0);
    EXPECT_FALSE(again->topDict.Has(cff_op::kCharset));  // no charset data: the default charset
    const auto& keyed = dynamic_cast<const CffNameKeyedFont&>(*again);
    EXPECT_FALSE(keyed.privateDict.Has(cff_op::kSubrs));
    EXPECT_EQ(keyed.privateDict.FirstInt(20), 500);
    // With no custom encoding or charset block to write, CharStrings comes directly after the
    // prefix.
    EXPECT_EQ(again->topDict.FirstInt(cff_op::kCharStrings), PrefixLength(*font));
    // Writing the same font again gives the same bytes.
    EXPECT_EQ(Written(*font), bytes);
    EXPECT_EQ(CffFontReader::ToBytes(*font), bytes);
}

TEST(CffWriterTest, CustomEncodingAndCharsetFollowThePrefix) {
    ProgramBuilder b;
    b.strings = {{'a'}, {'b'}};
    // Format 0 with two one-byte codes makes 4 bytes; the charset below, format 0 with two
    // two-byte ids, makes 5. These are the 4 and 5 in the offsets checked further down.
    b.encoding = std::vector<uint8_t>{0, 2, 0x41, 0x42};
    b.charset = std::vector<uint8_t>{0, 0, 1, 0, 2};
    b.localSubrs = Items{{0x0b}};
    // Padding between the blocks of the source disappears in the rewrite.
    auto font = CffFontReader::Read(b.Build());
    const auto bytes = Written(*font);
    const auto again = CffFontReader::Read(bytes);
    const int64_t prefix = PrefixLength(*font);
    EXPECT_EQ(again->topDict.FirstInt(cff_op::kEncoding), prefix);
    EXPECT_EQ(again->topDict.FirstInt(cff_op::kCharset), prefix + 4);
    EXPECT_EQ(again->topDict.FirstInt(cff_op::kCharStrings), prefix + 4 + 5);
    const int64_t privateOffset = prefix + 9 + font->charStrings.EncodedSize();
    // Private holds the size first and the offset second, hence index 1 here and index 0 for the
    // size.
    EXPECT_EQ(again->topDict.IntAt(cff_op::kPrivate, 1), privateOffset);
    const auto& keyed = dynamic_cast<const CffNameKeyedFont&>(*again);
    const int32_t privateSize = again->topDict.IntAt(cff_op::kPrivate, 0);
    // Subrs counts from the start of the Private DICT, not of the program, so a value equal to the
    // DICT's size points at the byte after it.
    EXPECT_EQ(keyed.privateDict.FirstInt(cff_op::kSubrs), privateSize);  // local Subrs right after
    ASSERT_TRUE(keyed.localSubrIndex);
    EXPECT_EQ(keyed.localSubrIndex->GetItem(0), (std::vector<uint8_t>{0x0b}));
    EXPECT_EQ(static_cast<int64_t>(bytes.size()), privateOffset + privateSize + keyed.localSubrIndex->EncodedSize());
    EXPECT_EQ(dynamic_cast<const CffCustomEncoding&>(*keyed.encoding).bytes, (std::vector<uint8_t>{0, 2, 0x41, 0x42}));
    EXPECT_EQ(again->charset->glyphToId, font->charset->glyphToId);
}

TEST(CffWriterTest, PredefinedCharsetIsKept) {
    ProgramBuilder b;
    // Charset values 0 to 2 and Encoding values 0 and 1 select predefined tables instead of giving
    // offsets. The writer has to pass them through, since a block position in their place would
    // send the reader looking for data there.
    b.charsetId = 1;
    b.encodingId = 1;
    auto font = CffFontReader::Read(b.Build());
    const auto again = CffFontReader::Read(Written(*font));
    EXPECT_EQ(again->topDict.FirstInt(cff_op::kCharset), 1);
    EXPECT_EQ(again->topDict.FirstInt(cff_op::kEncoding), 1);
}

TEST(CffWriterTest, CidKeyedLayout) {
    auto font = CffFontReader::Read(CidBuilder().Build());
    auto& cid = dynamic_cast<CffCidFont&>(*font);
    // Operators the writer removes, put in by hand.
    cid.topDict.Set(cff_op::kEncoding, {CffOperand::Int(0)});
    // A CID-keyed font has its charset in the Top DICT only and no encoding at all, so these
    // entries have no meaning in a Font DICT.
    cid.fontDicts[0].Set(cff_op::kCharset, {CffOperand::Int(0)});
    cid.fontDicts[1].Set(cff_op::kEncoding, {CffOperand::Int(0)});
    const auto bytes = Written(*font);
    const auto again = CffFontReader::Read(bytes);
    ASSERT_TRUE(again->IsCidKeyed());
    const auto& out = dynamic_cast<const CffCidFont&>(*again);
    EXPECT_FALSE(out.topDict.Has(cff_op::kEncoding));
    // Private DICTs are reached through the Font DICTs here, so the Top DICT has no Private entry.
    EXPECT_FALSE(out.topDict.Has(cff_op::kPrivate));
    for (const auto& fd : out.fontDicts) {
        EXPECT_FALSE(fd.Has(cff_op::kCharset));
        EXPECT_FALSE(fd.Has(cff_op::kEncoding));
    }
    const int64_t prefix = PrefixLength(*font);
    EXPECT_EQ(out.topDict.FirstInt(cff_op::kCharset), prefix);
    // The charset block takes 5 bytes and the FDSelect block 11, which puts CharStrings 16 bytes
    // past the prefix.
    EXPECT_EQ(out.topDict.FirstInt(cff_op::kFdSelect), prefix + 5);
    EXPECT_EQ(out.topDict.FirstInt(cff_op::kCharStrings), prefix + 5 + 11);
    EXPECT_EQ(out.fdSelect.bytes, cid.fdSelect.bytes);
    EXPECT_EQ(out.charset->glyphToId, cid.charset->glyphToId);
    ASSERT_EQ(out.fontDicts.size(), 2u);
    EXPECT_EQ(out.fontDicts[0].FirstInt(1238), 393);
    EXPECT_EQ(out.privateDicts[0].FirstInt(20), 500);
    // The first Font DICT has no local subroutines and the second has, so one program covers both
    // cases and shows that the entries stay paired by index.
    EXPECT_FALSE(out.privateDicts[0].Has(cff_op::kSubrs));
    EXPECT_FALSE(out.localSubrIndexes[0]);
    // The first Private DICT follows the FDArray, the second follows the first.
    const int32_t private0 = out.fontDicts[0].IntAt(cff_op::kPrivate, 1);
    const int32_t size0 = out.fontDicts[0].IntAt(cff_op::kPrivate, 0);
    EXPECT_EQ(out.fontDicts[1].IntAt(cff_op::kPrivate, 1), private0 + size0);
    EXPECT_EQ(out.privateDicts[1].FirstInt(cff_op::kSubrs), out.fontDicts[1].IntAt(cff_op::kPrivate, 0));
    ASSERT_TRUE(out.localSubrIndexes[1]);
    EXPECT_EQ(out.localSubrIndexes[1]->GetItem(1), (std::vector<uint8_t>{0x8b, 0x0b}));
    EXPECT_EQ(out.privateDicts[1].Find(1209)->at(0), CffOperand::Real(0.05));
    // The program ends with the last local Subr INDEX.
    EXPECT_EQ(static_cast<int64_t>(bytes.size()),
              out.fontDicts[1].IntAt(cff_op::kPrivate, 1) + out.fontDicts[1].IntAt(cff_op::kPrivate, 0) +
                  out.localSubrIndexes[1]->EncodedSize());
    // The first write already changed the font's DICTs; equal bytes show that those changes do not
    // feed back into the layout.
    EXPECT_EQ(Written(*font), bytes);
}

TEST(CffWriterTest, FontDictPrivateNeedsTwoOperands) {
    auto font = CffFontReader::Read(CidBuilder().Build());
    auto& cid = dynamic_cast<CffCidFont&>(*font);
    // With a single operand there is a size but no place for the recomputed offset, so the write
    // throws.
    cid.fontDicts[1].Set(cff_op::kPrivate, {CffOperand::Int(4)});
    EXPECT_THROW(Written(*font), ArgumentOutOfRangeException);
    // Unequal parallel lists are refused, not read past.
    auto other = CffFontReader::Read(CidBuilder().Build());
    // Font DICTs and Private DICTs pair up by index; after the pop there are two of the first and
    // one of the second.
    dynamic_cast<CffCidFont&>(*other).privateDicts.pop_back();
    EXPECT_THROW(Written(*other), InvalidOperationException);
}

TEST(CffWriterTest, IndexOffsetsShrinkToTheSmallestSize) {
    // CharStrings with four-byte offsets whose data fits one-byte offsets.
    CffDict top;
    // Both positions belong to the program assembled below: 4 header bytes, a 6-byte Name INDEX, a
    // 22-byte Top DICT INDEX and two empty INDEXes of 2 bytes make 36. The CharStrings INDEX ends
    // at 53, where a Private DICT of size 0 sits.
    top.Set(cff_op::kCharStrings, {CffOperand::Int(36)});
    top.Set(cff_op::kPrivate, {CffOperand::Int(0), CffOperand::Int(53)});
    testing::Bytes program;
    program.Append({1, 0, 4, 1}).Append(IndexBytes({{'T'}})).Append(IndexBytes({top.ToBytes()}));
    program.Append({0, 0, 0, 0});  // String and Global Subr INDEXes
    ASSERT_EQ(program.Size(), 36u);
    // Count 2, offSize 4, three offsets counted from 1, then the data: 2 + 1 + 12 + 2 = 17 bytes.
    program.U16(2).U8(4).U32(1).U32(2).U32(3).Append({0x0e, 0x0e});
    ASSERT_EQ(program.Size(), 53u);
    auto font = CffFontReader::Read(program.data);
    const auto bytes = CffFontReader::ToBytes(*font);
    const auto again = CffFontReader::Read(bytes);
    // The Top DICT gained Encoding 0 (six bytes), so everything after it moves by 6.
    EXPECT_EQ(again->topDict.FirstInt(cff_op::kCharStrings), 42);
    EXPECT_EQ(bytes.at(44), 1);  // offSize of the CharStrings INDEX
    // With one-byte offsets the INDEX takes 2 + 1 + 3 + 2 = 8 bytes, so the empty Private DICT
    // lands at 42 + 8 = 50, which is also the end of the program.
    EXPECT_EQ(again->topDict.IntAt(cff_op::kPrivate, 1), 50);
    EXPECT_EQ(again->topDict.IntAt(cff_op::kPrivate, 0), 0);
    EXPECT_EQ(bytes.size(), 50u);
    EXPECT_EQ(again->charStrings.GetItem(1), (std::vector<uint8_t>{0x0e}));
}

TEST(CffWriterTest, InstalledFontsRoundTrip) {
    for (const char* path : {"/usr/share/fonts/opentype/urw-base35/C059-Roman.otf",
                             "/usr/share/fonts/opentype/urw-base35/StandardSymbolsPS.otf"}) {
        if (!testing::FileExists(path)) GTEST_SKIP() << path << " is not installed";
        const auto file = ReadAllBytes(path);
        // Table tags are four characters long, so the space is part of the tag.
        const auto table = testing::FindTable(file, "CFF ");
        ASSERT_TRUE(table);
        const auto source = testing::TableBytes(file, *table);
        auto font = CffFontReader::Read(source);
        const auto bytes = CffFontReader::ToBytes(*font);
        const auto again = CffFontReader::Read(bytes);
        // Only the INDEX data is compared, because the rewrite may pick a smaller offset size than
        // the source had.
        EXPECT_EQ(again->charStrings.data, font->charStrings.data) << path;
        ASSERT_EQ(again->charset.has_value(), font->charset.has_value()) << path;
        if (font->charset) {
            EXPECT_EQ(again->charset->glyphToId, font->charset->glyphToId) << path;
        }
        EXPECT_EQ(again->globalSubrIndex.data, font->globalSubrIndex.data) << path;
        // A reference cast throws std::bad_cast on a CID-keyed font, so each path in the list must
        // hold a name-keyed one.
        const auto& a = dynamic_cast<const CffNameKeyedFont&>(*font);
        const auto& b = dynamic_cast<const CffNameKeyedFont&>(*again);
        EXPECT_EQ(a.localSubrIndex.has_value(), b.localSubrIndex.has_value());
        if (a.localSubrIndex && b.localSubrIndex) {
            EXPECT_EQ(a.localSubrIndex->data, b.localSubrIndex->data);
        }
        // Rewriting the rewritten program changes nothing.
        EXPECT_EQ(CffFontReader::ToBytes(*again), bytes) << path;
    }
}

}  // namespace
}  // namespace zelkar::fonts
