// Writing CFF programs: charstring subsetting and the layout of every block
// after the header, with the DICT offsets recomputed.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "fonts/cff_font.hpp"
#include "util/errors.hpp"
#include "util/stream.hpp"

namespace zelkar::fonts {

namespace {

// The Type 2 charstring that draws nothing: endchar.
const std::vector<uint8_t>& EmptyCharString() {
    static const std::vector<uint8_t> kEmpty{0x0e};
    return kEmpty;
}

CffOperand OffsetOperand(int64_t value) {
    if (value < 0 || value > std::numeric_limits<int32_t>::max())
        throw InvalidOperationException("CFF offset does not fit a DICT operand.");
    return CffOperand::Int(static_cast<int32_t>(value));
}

// Adds the operator with n zero operands when it is absent.
void EnsureOperator(CffDict& dict, int key, int n) {
    // An operator that is present keeps its operands, even if it has fewer than n.
    if (!dict.Has(key)) dict.ResetOperands(key, n);
}

// Without charset data the charset operator goes, unless it names a predefined charset 1 or 2.
void DropCharsetWithoutData(CffDict& top, bool hasCharsetData) {
    if (hasCharsetData) {
        EnsureOperator(top, cff_op::kCharset, 1);
        return;
    }
    if (!top.Has(cff_op::kCharset)) return;
    // Ids 1 and 2 are values rather than offsets, so they still hold in the new layout; an offset
    // would point at data that is not written.
    const int32_t id = top.FirstInt(cff_op::kCharset);
    if (id != 1 && id != 2) top.Remove(cff_op::kCharset);
}

// Offset of the first block after the Global Subr INDEX.
int64_t CommonPrefixLength(const CffFont& font) {
    const auto top = static_cast<int64_t>(font.topDict.ToBytes().size());
    const int t = CffIndex::OffsetSizeFor(top);
    // The Top DICT INDEX has one entry and so two offsets: a 40-byte DICT takes 40 + 2 * 1 + 3 =
    // 45 bytes. The length is taken before the offsets are set, so setting them must not change
    // the DICT's encoded length.
    return static_cast<int64_t>(font.header.bytes.size()) + font.nameIndex.EncodedSize() + (top + 2 * t + 3) +
           font.stringIndex.EncodedSize() + font.globalSubrIndex.EncodedSize();
}

// Checks that every block starts where the DICTs say it does.
class BlockTracker {
public:
    // Offsets count from the stream position at construction, so the program may start in
    // mid-stream, but the tracker has to be made before the first byte is written.
    explicit BlockTracker(BigEndianWriter& writer) : writer_(writer), start_(writer.BaseStream().Position()) {}
    void Expect(int64_t offset) const {
        if (writer_.BaseStream().Position() - start_ != offset)
            throw InvalidOperationException("CFF block written at an offset its DICT does not name.");
    }

private:
    BigEndianWriter& writer_;
    int64_t start_;
};

// The order and content must match CommonPrefixLength. The Top DICT goes out ahead of the blocks
// it points to, so its operands have to be final by now.
void WritePrefix(const CffFont& font, BigEndianWriter& writer) {
    writer.WriteBytes(font.header.bytes);
    font.nameIndex.WriteTo(writer);
    CffFontReader::WriteTopDictIndex(font, writer);
    font.stringIndex.WriteTo(writer);
    font.globalSubrIndex.WriteTo(writer);
}

}  // namespace

void CffFontReader::SubsetCharStrings(CffFont& font, const IntSortedList<int32_t>& glyphs) {
    std::vector<std::vector<uint8_t>> items(static_cast<size_t>(font.charStrings.count));
    // Every glyph number gets an item, so glyph numbers do not shift. GetItem runs just for the
    // kept glyphs: a damaged entry throws if it is kept and is replaced unread if it is not.
    for (int32_t g = 0; g < font.charStrings.count; ++g)
        items[static_cast<size_t>(g)] = glyphs.IndexOfKey(g) >= 0 ? font.charStrings.GetItem(g) : EmptyCharString();
    font.charStrings = CffIndex::FromItems(items);
}

std::vector<uint8_t> CffFontReader::ToBytes(CffFont& font) {
    MemoryStream stream;
    BigEndianWriter writer(stream);
    font.WriteTo(writer);
    return stream.ToArray();
}

void CffFontReader::WriteTopDictIndex(const CffFont& font, BigEndianWriter& writer) {
    CffIndex::FromItems({font.topDict.ToBytes()}).WriteTo(writer);
}

// Lays out the prefix, custom encoding, charset, CharStrings INDEX, Private DICT and local
// subroutines in that order. Operators are settled first, then lengths are measured and offsets
// set, and bytes are written last.
void CffNameKeyedFont::WriteTo(BigEndianWriter& writer) {
    // Every operator the layout sets is present before any length is taken.
    EnsureOperator(topDict, cff_op::kEncoding, 1);
    DropCharsetWithoutData(topDict, charset.has_value());
    EnsureOperator(topDict, cff_op::kCharStrings, 1);
    const CffOperandList* priv = topDict.Find(cff_op::kPrivate);
    // Private takes two operands, size and offset. A shorter list is replaced by zeros here,
    // whereas CffCidFont::WriteTo throws for one.
    if (priv == nullptr || priv->size() < 2) topDict.ResetOperands(cff_op::kPrivate, 2);
    if (localSubrIndex) EnsureOperator(privateDict, cff_op::kSubrs, 1);
    else privateDict.Remove(cff_op::kSubrs);

    const int64_t b = CommonPrefixLength(*this);
    const auto* custom = dynamic_cast<const CffCustomEncoding*>(encoding.get());
    int64_t m = 0;
    // With b = 100, a 20-byte custom encoding and a 31-byte charset, the encoding starts at 100,
    // the charset at 120 and the CharStrings INDEX at 151. A block that is absent counts as 0
    // bytes and the next one moves up.
    if (custom != nullptr) {
        topDict.SetOperand(cff_op::kEncoding, 0, OffsetOperand(b));
        m = static_cast<int64_t>(custom->bytes.size());
    } else {
        const auto* predefined = dynamic_cast<const CffPredefinedEncoding*>(encoding.get());
        // A predefined encoding is named by its id in place of an offset; with no encoding object
        // the id is 0, Standard.
        topDict.SetOperand(cff_op::kEncoding, 0, CffOperand::Int(predefined ? predefined->id : 0));
    }
    int64_t o = 0;
    if (charset) {
        topDict.SetOperand(cff_op::kCharset, 0, OffsetOperand(b + m));
        o = static_cast<int64_t>(charset->bytes.size());
    }
    const int64_t charStringsOffset = b + m + o;
    topDict.SetOperand(cff_op::kCharStrings, 0, OffsetOperand(charStringsOffset));
    const int64_t privateOffset = charStringsOffset + charStrings.EncodedSize();
    const auto privateSize = static_cast<int64_t>(privateDict.ToBytes().size());
    topDict.SetOperand(cff_op::kPrivate, 1, OffsetOperand(privateOffset));
    topDict.SetOperand(cff_op::kPrivate, 0, OffsetOperand(privateSize));
    // Subrs is relative to the start of the Private DICT, and the subroutines follow that DICT
    // directly, so the offset equals its size. The size already counts the Subrs operator, which
    // was added above.
    if (localSubrIndex) privateDict.SetOperand(cff_op::kSubrs, 0, OffsetOperand(privateSize));

    BlockTracker tracker(writer);
    WritePrefix(*this, writer);
    tracker.Expect(b);
    if (custom != nullptr) writer.WriteBytes(custom->bytes);
    if (charset) writer.WriteBytes(charset->bytes);
    tracker.Expect(charStringsOffset);
    charStrings.WriteTo(writer);
    tracker.Expect(privateOffset);
    privateDict.WriteTo(writer);
    if (localSubrIndex) localSubrIndex->WriteTo(writer);
}

void CffCidFont::WriteTo(BigEndianWriter& writer) {
    // The lists are matched by index below, so unequal lengths are refused before the DICTs are
    // touched.
    if (privateDicts.size() != fontDicts.size() || localSubrIndexes.size() != fontDicts.size())
        throw InvalidOperationException("CID-keyed CFF font has unequal font DICT, Private DICT and Subrs lists.");
    topDict.Remove(cff_op::kEncoding);
    topDict.Remove(cff_op::kPrivate);
    DropCharsetWithoutData(topDict, charset.has_value());
    EnsureOperator(topDict, cff_op::kFdSelect, 1);
    EnsureOperator(topDict, cff_op::kCharStrings, 1);
    EnsureOperator(topDict, cff_op::kFdArray, 1);
    for (size_t i = 0; i < fontDicts.size(); ++i) {
        CffDict& fd = fontDicts[i];
        fd.Remove(cff_op::kCharset);
        fd.Remove(cff_op::kEncoding);
        if (localSubrIndexes[i]) EnsureOperator(privateDicts[i], cff_op::kSubrs, 1);
        else privateDicts[i].Remove(cff_op::kSubrs);
        // A missing Private gets two zeros that are filled in below, but one with too few operands
        // throws. Nothing has been written at that point, though DICTs have already been changed.
        EnsureOperator(fd, cff_op::kPrivate, 2);
        if (fd.Find(cff_op::kPrivate)->size() < 2)
            throw ArgumentOutOfRangeException("CFF font DICT " + std::to_string(i) +
                                              " has a Private operator with fewer than two operands.");
    }

    const int64_t b = CommonPrefixLength(*this);
    int64_t l = 0;
    if (charset) {
        topDict.SetOperand(cff_op::kCharset, 0, OffsetOperand(b));
        l = static_cast<int64_t>(charset->bytes.size());
    }
    const int64_t fdSelectOffset = b + l;
    topDict.SetOperand(cff_op::kFdSelect, 0, OffsetOperand(fdSelectOffset));
    const int64_t charStringsOffset = fdSelectOffset + static_cast<int64_t>(fdSelect.bytes.size());
    topDict.SetOperand(cff_op::kCharStrings, 0, OffsetOperand(charStringsOffset));
    const int64_t fdArrayOffset = charStringsOffset + charStrings.EncodedSize();
    topDict.SetOperand(cff_op::kFdArray, 0, OffsetOperand(fdArrayOffset));

    int64_t f = 0;
    for (const CffDict& fd : fontDicts) f += static_cast<int64_t>(fd.ToBytes().size());
    const auto count = static_cast<int64_t>(fontDicts.size());
    // Mirrors CffIndex::EncodedSize, as the font DICT INDEX is built later: three DICTs of 60
    // bytes together take 60 + 1 * 4 + 3 = 67, and an empty INDEX takes 2.
    const int64_t fdArraySize = count == 0 ? 2 : f + CffIndex::OffsetSizeFor(f) * (count + 1) + 3;
    int64_t m = fdArrayOffset + fdArraySize;
    std::vector<int64_t> privateOffsets;
    for (size_t i = 0; i < fontDicts.size(); ++i) {
        CffDict& fd = fontDicts[i];
        // m is where this font DICT's Private DICT starts. With m = 1000, a 30-byte Private DICT
        // and a 14-byte subroutine INDEX, the next one starts at 1044.
        fd.SetOperand(cff_op::kPrivate, 1, OffsetOperand(m));
        privateOffsets.push_back(m);
        const auto z = static_cast<int64_t>(privateDicts[i].ToBytes().size());
        fd.SetOperand(cff_op::kPrivate, 0, OffsetOperand(z));
        int64_t s = 0;
        if (localSubrIndexes[i]) {
            privateDicts[i].SetOperand(cff_op::kSubrs, 0, OffsetOperand(z));
            s = localSubrIndexes[i]->EncodedSize();
        }
        m += z + s;
    }

    BlockTracker tracker(writer);
    WritePrefix(*this, writer);
    tracker.Expect(b);
    if (charset) writer.WriteBytes(charset->bytes);
    tracker.Expect(fdSelectOffset);
    writer.WriteBytes(fdSelect.bytes);
    tracker.Expect(charStringsOffset);
    charStrings.WriteTo(writer);
    tracker.Expect(fdArrayOffset);
    std::vector<std::vector<uint8_t>> fdBytes;
    fdBytes.reserve(fontDicts.size());
    // Serialized after the loop above has set the Private operands. The lengths must still add up
    // to f, or the first Expect below throws.
    for (const CffDict& fd : fontDicts) fdBytes.push_back(fd.ToBytes());
    CffIndex::FromItems(fdBytes).WriteTo(writer);
    for (size_t i = 0; i < fontDicts.size(); ++i) {
        tracker.Expect(privateOffsets[i]);
        privateDicts[i].WriteTo(writer);
        if (localSubrIndexes[i]) localSubrIndexes[i]->WriteTo(writer);
    }
}

}  // namespace zelkar::fonts
