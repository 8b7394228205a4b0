/*
 * Collects the glyphs and characters a document uses from one face and writes a font holding them.
 * Two maps carry the state: glyph id to output number, and code point to output number. Text is
 * registered through UseCharacter or UseGlyph, and WriteFont comes last, since the subsetters
 * write what the maps hold at that moment. FontFace::CreateSubsetBuilder chooses the kind of
 * builder and prepares its first entries.
 */
#include "fonts/font_subset_builder.hpp"

#include <algorithm>
#include <vector>

#include "fonts/sfnt_font_reader.hpp"
#include "fonts/sfnt_writer.hpp"
#include "graphics/binary_helpers.hpp"
#include "util/errors.hpp"
#include "util/stream.hpp"

namespace zelkar::fonts {


// Both checks run here so that the other methods can use the face and its character map without
// testing them.
FontSubsetBuilder::FontSubsetBuilder(std::shared_ptr<const FontFace> face) : face_(std::move(face)) {
    if (!face_) ThrowArgumentNull("face");
    if (!face_->characterMap) throw InvalidOperationException("The face has no character map.");
}

// Asking again for a glyph returns the number it was first given.
int32_t FontSubsetBuilder::UseGlyph(int32_t glyph) {
    const int32_t at = glyphMap_.IndexOfKey(glyph);
    if (at >= 0) return glyphMap_.GetValueAt(at);
    // A glyph the face lacks is not recorded. The caller gets the number already given to glyph 0,
    // or 0 if that glyph is not in use.
    if (face_->characterMap->GlyphById(glyph) == nullptr) {
        const int32_t zero = glyphMap_.IndexOfKey(0);
        return zero >= 0 ? glyphMap_.GetValueAt(zero) : 0;
    }
    const int32_t output = NewOutputId(glyph);
    glyphMap_.Add(glyph, output);
    return output;
}

int32_t FontSubsetBuilder::UseCharacter(int32_t codePoint) {
    const int32_t at = characterMap_.IndexOfKey(codePoint);
    if (at >= 0) return characterMap_.GetValueAt(at);
    const CharacterMap& map = *face_->characterMap;
    const GlyphEntry* entry = map.FindGlyph(codePoint);
    // A code point the face does not map is shown with the default glyph and is recorded under its
    // own code, so the next request ends at the lookup above.
    if (entry == nullptr) entry = &map.GetDefaultGlyph();
    const int32_t output = UseGlyph(entry->glyphId);
    MapCharacter(codePoint, output);
    return output;
}

void FontSubsetBuilder::AddDefaultGlyph() {
    const GlyphEntry& d = face_->characterMap->GetDefaultGlyph();
    const int32_t output = UseGlyph(d.glyphId);
    MapCharacter(d.GetFirstCharacter(), output);
}

// The first mapping of a code point wins; later ones are ignored.
void FontSubsetBuilder::MapCharacter(int32_t codePoint, int32_t output) {
    if (characterMap_.IndexOfKey(codePoint) < 0) characterMap_.Add(codePoint, output);
}

// ---------------------------------------------------------------- whole font

void WholeFontEmbedder::UseAllGlyphs() {
    const CharacterMap& map = *face_->characterMap;
    // Each glyph keeps its own id as output number. Entries already present are left alone, so
    // this should run before any other registration, as CreateSubsetBuilder does.
    for (int32_t g = 0; g < map.GlyphCount(); ++g) {
        if (glyphMap_.IndexOfKey(g) < 0) glyphMap_.Add(g, g);
    }
    std::vector<std::pair<int32_t, int32_t>> codes;
    codes.reserve(map.MappedCodeCount());
    for (const auto& [code, entry] : map.CodeMap()) codes.emplace_back(code, entry->glyphId);
    // Sorting makes the codes go in by ascending value, independent of the order in which the code
    // map yields them.
    std::stable_sort(codes.begin(), codes.end());
    for (const auto& [code, glyph] : codes) MapCharacter(code, glyph);
}

void WholeFontEmbedder::WriteFont(Stream& stream) {
    // A face inside a collection has to be extracted as a font of its own, as copying the file
    // would write the whole collection. Neither branch looks at the two maps.
    if (face_->collectionMember) {
        SfntFontReader reader;
        reader.ExtractFace(face_.get(), &stream);
        return;
    }
    const auto path = face_->GetFilePath();
    if (!path) throw InvalidOperationException("The face has no font file.");
    StreamCloser closer{FileStream::OpenRead(*path)};
    graphics::StreamHelpers::CopyTo(closer.stream.get(), &stream);
}

// ---------------------------------------------------------------- CFF

void CffFontSubsetter::WriteFont(Stream& stream) {
    SfntOutputOptions options;
    WriteSubset(stream, options);
}

void CffFontSubsetter::WriteSubset(Stream& stream, SfntOutputOptions& options) {
    // Gathers the output numbers, not the face's glyph ids, sorted and without repeats, each
    // mapped to itself: 7, 3, 7 becomes 3 and 7.
    IntSortedList<int32_t> used;
    std::vector<int32_t> ids;
    ids.reserve(static_cast<size_t>(glyphMap_.Count()));
    for (int32_t i = 0; i < glyphMap_.Count(); ++i) ids.push_back(glyphMap_.GetValueAt(i));
    std::stable_sort(ids.begin(), ids.end());
    for (const int32_t id : ids)
        if (used.IndexOfKey(id) < 0) used.Add(id, id);
    SfntFontReader reader;
    reader.WriteCffSubset(face_.get(), &used, &stream, bareCff_, options);
}

// ---------------------------------------------------------------- TrueType

void TrueTypeFontSubsetter::WriteFont(Stream& stream) {
    SfntOutputOptions options;
    SfntFontReader reader;
    // Unlike the CFF writer, this one receives the character map as well as the glyph map.
    reader.WriteTrueTypeSubset(face_.get(), &characterMap_, &glyphMap_, &stream, options, rewriteOs2_);
}

std::map<int32_t, GlyphContour> TrueTypeFontSubsetter::GetGlyphOutlines() {
    SfntFontReader reader;
    return reader.ReadSubsetOutlines(face_.get(), &glyphMap_);
}

// ---------------------------------------------------------------- FontFace

std::shared_ptr<FontSubsetBuilder> FontFace::CreateSubsetBuilder(bool wholeFont, bool cffOption,
                                                                 bool trueTypeOption) const {
    // A face not owned by a shared pointer is referred to without ownership.
    std::shared_ptr<const FontFace> self = weak_from_this().lock();
    // The pointer has an empty owner but is not null, so it passes the constructor's check. The
    // builder must then not outlive this face.
    if (!self) self = std::shared_ptr<const FontFace>(std::shared_ptr<const FontFace>(), this);
    // A request for the whole font takes precedence over the outline format, and both options are
    // then ignored.
    if (wholeFont) {
        auto builder = std::make_shared<WholeFontEmbedder>(self);
        builder->UseAllGlyphs();
        return builder;
    }
    if (cffOutlines) {
        auto builder = std::make_shared<CffFontSubsetter>(self, cffOption);
        // Registered before any text, so the default glyph is present even if nothing else is
        // used.
        builder->AddDefaultGlyph();
        return builder;
    }
    auto builder = std::make_shared<TrueTypeFontSubsetter>(self, trueTypeOption);
    builder->AddDefaultGlyph();
    return builder;
}

}  // namespace zelkar::fonts
