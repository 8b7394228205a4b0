// The sfnt font reader's name table, style bits and table records, and the
// listing of the faces in a font file.
#include "fonts/sfnt_font_reader.hpp"

#include <cmath>

#include "fonts/cff_font.hpp"
#include "fonts/gpos_table.hpp"
#include "fonts/gsub_table.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"
#include "util/stream.hpp"

namespace zelkar::fonts {

namespace {


// Pairs the bytes into UTF-16 units, high byte first: 00 41 gives U+0041. An odd last byte is
// dropped, so five bytes give two units. Surrogates pass through unchecked.
std::u16string DecodeUtf16BE(std::span<const uint8_t> bytes) {
    std::u16string out;
    out.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) out.push_back(static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1]));
    return out;
}

enum class NameDecoder { None, Utf16BE, Windows1252 };

// Chooses how a record's string is decoded. None makes ParseNameTable pass over the record without
// reading its string, so names in other encodings never reach the table.
NameDecoder GetNameDecoder(uint16_t platform, uint16_t encoding) {
    if (platform == 0) return NameDecoder::Utf16BE;
    if (platform == 3 && (encoding == 0 || encoding == 1 || encoding == 10)) return NameDecoder::Utf16BE;
    if (platform == 1 && (encoding <= 3 || encoding == 25)) return NameDecoder::Windows1252;
    return NameDecoder::None;
}

// Invariant case-insensitive containment.
bool ContainsIgnoreCase(std::u16string_view text, std::u16string_view word) {
    return FoldCase(text).find(FoldCase(word)) != std::u16string::npos;
}

}  // namespace

// ---------------------------------------------------------------- name table

NameTable SfntFontReader::ParseNameTable(BigEndianReader& r) {
    // The reader must stand on the table's first byte, because the string storage is located
    // relative to it.
    const int64_t start = r.Position();
    const uint16_t format = r.ReadUInt16();
    if (format != 0) throw InvalidOperationException("Unsupported name table format.");
    const uint16_t count = r.ReadUInt16();
    const uint16_t stringOffset = r.ReadUInt16();
    // Each record takes 12 bytes, so a count that cannot fit is refused before the loop starts.
    if (int64_t{count} * 12 > r.Remaining()) throw EndOfDataException("The name table runs past the end of the font data.");
    NameTable table;
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t platform = r.ReadUInt16();
        const uint16_t encoding = r.ReadUInt16();
        const uint16_t language = r.ReadUInt16();
        const uint16_t nameId = r.ReadUInt16();
        const uint16_t length = r.ReadUInt16();
        const uint16_t offset = r.ReadUInt16();
        const NameDecoder decoder = GetNameDecoder(platform, encoding);
        // All six fields have been read by now, so the reader already stands on the next record
        // when this one is skipped.
        if (decoder == NameDecoder::None) continue;
        const int64_t back = r.Position();
        // The string lies outside the record array, so the reader jumps there and then returns.
        // With the table at 1000, stringOffset 30 and offset 8, the string starts at 1038.
        r.Seek(start + stringOffset + offset);
        const auto bytes = r.ReadBytes(length);
        r.Seek(back);
        std::u16string value = decoder == NameDecoder::Utf16BE ? DecodeUtf16BE(bytes) : DecodeWindows1252(bytes);
        // The version string is kept without regard to platform or language. The last decodable
        // record wins, even when it is empty.
        if (nameId == NameTable::kVersion) {
            table.versionString = std::move(value);
            continue;
        }
        if (nameId != NameTable::kFamily && nameId != NameTable::kSubfamily && nameId != NameTable::kFullName &&
            nameId != NameTable::kPostScriptName)
            continue;
        if (value.empty()) continue;
        // Only platforms 0, 1 and 3 get past GetNameDecoder, so the last branch stands for
        // platform 0.
        NamePlatformSet* set = platform == 3 ? &table.windows : platform == 1 ? &table.macintosh : &table.unicode;
        set->Set(nameId, language, std::move(value));
    }
    return table;
}

// The bits come from OS/2 unless its fsSelection is zero, and then from head. The subfamily name
// can add bits but never clears one: "Bold Italic" sets both even if the tables set neither.
int32_t SfntFontReader::ReadStyleBits(const Os2Table& os2, const HeadTable& head, const NameTable& names) {
    int32_t bits = os2.fsSelection != 0 ? os2.GetStyleBits() : head.GetStyleBits();
    const std::u16string subfamily = names.GetRequiredName(NameTable::kSubfamily);
    if (ContainsIgnoreCase(subfamily, u"bold")) bits |= kStyleBold;
    if (ContainsIgnoreCase(subfamily, u"italic")) bits |= kStyleItalic;
    return bits;
}

// A directory that was never opened and a tag that is absent fail in the same way. Opening another
// file replaces directory_, so do not hold the reference across that.
const SfntTableRecord& SfntFontReader::GetTableRecord(const std::string& tag) const {
    const auto* rec = directory_ ? directory_->Find(tag) : nullptr;
    if (rec == nullptr) throw InvalidOperationException("The font has no '" + tag + "' table.");
    return *rec;
}

// ---------------------------------------------------------------- listing

FontFaceDescriptor SfntFontReader::CreateDescriptor(const FontFileEntry& entry, bool collectionMember,
                                                    int32_t priority) {
    auto& dir = *directory_;
    auto& r = dir.Reader();
    dir.SeekToTable("head");
    const HeadTable head = HeadTable::Read(r);
    dir.SeekToTable("name");
    const NameTable names = ParseNameTable(r);
    dir.SeekToTable("OS/2");
    const Os2Table os2 = Os2Table::Read(r);

    FontFaceDescriptor d;
    d.file = entry;
    d.fullName = names.GetName(NameTable::kFullName);
    d.familyName = names.GetName(NameTable::kFamily);
    for (auto& n : names.GetAllNames(NameTable::kFullName)) d.fullNames.insert(std::move(n));
    for (auto& n : names.GetAllNames(NameTable::kFamily)) d.familyNames.insert(std::move(n));
    d.styleBits = ReadStyleBits(os2, head, names);
    d.collectionMember = collectionMember;
    d.priority = priority;
    // Only the table's presence is recorded; its content is not parsed during listing.
    d.hasOptionalTable = dir.HasTable(kDescriptorTableTag);
    d.version = names.versionString;
    d.panose = os2.panose;
    d.unicodeRanges = os2.unicodeRange;
    d.codePageRange = os2.codePageRange;
    return d;
}

void SfntFontReader::EnumerateFaces(std::vector<FontFaceDescriptor>& result, const FontFileEntry& entry,
                                    int32_t priority) {
    if (!entry.Exists()) return;
    try {
        StreamCloser closer{FileStream::OpenRead(*entry.path)};
        directory_ = std::make_unique<SfntTableDirectory>(closer.stream);
        auto& reader = directory_->Reader();
        CollectionHeader header;
        // The collection header is tried first. A failed attempt has moved the reader, hence the
        // seek back to 0 before the file is read as a single font.
        if (header.Read(reader)) {
            for (uint32_t i = 0; i < header.numFonts; ++i) {
                header.SeekToFont(reader, i);
                // Each member has its own directory, which must be read before CreateDescriptor
                // looks up tables. An invalid one throws and ends the listing, keeping the members
                // already added.
                directory_->ReadOrThrow();
                result.push_back(CreateDescriptor(entry, true, priority));
            }
        } else {
            reader.Seek(0);
            // An sfnt header takes 12 bytes. A shorter file, or one whose header is invalid, adds
            // no face and raises no error.
            if (reader.Remaining() >= 12 && directory_->Read()) result.push_back(CreateDescriptor(entry, false, priority));
        }
    } catch (const std::exception&) {
        // A damaged file contributes the faces listed before the damage.
    }
}

}  // namespace zelkar::fonts
