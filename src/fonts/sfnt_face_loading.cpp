// Loading a font face from an sfnt font: the collection member, its tables,
// the glyph mappers and the face built from them.
#include "fonts/sfnt_font_reader.hpp"

#include <cmath>

#include "fonts/cff_font.hpp"
#include "fonts/gpos_table.hpp"
#include "fonts/gsub_table.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"
#include "util/stream.hpp"

namespace zelkar::fonts {

// Records the descriptor after the load, which a face loaded directly from a stream does not get
// here. A descriptor without a path is rejected before a file is opened.
std::shared_ptr<FontFace> SfntFontReader::LoadFace(const FontFaceDescriptor& descriptor,
                                                   const std::u16string& fullName) {
    if (!descriptor.file.path) ThrowArgumentNull("descriptor.file.path");
    StreamCloser closer{FileStream::OpenRead(*descriptor.file.path)};
    auto face = LoadFaceFromStream(closer.stream, fullName);
    face->file = descriptor;
    return face;
}

// The steps pass their results through members: SelectMember leaves directory_ on the chosen font,
// ReadTables fills the table members from it, and BuildFace consumes them. BuildFace moves several
// of them out, so it needs a fresh ReadTables before each run.
std::shared_ptr<FontFace> SfntFontReader::LoadFaceFromStream(std::shared_ptr<Stream> stream,
                                                             const std::u16string& fullName) {
    if (!stream) ThrowArgumentNull("stream");
    directory_ = std::make_unique<SfntTableDirectory>(std::move(stream));
    SelectMember(fullName);
    ReadTables();
    return BuildFace();
}

// The name matters only for a collection; a single font starts at offset 0 and is taken whatever
// it is called.
void SfntFontReader::SelectMember(const std::u16string& fullName) {
    isCollection_ = false;
    memberIndex_ = 0;
    uint32_t offset = 0;
    auto& reader = directory_->Reader();
    CollectionHeader header;
    if (header.Read(reader)) {
        isCollection_ = true;
        memberIndex_ = FindMemberByFullName(header, fullName);
        offset = header.offsets[static_cast<size_t>(memberIndex_)];
    }
    // The search through a collection leaves the reader inside some member's name table, so the
    // reader goes back to the start of the chosen font before its directory is read.
    reader.Seek(offset);
    if (!directory_->Read()) {
        throw InvalidOperationException(isCollection_ ? "The collection member has no valid table directory."
                                                      : "The file is not a TrueType or OpenType font.");
    }
}

// Tries the members in file order and returns the first that has a full name equal to the request,
// ignoring case. Each probe reads that member's directory into directory_, so the caller has to
// select the result again.
int32_t SfntFontReader::FindMemberByFullName(const CollectionHeader& header, const std::u16string& fullName) {
    auto& reader = directory_->Reader();
    for (uint32_t i = 0; i < header.numFonts; ++i) {
        header.SeekToFont(reader, i);
        directory_->ReadOrThrow();
        directory_->SeekToTable("name");
        const NameTable names = ParseNameTable(reader);
        for (const auto& name : names.GetAllNames(NameTable::kFullName))
            if (EqualsIgnoreCase(name, fullName)) return static_cast<int32_t>(i);
    }
    throw InvalidOperationException("The font collection has no face with the requested full name.");
}

void SfntFontReader::ReadTables() {
    auto& dir = *directory_;
    auto& r = dir.Reader();
    dir.SeekToTable("head");
    head_ = HeadTable::Read(r);
    dir.SeekToTable("name");
    name_ = ParseNameTable(r);
    dir.SeekToTable("OS/2");
    os2_ = Os2Table::Read(r);
    dir.SeekToTable("hhea");
    hhea_ = HheaTable::Read(r);
    if (dir.HasTable("vhea")) {
        dir.SeekToTable("vhea");
        vhea_ = VheaTable::Read(r);
    }
    dir.SeekToTable("maxp");
    maxp_ = MaxpTable::Read(r);
    dir.SeekToTable("hmtx");
    // The row counts come from hhea and maxp, so both must be read before this table.
    hmtx_ = HmtxTable::Read(r, hhea_->numberOfHMetrics, maxp_->numGlyphs);
    // vmtx depends on the metric count in vhea and is skipped when vhea is absent.
    if (vhea_ && dir.HasTable("vmtx")) {
        dir.SeekToTable("vmtx");
        vmtx_ = VmtxTable::Read(r, vhea_->numOfLongVerMetrics, maxp_->numGlyphs);
    }
    dir.SeekToTable("cmap");
    cmap_ = CmapTable::Read(r);
    dir.SeekToTable("post");
    post_ = PostTable::Read(r, GetTableRecord("post").length);
    if (dir.HasTable("kern")) {
        dir.SeekToTable("kern");
        kern_ = KernTable::Read(r, GetTableRecord("kern").length).pairs;
    }
    // Layout tables keep what was read before any damage.
    if (const auto* rec = dir.Find("GSUB")) {
        // Assigned before Load, so that lists parsed before an exception stay reachable through
        // gsub_. The exception stops here and the face still loads.
        gsub_ = std::make_shared<GsubTable>();
        try {
            gsub_->Load(r, rec->offset, rec->length);
        } catch (const std::exception&) {
        }
    }
    if (const auto* rec = dir.Find("GPOS")) {
        gpos_ = std::make_shared<GposTable>();
        try {
            gpos_->Load(r, rec->offset, rec->length);
        } catch (const std::exception&) {
        }
    }
    if (dir.HasTable("hdmx")) {
        try {
            dir.SeekToTable("hdmx");
            hdmx_ = HdmxTable::Read(r, maxp_->numGlyphs);
        } catch (const std::exception&) {
            // Unlike the layout tables, hdmx is dropped as a whole when reading it fails.
            hdmx_.reset();
        }
    }
}

// Needs characterMap and symbol to be set on the face already, which limits where BuildFace can
// call it.
void SfntFontReader::CreateAlternateMappers(FontFace& face) const {
    auto& map = *face.characterMap;
    map.AddMapper(&Windows1252Mapper::Instance());
    map.AddMapper(&Windows1255Mapper::Instance());
    if (face.symbol) map.AddMapper(&SymbolTwinMapper::Instance());
    map.AddMapper(&SpaceVariantMapper::Instance());
    const int32_t platform = CurrentPlatformCode();
    if (platform >= 1 && platform <= 4) map.AddMapper(&PlatformGlyphMapper::Instance());
}

std::shared_ptr<FontFace> SfntFontReader::BuildFace() {
    auto face = std::make_shared<FontFace>();
    FontFace& f = *face;
    const HeadTable& head = *head_;
    const Os2Table& os2 = *os2_;
    const HheaTable& hhea = *hhea_;

    f.collectionMember = isCollection_;
    f.collectionIndex = memberIndex_;

    if (const auto* rec = directory_->Find("CFF ")) {
        f.cffOutlines = true;
        const auto cff = CffFontReader::Read(directory_->Reader(), rec->offset, rec->length);
        // A null result is not an error: the face keeps cffOutlines and counts as not CID-keyed.
        if (cff && cff->IsCidKeyed()) {
            f.cidKeyed = true;
            // Glyph indices map to CIDs through the charset, so a CID-keyed font without one fails
            // the whole load.
            if (!cff->charset) throw InvalidOperationException("The CID-keyed CFF font has no charset.");
            f.glyphToCid = cff->charset->glyphToId;
        }
    }

    f.unitsPerEm = head.unitsPerEm;
    f.xMin = head.xMin;
    f.yMin = head.yMin;
    f.xMax = head.xMax;
    f.yMax = head.yMax;
    f.shortOffsets = head.indexToLocFormat == 0;

    f.FillNames(*name_);

    f.typoLineMetrics.ascent = os2.sTypoAscender;
    // The stored descender is normally negative, so the sign is flipped to give a distance below
    // the baseline. With ascender 800, descender -200 and gap 90, descent is 200 and line spacing
    // 800 + 200 + 90 = 1090.
    f.typoLineMetrics.descent = -int32_t{os2.sTypoDescender};
    f.typoLineMetrics.lineSpacing = int32_t{os2.sTypoAscender} - os2.sTypoDescender + os2.sTypoLineGap;

    const int32_t winSum = int32_t{os2.usWinAscent} + os2.usWinDescent;
    // What the hhea line height has beyond the Windows one. With 900 + 250 = 1150 for Windows and
    // 900 + 250 + 33 = 1183 for hhea, extra is 33 and spacing becomes 1183; a negative extra is
    // ignored, and CFF faces keep 1150.
    const int32_t extra = (int32_t{hhea.ascender} - hhea.descender + hhea.lineGap) - winSum;
    f.horizontalLineMetrics.ascent = os2.usWinAscent;
    f.horizontalLineMetrics.descent = os2.usWinDescent;
    f.horizontalLineMetrics.lineSpacing = !f.cffOutlines && extra > 0 ? winSum + extra : winSum;

    f.typoMetricsUsed = (os2.fsSelection & 0x0080) != 0;
    // CFF faces use the horizontal metrics even when the font asks for the typographic ones;
    // typoMetricsUsed still records the request.
    f.lineMetrics = f.typoMetricsUsed && !f.cffOutlines ? f.typoLineMetrics : f.horizontalLineMetrics;

    // The same mask decides f.cjk below, so the two tests must change together. With ascent 900,
    // descent 250 and 1000 units per em, the leading is 150.
    if ((os2.unicodeRange.r2 & 0x2DF00000u) != 0)
        f.cjkExternalLeading = f.lineMetrics.ascent + f.lineMetrics.descent - f.unitsPerEm;

    // The caret slope becomes degrees, negative for a lean to the right: rise 1000 and run 213
    // give about -12.
    f.italicAngle = static_cast<float>(std::atan2(static_cast<double>(hhea.caretSlopeRun),
                                                  static_cast<double>(hhea.caretSlopeRise)) *
                                       (-180.0 / 3.141592653589793));
    if (f.italicAngle == 0.0f) f.italicAngle = 0.0f;  // no negative zero for upright faces

    f.strikeoutSize = os2.yStrikeoutSize;
    f.strikeoutPosition = os2.yStrikeoutPosition;
    f.superscriptYSize = os2.ySuperscriptYSize;
    f.superscriptYOffset = os2.ySuperscriptYOffset;
    f.subscriptYSize = os2.ySubscriptYSize;
    f.subscriptYOffset = os2.ySubscriptYOffset;
    f.styleBits = ReadStyleBits(os2, head, *name_);
    f.capHeight = os2.sCapHeight;
    f.averageCharWidth = os2.xAvgCharWidth;

    f.symbol = os2.codePageRange.IsSymbol() || cmap_->IsSymbolSubtable();
    f.cjk = (os2.unicodeRange.r2 & 0x2DF00000u) != 0;
    f.unicodeRanges = os2.unicodeRange;
    f.panose = os2.panose;
    f.codePageRange = os2.codePageRange;

    // Has to come before cmap_ is moved into the face at the end. A font without vertical metrics
    // passes a null pointer.
    f.characterMap = CharacterMap::Build(*cmap_, *hmtx_, vmtx_ ? &*vmtx_ : nullptr, maxp_->numGlyphs);
    CreateAlternateMappers(f);

    f.arabicCharset = os2.IsMiddleEastCharset(178);
    f.charset179 = os2.IsMiddleEastCharset(179);
    f.middleEastCharset = f.arabicCharset || f.charset179 || os2.IsMiddleEastCharset(177);

    // True only when bit 0x0004 is set without 0x0008: an fsType of 0x0004 qualifies, 0x000C does
    // not.
    f.printPreviewEmbeddingOnly = (os2.fsType & 0x0004) != 0 && (os2.fsType & 0x0008) == 0;
    f.kerningPairs = std::move(kern_);
    f.regularWeight = os2.usWeightClass <= 600;

    if (f.cjk) {
        // U+3002, the ideographic full stop, serves as the sample: an advance of 500 in a
        // 1000-unit em counts as proportional, a full 1000 does not. A face without that glyph
        // keeps the flag false.
        const auto* stop = f.characterMap->FindGlyph(0x3002);
        f.proportionalCjkPunctuation = stop != nullptr && stop->advanceWidth < f.unitsPerEm;
    }

    f.fixedPitchFamily = FontCharsetTables::IsFixedPitchFamily(f.familyName);
    // post_ is moved from here on, so the underline values below are taken from f.post.
    f.post = std::move(*post_);
    f.underlinePosition = f.post.underlinePosition;
    f.underlineThickness = f.post.underlineThickness;
    // Null when the font has no such table, and possibly only partly filled when reading it
    // failed.
    f.gsub = gsub_;
    f.gpos = gpos_;
    f.hdmx = std::move(hdmx_);
    f.os2 = os2;
    f.cmap = std::move(*cmap_);
    return face;
}

}  // namespace zelkar::fonts
