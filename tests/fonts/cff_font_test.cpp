// Reading CFF font programs: hand-made programs for the edge cases, installed
// and generated fonts against a fontTools dump, and damaged programs.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>

#include "fonts/cff_font.hpp"
#include "fonts/cff_program_builder.hpp"
#include "fonts/cff_test_support.hpp"
#include "util/errors.hpp"

namespace zelkar::fonts {
namespace {

using testing::Bytes;

using Items = testing::Items;
using testing::CidBuilder;
using testing::IndexBytes;
using testing::ProgramBuilder;

// Covers a name-keyed font end to end: Build places each block and fills in its offset, and Read
// has to follow those offsets back to the same bytes. The charset is in format 0, a format byte
// and then a two-byte id for each glyph except glyph 0, so {0, 0, 100, 0, 101} gives glyph 1 the
// id 100 and glyph 2 the id 101.
TEST(CffFontReaderTest, NameKeyedProgram) {
    ProgramBuilder b;
    b.charset = std::vector<uint8_t>{0, 0, 100, 0, 101};
    b.privateDict.Set(20, {CffOperand::Int(250)});
    b.localSubrs = Items{{0x0b}};
    b.top.Set(5, {CffOperand::Int(-10), CffOperand::Int(-20), CffOperand::Int(900), CffOperand::Int(800)});
    const auto font = CffFontReader::Read(b.Build());
    auto* nk = dynamic_cast<CffNameKeyedFont*>(font.get());
    ASSERT_NE(nk, nullptr);
    EXPECT_FALSE(font->IsCidKeyed());
    // The header bytes, the name and the glyph count come from ProgramBuilder, so a change to its
    // defaults must be carried over to these checks.
    EXPECT_EQ(font->header.bytes, (std::vector<uint8_t>{1, 0, 4, 1}));
    EXPECT_EQ(font->nameIndex.GetItem(0), (std::vector<uint8_t>{'T'}));
    EXPECT_EQ(font->GlyphCount(), 3);
    ASSERT_TRUE(font->charset);
    EXPECT_EQ(font->charset->glyphToId, (std::map<int32_t, int32_t>{{0, 0}, {1, 100}, {2, 101}}));
    EXPECT_EQ(font->charset->bytes.size(), 5u);
    EXPECT_EQ(nk->privateDict.FirstInt(20), 250);
    ASSERT_TRUE(nk->localSubrIndex);
    EXPECT_EQ(nk->localSubrIndex->count, 1);
    // No Encoding operator was written, so the reader falls back to predefined encoding 0 and does
    // not leave the pointer null.
    auto* enc = dynamic_cast<CffPredefinedEncoding*>(nk->encoding.get());
    ASSERT_NE(enc, nullptr);
    EXPECT_EQ(enc->id, 0);
    EXPECT_EQ(font->topDict.Find(5)->size(), 4u);
}

TEST(CffFontReaderTest, Encodings) {
    // An operand of 0 or 1 names a predefined encoding and is not an offset, so the reader must
    // not seek to it.
    for (const int32_t id : {0, 1}) {
        ProgramBuilder b;
        b.encodingId = id;
        const auto font = CffFontReader::Read(b.Build());
        auto* enc = dynamic_cast<CffPredefinedEncoding*>(static_cast<CffNameKeyedFont&>(*font).encoding.get());
        ASSERT_NE(enc, nullptr);
        EXPECT_EQ(enc->id, id);
    }
    // No length is stored for an encoding, so the reader has to work it out from the counts
    // inside. The low seven bits of the first byte choose the format, and the high bit 0x80 says
    // that supplements of three bytes each follow the codes.
    const std::vector<std::vector<uint8_t>> custom = {
        {0x80, 2, 10, 11, 1, 65, 0, 5},  // format 0 with supplements: 2 + 2 + 1 + 3 bytes
        {0x01, 2, 10, 3, 40, 1},          // format 1, two ranges: 2 + 4 bytes
        {0x00, 0},                        // no codes
    };
    for (const auto& data : custom) {
        ProgramBuilder b;
        auto padded = data;
        padded.push_back(0xaa);  // must not be taken
        b.encoding = padded;
        const auto font = CffFontReader::Read(b.Build());
        auto* enc = dynamic_cast<CffCustomEncoding*>(static_cast<CffNameKeyedFont&>(*font).encoding.get());
        ASSERT_NE(enc, nullptr);
        // Equality with the unpadded data shows that reading stopped at the computed length. The
        // blocks after the encoding are still found, because Build counts the padding byte in
        // their offsets.
        EXPECT_EQ(enc->bytes, data);
    }
    ProgramBuilder bad;
    bad.encoding = std::vector<uint8_t>{0x02, 0, 0};
    EXPECT_THROW(CffFontReader::Read(bad.Build()), InvalidOperationException);
}

TEST(CffFontReaderTest, Charsets) {
    // Ids 0 to 2 name predefined charsets. The reader reports them as a null charset, so users of
    // the font must test the pointer before they map glyphs.
    for (const int32_t id : {0, 1, 2}) {
        ProgramBuilder b;
        b.charsetId = id;
        EXPECT_FALSE(CffFontReader::Read(b.Build())->charset) << id;
    }
    // Leaving the operator out means predefined charset 0, with the same null result.
    EXPECT_FALSE(CffFontReader::Read(ProgramBuilder().Build())->charset);

    // Glyph 0 has no entry in the table, so the charset of a one-glyph font is the format byte
    // alone. The reader must leave the 0xaa behind it and still map glyph 0 to id 0.
    ProgramBuilder one;
    one.charStrings = {{0x0e}};
    one.charset = std::vector<uint8_t>{0, 0xaa};
    auto font = CffFontReader::Read(one.Build());
    EXPECT_EQ(font->charset->bytes, (std::vector<uint8_t>{0}));
    EXPECT_EQ(font->charset->glyphToId, (std::map<int32_t, int32_t>{{0, 0}}));

    // Format 1 holds ranges: a two-byte first id and a one-byte count of the ids that follow it.
    // {1, 0, 1, 4} covers ids 1 to 5 for glyphs 1 to 5, which together with glyph 0 fills the font
    // of six.
    ProgramBuilder range;
    range.charStrings = Items(6, {0x0e});
    range.charset = std::vector<uint8_t>{1, 0, 1, 4, 0xaa};
    font = CffFontReader::Read(range.Build());
    EXPECT_EQ(font->charset->bytes, (std::vector<uint8_t>{1, 0, 1, 4}));
    EXPECT_EQ(font->charset->glyphToId, (std::map<int32_t, int32_t>{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}));

    // A last range longer than the glyphs left adds its entries all the same.
    ProgramBuilder over;
    // Format 2 has two-byte counts. First id 10 with 3 more gives ids 10 to 13 to glyphs 1 to 4,
    // although the last glyph is 2. With glyph 0 the map has five entries, so it can be larger
    // than GlyphCount; DumpFont filters for this.
    over.charStrings = Items(3, {0x0e});
    over.charset = std::vector<uint8_t>{2, 0, 10, 0, 3};
    font = CffFontReader::Read(over.Build());
    EXPECT_EQ(font->charset->bytes.size(), 5u);
    EXPECT_EQ(font->charset->glyphToId.size(), 5u);
    EXPECT_EQ(font->charset->glyphToId.at(4), 13);

    ProgramBuilder bad;
    bad.charset = std::vector<uint8_t>{3, 0, 0};
    EXPECT_THROW(CffFontReader::Read(bad.Build()), InvalidOperationException);
    ProgramBuilder truncated;
    truncated.charStrings = Items(3, {0x0e});
    truncated.charset = std::vector<uint8_t>{0, 0, 1};
    const auto bytes = truncated.Build();
    // Cut the program inside the charset: the private DICT offset is then past the end too.
    EXPECT_THROW(CffFontReader::Read(std::span(bytes).first(bytes.size() - 8)), Error);
}

// In a CID-keyed font, index i of fontDicts, privateDicts and localSubrIndexes belongs to the same
// FD. An FD without subroutines keeps an empty slot, as FD 0 does here, so that the indexes of
// later FDs do not shift.
TEST(CffFontReaderTest, CidKeyedProgram) {
    const auto font = CffFontReader::Read(CidBuilder().Build());
    auto* cid = dynamic_cast<CffCidFont*>(font.get());
    ASSERT_NE(cid, nullptr);
    EXPECT_TRUE(font->IsCidKeyed());
    EXPECT_EQ(font->charset->glyphToId, (std::map<int32_t, int32_t>{{0, 0}, {1, 5}, {2, 6}}));
    EXPECT_EQ(cid->fdSelect.bytes.size(), 11u);  // format 3 with two ranges
    ASSERT_EQ(cid->fontDicts.size(), 2u);
    // A two-byte operator 12 n has the key 1200 + n, so 1238 stands for the bytes 12 38.
    EXPECT_EQ(cid->fontDicts[1].FirstInt(1238), 394);
    EXPECT_EQ(cid->privateDicts[0].FirstInt(20), 500);
    EXPECT_EQ((*cid->privateDicts[1].Find(1209))[0], CffOperand::Real(0.05));
    EXPECT_FALSE(cid->localSubrIndexes[0]);
    ASSERT_TRUE(cid->localSubrIndexes[1]);
    EXPECT_EQ(cid->localSubrIndexes[1]->GetItem(1), (std::vector<uint8_t>{0x8b, 0x0b}));

    ProgramBuilder format0 = CidBuilder();
    // Format 0 is a format byte plus one FD byte per glyph, here 1 + 3 = 4 bytes. Its length
    // depends on the glyph count, yet Build puts FDSelect before CharStrings, so the reader cannot
    // just take the blocks in file order.
    format0.fdSelect = {0, 0, 1, 1};
    EXPECT_EQ(dynamic_cast<CffCidFont&>(*CffFontReader::Read(format0.Build())).fdSelect.bytes, format0.fdSelect);
    ProgramBuilder badFormat = CidBuilder();
    badFormat.fdSelect = {1, 0, 0, 0};
    EXPECT_THROW(CffFontReader::Read(badFormat.Build()), InvalidOperationException);
    ProgramBuilder noCharset = CidBuilder();
    noCharset.charset.reset();
    EXPECT_FALSE(CffFontReader::Read(noCharset.Build())->charset);
}

// The exception types are pinned along with the failures: a broken rule gives
// InvalidOperationException, an absent operand IndexOutOfRangeException and data past the end
// EndOfDataException.
TEST(CffFontReaderTest, StructuralFailures) {
    ProgramBuilder fontSet;
    // Two names make a font set, and a program with more than one font is refused.
    fontSet.names = {{'A'}, {'B'}};
    EXPECT_THROW(CffFontReader::Read(fontSet.Build()), InvalidOperationException);

    ProgramBuilder noPrivate;
    noPrivate.withPrivate = false;
    EXPECT_THROW(CffFontReader::Read(noPrivate.Build()), InvalidOperationException);

    ProgramBuilder onePrivateOperand;
    // With withPrivate off, Build writes no Private operands of its own, so those set by hand
    // reach the reader. Private takes a size and then an offset; here the second operand is
    // absent.
    onePrivateOperand.withPrivate = false;
    onePrivateOperand.top.Set(cff_op::kPrivate, {CffOperand::Int(5)});
    EXPECT_THROW(CffFontReader::Read(onePrivateOperand.Build()), IndexOutOfRangeException);

    ProgramBuilder zeroPrivate;
    zeroPrivate.withPrivate = false;
    // A size of 5 at offset 0 would make the header serve as the Private DICT.
    zeroPrivate.top.Set(cff_op::kPrivate, {CffOperand::Int(5), CffOperand::Int(0)});
    EXPECT_THROW(CffFontReader::Read(zeroPrivate.Build()), InvalidOperationException);

    ProgramBuilder realCharset;
    realCharset.top.Set(cff_op::kCharset, {CffOperand::Real(3.0)});
    // The builder writes the real through the offset rule, which refuses it: patch by hand.
    EXPECT_THROW(realCharset.Build(), InvalidOperationException);

    ProgramBuilder farPrivate;
    farPrivate.withPrivate = false;
    // 1 << 30 is a valid 32-bit operand, so the DICT itself parses and the failure comes from the
    // data running out.
    farPrivate.top.Set(cff_op::kPrivate, {CffOperand::Int(5), CffOperand::Int(1 << 30)});
    EXPECT_THROW(CffFontReader::Read(farPrivate.Build()), EndOfDataException);

    ProgramBuilder negativePrivate;
    negativePrivate.withPrivate = false;
    // Taken as an unsigned length, -5 would be a huge number, so the sign has to be checked first.
    // That is why the type expected here differs from the case above.
    negativePrivate.top.Set(cff_op::kPrivate, {CffOperand::Int(-5), CffOperand::Int(40)});
    EXPECT_THROW(CffFontReader::Read(negativePrivate.Build()), InvalidOperationException);

    ProgramBuilder noFdArray = CidBuilder();
    auto bytes = noFdArray.Build();
    // Remove FDArray by patching its operator into an unranked one (12 36 -> 12 39).
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == 12 && bytes[i + 1] == 36) { bytes[i + 1] = 39; break; }
    }
    EXPECT_THROW(CffFontReader::Read(bytes), InvalidOperationException);

    ProgramBuilder fdWithoutPrivate = CidBuilder();
    bytes = fdWithoutPrivate.Build();
    EXPECT_NO_THROW(CffFontReader::Read(bytes));

    // The header takes four bytes, so two bytes or none end inside it.
    EXPECT_THROW(CffFontReader::Read(std::vector<uint8_t>{1, 0}), EndOfDataException);
    EXPECT_THROW(CffFontReader::Read(std::vector<uint8_t>{}), EndOfDataException);
}

// A real operand where an offset is read: the reader reports an invalid cast.
TEST(CffFontReaderTest, RealOffsetOperandIsInvalidCast) {
    ProgramBuilder b;
    auto bytes = b.Build();
    // Replace the five-byte CharStrings operand (1d xx xx xx xx 11) by a real of equal length.
    for (size_t i = 0; i + 5 < bytes.size(); ++i) {
        if (bytes[i] == 0x1d && bytes[i + 5] == 17) {
            // 0x1e starts a real, the nibbles 1, 2 and f spell 12 and its end, and each 0x8b is
            // the integer 0. The DICT keeps its length, so the offsets around it stay valid and
            // only the type of the first operand, the one read as the offset, is wrong.
            const uint8_t real[5] = {0x1e, 0x12, 0xff, 0x8b, 0x8b};  // 12.0 then two zeros, still before 17
            std::copy(real, real + 5, bytes.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    EXPECT_THROW(CffFontReader::Read(bytes), InvalidCastException);
}

// Every prefix and many random mutations of valid programs fail cleanly or read.
TEST(CffFontReaderTest, DamagedProgramsNeverCrash) {
    // Between them the two programs hold a range charset, an encoding with supplements, local
    // subroutines, real operands, FDSelect and FDArray, so damage can reach the code that reads
    // each of these.
    ProgramBuilder nk;
    nk.charset = std::vector<uint8_t>{1, 0, 1, 1};
    nk.encoding = std::vector<uint8_t>{0x80, 1, 5, 1, 65, 0, 5};
    nk.localSubrs = Items{{0x0b}, {0x0b, 0x0b}};
    nk.privateDict.Set(1209, {CffOperand::Real(0.039625)});
    for (const auto& program : {nk.Build(), CidBuilder().Build()}) {
        // The last round, with n equal to the size, reads the undamaged program. Only Error and
        // types derived from it are caught; another exception leaves the test body and counts as a
        // failure. A read that succeeds is accepted too.
        for (size_t n = 0; n <= program.size(); ++n) {
            try {
                CffFontReader::Read(std::span(program).first(n));
            } catch (const Error&) {
            }
        }
        // The constant seed gives the same mutations on every run, so a failure can be repeated.
        // Each round overwrites one to four bytes of a new copy, and damage does not build up
        // between rounds.
        std::mt19937 rng(7);
        for (int round = 0; round < 3000; ++round) {
            auto bytes = program;
            const int flips = 1 + static_cast<int>(rng() % 4);
            for (int f = 0; f < flips; ++f) bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
            try {
                CffFontReader::Read(bytes);
            } catch (const Error&) {
            }
        }
    }
}

// ---- Installed and generated fonts against fontTools ----

constexpr const char* kDumpScript = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.cffLib import topDictOperators, privateDictOperators
f = TTFont(sys.argv[1])
cff = f['CFF '].cff
td = cff.topDictIndex[0]
strings = cff.strings
def key(op):
    return 1200 + op[1] if isinstance(op, tuple) else op
top = {e[1]: key(e[0]) for e in topDictOperators}
priv = {e[1]: key(e[0]) for e in privateDictOperators}
def flat(v):
    if isinstance(v, bool): return [int(v)]
    if isinstance(v, str): return [strings.getSID(v)]
    if isinstance(v, (list, tuple)): return [x for y in v for x in flat(y)]
    return [v]
def dump(prefix, d, table):
    for k, v in d.rawDict.items():
        print(prefix, table[k], *[repr(x) for x in flat(v)])
cid = hasattr(td, 'ROS')
print('G', len(td.CharStrings))
print('S', len(strings.strings))
print('GS', len(cff.GlobalSubrs))
dump('T', td, top)
if cid:
    for i, fd in enumerate(td.FDArray):
        dump('F%d' % i, fd, top)
        dump('FP%d' % i, fd.Private, priv)
        if hasattr(fd.Private, 'Subrs'): print('LS%d' % i, len(fd.Private.Subrs))
    print('FDS', *list(td.FDSelect))
else:
    dump('P', td.Private, priv)
    if hasattr(td.Private, 'Subrs'): print('LS', len(td.Private.Subrs))
if 'charset' in td.rawDict and td.rawDict['charset'] > 2:
    for gid, name in enumerate(td.charset):
        if cid: print('C', gid, 0 if gid == 0 else int(name[3:]))
        else: print('C', gid, strings.getSID(name))
)PY";

using Dump = std::map<std::string, std::vector<double>>;

// Turns the script's lines into a map from key to numbers. For DICT and charset lines the second
// word is part of the key: "T 5 -10 -20 900 800" becomes "T 5" with four values, and "C 1 100"
// becomes "C 1" with 100. Lines such as "LS0 2" have one word as key, and the rest are values.
Dump ParseDump(const std::string& text) {
    Dump dump;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string tag, word;
        ls >> tag;
        std::vector<std::string> words;
        while (ls >> word) words.push_back(word);
        std::string keyText = tag;
        size_t first = 0;
        // The rfind call with position 0 tests for a prefix, so that LS, LS0, LS1 and so on are
        // all left as plain tags.
        if (tag != "G" && tag != "S" && tag != "GS" && tag != "FDS" && tag.rfind("LS", 0) != 0 && !words.empty()) {
            keyText += " " + words[0];
            first = 1;
        }
        std::vector<double> values;
        // Python's repr prints a float so that it reads back as the same double, which lets the
        // comparison later be exact.
        for (size_t i = first; i < words.size(); ++i) values.push_back(std::stod(words[i]));
        dump[keyText] = values;
    }
    return dump;
}

// Operators whose operands are stored as differences from the one before. fontTools returns them
// as absolute values, so DumpDict has to add them up before the two dumps can agree.
bool IsDeltaOperator(int key) { return key == 6 || key == 7 || key == 8 || key == 9 || key == 1212 || key == 1213; }

// Writes one entry per operator under the keys ParseDump makes. For a delta operator the running
// sum is stored: operands -10, 10, 500, 10 become -10, 0, 500, 510. Other operands are stored as
// they are.
void DumpDict(Dump& dump, const std::string& prefix, const CffDict& dict) {
    for (const auto& [key, ops] : dict.Entries()) {
        std::vector<double> values;
        double sum = 0;
        for (const CffOperand& op : ops) {
            const double v = op.isReal ? op.real : op.integer;
            sum += v;
            values.push_back(IsDeltaOperator(key) ? sum : v);
        }
        dump[prefix + " " + std::to_string(key)] = values;
    }
}

// FD index of every glyph from FDSelect bytes (formats 0 and 3).
std::vector<double> FdOfGlyphs(const std::vector<uint8_t>& b, int32_t nGlyphs) {
    std::vector<double> out;
    if (b.at(0) == 0) {
        for (int32_t g = 0; g < nGlyphs; ++g) out.push_back(b.at(1 + static_cast<size_t>(g)));
        return out;
    }
    // Format 3 has a two-byte range count, then three bytes per range: the first glyph and its FD.
    // The bytes {3, 0, 2, 0, 0, 0, 0, 1, 1, 0, 3} give glyph 0 the FD 0 and glyphs 1 and 2 the FD
    // 1.
    const size_t nRanges = (size_t{b.at(1)} << 8) | b.at(2);
    for (size_t r = 0; r < nRanges; ++r) {
        const size_t at = 3 + 3 * r;
        const int32_t first = (b.at(at) << 8) | b.at(at + 1);
        // A range ends where the next one starts. After the last range the same two bytes hold the
        // end glyph, so this read works for every range without a special case.
        const int32_t next = (b.at(at + 3) << 8) | b.at(at + 4);
        for (int32_t g = first; g < next; ++g) out.push_back(b.at(at + 2));
    }
    return out;
}

// Must produce exactly the keys that the Python script prints, since the comparison runs in both
// directions. A new line in the script needs its counterpart here, and the other way round.
Dump DumpFont(const CffFont& font) {
    Dump dump;
    dump["G"] = {static_cast<double>(font.GlyphCount())};
    dump["S"] = {static_cast<double>(font.stringIndex.count)};
    dump["GS"] = {static_cast<double>(font.globalSubrIndex.count)};
    DumpDict(dump, "T", font.topDict);
    if (const auto* cid = dynamic_cast<const CffCidFont*>(&font)) {
        for (size_t i = 0; i < cid->fontDicts.size(); ++i) {
            DumpDict(dump, "F" + std::to_string(i), cid->fontDicts[i]);
            DumpDict(dump, "FP" + std::to_string(i), cid->privateDicts[i]);
            if (cid->localSubrIndexes[i]) dump["LS" + std::to_string(i)] = {static_cast<double>(cid->localSubrIndexes[i]->count)};
        }
        dump["FDS"] = FdOfGlyphs(cid->fdSelect.bytes, font.GlyphCount());
    } else {
        const auto& nk = dynamic_cast<const CffNameKeyedFont&>(font);
        DumpDict(dump, "P", nk.privateDict);
        if (nk.localSubrIndex) dump["LS"] = {static_cast<double>(nk.localSubrIndex->count)};
    }
    if (font.charset) {
        for (const auto& [glyph, id] : font.charset->glyphToId) {
            // A last range that is too long leaves ids for glyphs the font does not have, and
            // those are dropped here. The script lists charset entries only for a charset stored
            // in the font, which matches the null pointer for predefined ones.
            if (glyph < font.GlyphCount()) dump["C " + std::to_string(glyph)] = {static_cast<double>(id)};
        }
    }
    return dump;
}

// Reads the font in place from the file stream, so offsets inside the program must be taken from
// the start of the table and not of the file. The bytes loaded beside it serve only to find the
// table; null means there is none.
std::shared_ptr<CffFont> ReadFontFile(const std::string& path) {
    auto stream = FileStream::OpenRead(path);
    BigEndianReader reader(stream);
    const auto bytes = ReadAllBytes(path);
    const auto table = testing::FindTable(bytes, "CFF ");
    if (!table) return nullptr;
    return CffFontReader::Read(reader, table->offset, table->length);
}

// Compares the reader's dump with the one from fontTools. The ASSERT macros leave only this
// function, so the calling test goes on with its next font.
void ExpectMatchesFontTools(const std::string& path) {
    SCOPED_TRACE(path);
    const auto out = testing::RunPython(kDumpScript, path);
    ASSERT_TRUE(out) << "fontTools dump failed";
    const Dump expected = ParseDump(*out);
    const auto font = ReadFontFile(path);
    ASSERT_NE(font, nullptr);
    const Dump actual = DumpFont(*font);
    for (const auto& [k, v] : expected) {
        const auto it = actual.find(k);
        if (it == actual.end()) {
            ADD_FAILURE() << "missing " << k;
            continue;
        }
        EXPECT_EQ(it->second, v) << k;
    }
    // The loop above finds absent and differing entries; this one finds entries that only the
    // reader produced.
    for (const auto& [k, v] : actual) EXPECT_TRUE(expected.count(k)) << "extra " << k;
}

TEST(CffFontFilesTest, NameKeyedFontsMatchFontTools) {
    const char* files[] = {
        "/usr/share/fonts/opentype/urw-base35/C059-Roman.otf",
        "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf",
        "/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-BoldItalic.otf",
        "/usr/share/fonts/opentype/urw-base35/StandardSymbolsPS.otf",
        "/usr/share/fonts/opentype/urw-base35/D050000L.otf",
    };
    // Counts the fonts that were present, so that a machine with none of them reports a skip and
    // not a pass.
    int checked = 0;
    for (const char* f : files) {
        if (!testing::FileExists(f)) continue;
        ExpectMatchesFontTools(f);
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "fonts-urw-base35 is not installed";
}



TEST(CffFontFilesTest, CidKeyedFontMatchesFontTools) {
    // The script takes the FDSelect format as its second argument, so both layouts handled by
    // FdOfGlyphs are compared.
    for (const char* format : {"0", "3"}) {
        const std::string path = testing::TempPath(std::string("cid") + format + ".otf");
        if (!testing::RunPython(testing::kMakeCidFontScript, path + " " + format)) GTEST_SKIP() << "fontTools cannot build the font";
        ExpectMatchesFontTools(path);
        const auto font = ReadFontFile(path);
        ASSERT_TRUE(font && font->IsCidKeyed());
        // Glyphs 7 and 8 are the last two names in the script, cid00500 and cid65000. The id 65000
        // is above 32767 and would turn negative if it were read as a signed 16-bit value.
        EXPECT_EQ(font->charset->glyphToId.at(8), 65000);
        EXPECT_EQ(font->charset->glyphToId.at(7), 500);
    }
}

TEST(CffFontFilesTest, EveryInstalledCffFontReads) {
    int fonts = 0;
    // With the error code, a font folder that does not exist gives an empty iteration and no
    // exception, and the test ends as skipped.
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("/usr/share/fonts", ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".otf") continue;
        const std::string path = entry.path().string();
        // An .otf file may hold other outlines than CFF. Passing over it here means that
        // ReadFontFile does not return null for the files that remain.
        if (!testing::FindTable(ReadAllBytes(path), "CFF ")) continue;
        std::shared_ptr<CffFont> font;
        EXPECT_NO_THROW(font = ReadFontFile(path)) << path;
        if (font) {
            EXPECT_GT(font->GlyphCount(), 0) << path;
        }
        ++fonts;
    }
    if (fonts == 0) GTEST_SKIP() << "no CFF fonts installed";
}

TEST(CffFontFilesTest, TableLongerThanTheFileReadsWhatIsThere) {
    const char* path = "/usr/share/fonts/opentype/urw-base35/C059-Roman.otf";
    if (!testing::FileExists(path)) GTEST_SKIP();
    const auto bytes = ReadAllBytes(path);
    const auto table = testing::FindTable(bytes, "CFF ");
    ASSERT_TRUE(table);
    auto stream = FileStream::OpenRead(path);
    BigEndianReader reader(stream);
    // Offset plus this length does not fit in 32 bits, so the end must not be computed with
    // wrapping arithmetic. The same reader is used again below, so Read has to seek by itself each
    // time.
    EXPECT_NO_THROW(CffFontReader::Read(reader, table->offset, 0xffffffffu));
    EXPECT_THROW(CffFontReader::Read(reader, static_cast<uint32_t>(bytes.size()) + 10, 100), EndOfDataException);
    // Every truncation of the real table fails cleanly.
    const auto cff = testing::TableBytes(bytes, *table);
    // Lengths go up in steps of 97 bytes, so the cuts fall at varied places in the program.
    for (size_t n = 0; n < cff.size(); n += 97) {
        try {
            CffFontReader::Read(std::span(cff).first(n));
        } catch (const Error&) {
        }
    }
}

}  // namespace
}  // namespace zelkar::fonts
