/*
 * Loads a CFF font program into a name-keyed or a CID-keyed font object. The header and the four
 * INDEXes behind it are read in sequence; everything else is reached through offsets in the Top
 * DICT. CharStrings comes first among those, because its count is the number of glyphs that the
 * charset and FDSelect readers need. The presence of the ROS operator then decides which kind of
 * font is built, with one Private DICT or with one per font DICT. Encoding, charset and FDSelect
 * are measured first and then read again as raw bytes.
 */
#include "fonts/cff_font.hpp"

#include <algorithm>

#include "util/errors.hpp"

namespace zelkar::fonts {

namespace {

constexpr const char* kMissingStructure = "CFF font program lacks its CharStrings or Private DICT.";
constexpr const char* kMissingCidStructure = "CID-keyed CFF font lacks its FDSelect, FDArray or a Private DICT.";

// Offset operand checked to lie inside the program.
int64_t ProgramOffset(const CffStreamReader& reader, int64_t value) {
    // An offset equal to the length still passes. The 64-bit parameter lets callers add two 32-bit
    // offsets without overflow before the check.
    if (value < 0 || static_cast<uint64_t>(value) > reader.Length()) {
        throw EndOfDataException("CFF offset beyond the end of the font program.");
    }
    return value;
}

// Operands 0 and 1 name predefined encodings, and a missing operator also arrives as 0. Any other
// value is an offset, where the code works out the length of the table and then copies it whole.
std::shared_ptr<CffEncoding> ReadEncoding(CffStreamReader& reader, int32_t operand) {
    if (operand == 0 || operand == 1) return std::make_shared<CffPredefinedEncoding>(operand);
    const int64_t start = ProgramOffset(reader, operand);
    reader.Seek(start);
    const uint8_t format = reader.ReadByte();
    int64_t length = 0;
    switch (format & 0x7f) {
        // Format byte, count byte, then one byte per code or two per range: five codes take 7
        // bytes, two ranges take 6.
        case 0: length = 2 + int64_t{reader.ReadByte()}; break;
        case 1: length = 2 + 2 * int64_t{reader.ReadByte()}; break;
        default: throw InvalidOperationException("Unknown CFF Encoding format.");
    }
    // The high bit announces supplements after the main table: a count byte and three bytes for
    // each. Two ranges with one supplement take 6 + 1 + 3 = 10 bytes.
    if (format & 0x80) {
        reader.Seek(start + length);
        const int64_t nSups = reader.ReadByte();
        length += 1 + 3 * nSups;
    }
    reader.Seek(start);
    return std::make_shared<CffCustomEncoding>(reader.ReadBytes(static_cast<uint64_t>(length)));
}

CffCharset ReadCharset(CffStreamReader& reader, int32_t operand, int32_t nGlyphs) {
    CffCharset charset;
    // Glyph 0 is not stored in the table, so its entry is added here and the loops below start at
    // glyph 1.
    charset.glyphToId.emplace(0, 0);
    const int64_t start = ProgramOffset(reader, operand);
    reader.Seek(start);
    const uint8_t format = reader.ReadByte();
    int64_t length = 0;
    if (format == 0) {
        // Checked up front, so that a glyph count too large for the data fails before the map is
        // filled.
        if (nGlyphs > 1 && static_cast<uint64_t>(nGlyphs - 1) * 2 > reader.Remaining()) {
            throw EndOfDataException("CFF charset runs past the end of the font program.");
        }
        for (int32_t glyph = 1; glyph < nGlyphs; ++glyph) charset.glyphToId[glyph] = reader.ReadUInt16();
        length = 2 * int64_t{nGlyphs} - 1;
    } else if (format == 1 || format == 2) {
        int64_t ranges = 0;
        for (int32_t glyph = 1; glyph < nGlyphs;) {
            const int32_t first = reader.ReadUInt16();
            const int32_t nLeft = format == 1 ? reader.ReadByte() : reader.ReadUInt16();
            ++ranges;
            // A range covers nLeft + 1 glyphs: first 34 with nLeft 2 assigns 34, 35 and 36 to
            // three glyphs in a row.
            for (int32_t j = 0; j <= nLeft; ++j) charset.glyphToId[glyph++] = first + j;
        }
        length = 1 + (format == 1 ? 3 : 4) * ranges;
    } else {
        throw InvalidOperationException("Unknown CFF charset format.");
    }
    reader.Seek(start);
    // With no glyphs the format 0 length comes to -1; the lower bound of 1 still keeps the format
    // byte.
    charset.bytes = reader.ReadBytes(static_cast<uint64_t>(std::max<int64_t>(length, 1)));
    return charset;
}

// Private DICT of a Top or font DICT, and the local Subrs that follow it.
void ReadPrivate(CffStreamReader& reader, const CffDict& owner, const char* missingMessage, CffDict& privateDict,
                 std::optional<CffIndex>& localSubrs) {
    const CffOperandList* ops = owner.Find(cff_op::kPrivate);
    if (!ops) throw InvalidOperationException(missingMessage);
    // Checked before IntAt is used, so a short list gets its own message. The operands are the
    // size, then the offset.
    if (ops->size() < 2) throw IndexOutOfRangeException("CFF Private operator has fewer than two operands.");
    const int32_t size = owner.IntAt(cff_op::kPrivate, 0);
    const int32_t offset = owner.IntAt(cff_op::kPrivate, 1);
    if (offset == 0) throw InvalidOperationException(missingMessage);
    if (size < 0) throw InvalidOperationException("CFF Private DICT size is negative.");
    reader.Seek(ProgramOffset(reader, offset));
    privateDict = CffDict::Parse(reader.ReadBytes(static_cast<uint64_t>(size)));
    const int32_t subrs = privateDict.FirstInt(cff_op::kSubrs);
    if (subrs != 0) {
        // The Subrs offset counts from the start of the Private DICT, not of the program: a DICT
        // at 2000 with Subrs 150 has its INDEX at 2150.
        reader.Seek(ProgramOffset(reader, int64_t{offset} + subrs));
        localSubrs = CffIndex::Read(reader);
    } else {
        localSubrs.reset();
    }
}

CffFdSelect ReadFdSelect(CffStreamReader& reader, int32_t operand, int32_t nGlyphs) {
    const int64_t start = ProgramOffset(reader, operand);
    reader.Seek(start);
    const uint8_t format = reader.ReadByte();
    int64_t length = 0;
    if (format == 0) {
        length = 1 + int64_t{nGlyphs};
    } else if (format == 3) {
        // Format byte, two-byte range count, three bytes per range and a two-byte end marker: two
        // ranges take 11 bytes.
        length = 3 * int64_t{reader.ReadUInt16()} + 5;
    } else {
        throw InvalidOperationException("Unknown CFF FDSelect format.");
    }
    reader.Seek(start);
    return CffFdSelect{reader.ReadBytes(static_cast<uint64_t>(length))};
}

}  // namespace

// A length that runs past the end of the file is cut to the bytes left, while an offset past the
// end makes Seek throw.
std::shared_ptr<CffFont> CffFontReader::Read(BigEndianReader& reader, uint32_t offset, uint32_t length) {
    reader.Seek(offset);
    const int64_t available = std::min<int64_t>(length, reader.Remaining());
    const std::vector<uint8_t> program = reader.ReadBytes(available);
    return Read(program);
}

std::shared_ptr<CffFont> CffFontReader::Read(std::span<const uint8_t> program) {
    CffStreamReader reader(program);

    CffHeader header;
    reader.ReadByte();  // major
    reader.ReadByte();  // minor
    const uint8_t hdrSize = reader.ReadByte();
    reader.ReadByte();  // offSize
    // Goes back to take the header whole, by its own stated size, so bytes beyond the first four
    // are kept too.
    reader.Seek(0);
    header.bytes = reader.ReadBytes(hdrSize);
    reader.Seek(hdrSize);

    // These INDEXes carry no offsets to one another: each starts where the one before it ends, so
    // the order of the reads must not change.
    CffIndex nameIndex = CffIndex::Read(reader);
    CffIndex topDictIndex = CffIndex::Read(reader);
    if (nameIndex.count != 1 || topDictIndex.count != 1) {
        throw InvalidOperationException("CFF font program must hold exactly one font.");
    }
    CffDict topDict = CffDict::Parse(topDictIndex.GetItem(0));
    CffIndex stringIndex = CffIndex::Read(reader);
    CffIndex globalSubrIndex = CffIndex::Read(reader);

    const int32_t charStringsOffset = topDict.FirstInt(cff_op::kCharStrings);
    if (charStringsOffset == 0) throw InvalidOperationException(kMissingStructure);
    reader.Seek(ProgramOffset(reader, charStringsOffset));
    CffIndex charStrings = CffIndex::Read(reader);
    const int32_t nGlyphs = charStrings.count;

    std::shared_ptr<CffEncoding> encoding = ReadEncoding(reader, topDict.FirstInt(cff_op::kEncoding));

    std::optional<CffCharset> charset;
    const int32_t charsetOperand = topDict.FirstInt(cff_op::kCharset);
    // 0 to 2 are predefined charsets and leave the optional empty. A negative operand goes to
    // ReadCharset on purpose of the test, where ProgramOffset rejects it.
    if (charsetOperand < 0 || charsetOperand > 2) charset = ReadCharset(reader, charsetOperand, nGlyphs);

    // Moves the locals into the font, so it may run only once and after their last use; nGlyphs is
    // a separate copy and is not affected.
    auto fill = [&](CffFont& font) {
        font.header = std::move(header);
        font.nameIndex = std::move(nameIndex);
        font.stringIndex = std::move(stringIndex);
        font.globalSubrIndex = std::move(globalSubrIndex);
        font.charStrings = std::move(charStrings);
        font.charset = std::move(charset);
    };

    if (!topDict.Has(cff_op::kRos)) {
        auto font = std::make_shared<CffNameKeyedFont>();
        ReadPrivate(reader, topDict, kMissingStructure, font->privateDict, font->localSubrIndex);
        // Moved only now, because ReadPrivate above still looks up the Private operator in
        // topDict.
        font->topDict = std::move(topDict);
        font->encoding = std::move(encoding);
        fill(*font);
        return font;
    }

    auto font = std::make_shared<CffCidFont>();
    const int32_t fdSelectOffset = topDict.FirstInt(cff_op::kFdSelect);
    const int32_t fdArrayOffset = topDict.FirstInt(cff_op::kFdArray);
    if (fdSelectOffset == 0 || fdArrayOffset == 0) throw InvalidOperationException(kMissingCidStructure);
    font->fdSelect = ReadFdSelect(reader, fdSelectOffset, nGlyphs);
    reader.Seek(ProgramOffset(reader, fdArrayOffset));
    const CffIndex fdArray = CffIndex::Read(reader);
    const size_t fdCount = static_cast<size_t>(fdArray.count);
    // The three lists share one index: entry i of each belongs to font DICT i. An entry of
    // localSubrIndexes stays empty when that DICT has no local Subrs.
    font->fontDicts.resize(fdCount);
    font->privateDicts.resize(fdCount);
    font->localSubrIndexes.resize(fdCount);
    for (size_t i = 0; i < fdCount; ++i) {
        font->fontDicts[i] = CffDict::Parse(fdArray.GetItem(static_cast<int32_t>(i)));
        ReadPrivate(reader, font->fontDicts[i], kMissingCidStructure, font->privateDicts[i], font->localSubrIndexes[i]);
    }
    font->topDict = std::move(topDict);
    fill(*font);
    return font;
}

}  // namespace zelkar::fonts
