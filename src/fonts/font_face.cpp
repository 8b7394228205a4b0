/*
 * Measures text, builds identifying keys and picks faces by style. Measuring decodes UTF-16 into
 * code points, sums advances and pair kerning in font units, and scales the total to the requested
 * size; glyphs come from the character map, which must be set beforehand. Keys are made from the
 * names and style bits on first request and then kept, so FillNames has to run before a key is
 * asked for. A family entry holds one face per style and relaxes the requested style when there is
 * no exact match.
 */
#include "fonts/font_face.hpp"

#include <unicode/uchar.h>

#include <filesystem>

#include "fonts/gpos_table.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::fonts {

namespace {

constexpr char16_t kKeySeparator = u'|';

// Code points of a UTF-16 text; a surrogate pair is one code point, a lone
// surrogate its own.
std::vector<int32_t> CodePoints(std::u16string_view text) {
    std::vector<int32_t> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        int32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The extra ++i skips the low half, which would otherwise be counted as a
            // character of its own.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        out.push_back(c);
    }
    return out;
}

// Reverses CodePoints: 0x1F600 less 0x10000 is 0xF600, which splits into D83D and DE00. A lone
// surrogate takes the else branch and is written back unchanged.
void AppendCodePoint(std::u16string& out, int32_t c) {
    if (c >= 0x10000 && c <= 0x10FFFF) {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(c));
    }
}

// Goes by Unicode general category, so symbols such as + and $ do not count as punctuation.
bool IsPunctuation(int32_t c) {
    switch (u_charType(c)) {
        case U_CONNECTOR_PUNCTUATION:
        case U_DASH_PUNCTUATION:
        case U_START_PUNCTUATION:
        case U_END_PUNCTUATION:
        case U_INITIAL_PUNCTUATION:
        case U_FINAL_PUNCTUATION:
        case U_OTHER_PUNCTUATION:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool FontFileEntry::Exists() const {
    if (!path) return false;
    std::error_code ec;
    // The error_code form makes a failed file query answer false instead of throwing.
    return std::filesystem::is_regular_file(std::filesystem::u8path(*path), ec);
}

// Names that differ only in case are equivalent under this order, so a set keeps just the first
// one inserted.
bool IgnoreCaseLess::operator()(const std::u16string& a, const std::u16string& b) const {
    return FoldCase(a) < FoldCase(b);
}

// ---------------------------------------------------------------- measuring

const GlyphEntry& FontFace::GlyphOrDefault(int32_t codePoint) const {
    if (const auto* g = characterMap->FindGlyph(codePoint)) return *g;
    return characterMap->GetDefaultGlyph();
}

// The last character kerns against followingCodePoint, so a text measured in pieces can keep the
// kerning across a break; zero or less means nothing follows. kerningApplied reports whether some
// pair had a nonzero value.
float FontFace::MeasureText(std::u16string_view text, bool kerning, int32_t followingCodePoint, bool useGpos,
                            bool& kerningApplied, float size) const {
    kerningApplied = false;
    int32_t sum = 0;
    const auto codes = CodePoints(text);
    for (size_t i = 0; i < codes.size(); ++i) {
        const int32_t next = i + 1 < codes.size() ? codes[i + 1] : followingCodePoint;
        bool applied = false;
        sum = WrappingAdd(sum, GetAdvance(codes[i]));
        sum = WrappingAdd(sum, GetKerning(codes[i], next, kerning, useGpos, applied));
        kerningApplied |= applied;
    }
    // With 1000 units per em at size 10 there are 100 font units per unit of size, so a sum of
    // 2500 measures 25.
    const float unitsPerSize = static_cast<float>(unitsPerEm) / size;
    return static_cast<float>(sum) / unitsPerSize;
}

int32_t FontFace::GetAdvance(int32_t codePoint) const {
    const GlyphEntry& glyph = GlyphOrDefault(codePoint);
    // Such a glyph gets 60 percent of the em instead of its stored width: 1228 for an em of 2048,
    // the fraction being cut off.
    if (glyph.GetFirstCharacter() == 0xFFFF && glyph.advanceWidth == 600)
        return static_cast<int32_t>(static_cast<float>(unitsPerEm) * 0.6f);
    return glyph.advanceWidth;
}

int32_t FontFace::GetKerning(int32_t codePoint, int32_t next, bool kerning, bool useGpos, bool& applied) const {
    applied = false;
    if (!kerning || next <= 0) return 0;
    if (codePoint == 0x20 || next == 0x20) return 0;
    // Punctuation is left unkerned only without GPOS; pairs with a space are skipped in both
    // modes.
    if (!useGpos && (IsPunctuation(codePoint) || IsPunctuation(next))) return 0;
    const int32_t value = GetPairKerning(codePoint, next, useGpos);
    applied = value != 0;
    return value;
}

// Works on glyph ids, so codes that share a glyph kern alike and unmapped codes kern as the
// default glyph. A nonzero kern table value wins; GPOS is asked only when that value is zero.
int32_t FontFace::GetPairKerning(int32_t codePoint, int32_t next, bool useGpos) const {
    const int32_t a = GlyphOrDefault(codePoint).glyphId;
    const int32_t b = GlyphOrDefault(next).glyphId;
    const int32_t v = GetKernTableValue(a, b);
    if (v != 0 || !useGpos) return v;
    return gpos ? gpos->GetPairKerning(a, b) : 0;
}

int32_t FontFace::GetKernTableValue(int32_t leftGlyph, int32_t rightGlyph) const {
    if (kerningPairs.empty()) return 0;
    const auto it = kerningPairs.find(KerningPairKey{leftGlyph, rightGlyph});
    return it == kerningPairs.end() ? 0 : it->second;
}

bool FontFace::HasGlyph(int32_t codePoint) const {
    // Codes up to 256 count as present without a lookup, so true does not prove a mapping;
    // measuring may still use the default glyph.
    return codePoint <= 256 || characterMap->FindGlyph(codePoint) != nullptr;
}

// ---------------------------------------------------------------- keys and names

std::u16string FontFace::JoinKeyParts(const std::vector<std::optional<std::u16string>>& parts) {
    std::u16string out;
    // A flag is used rather than testing out for emptiness, because a present but empty part still
    // takes its separator: an empty part and "A" give "|A", a missing part and "A" give "A".
    bool first = true;
    for (const auto& part : parts) {
        if (!part) continue;
        if (!first) out.push_back(kKeySeparator);
        first = false;
        out += *part;
    }
    return out;
}

// Later changes to the names or styleBits do not reach a key already made. A bold face of family
// Foo gives "Foo Bold|Foo|1". The result is a copy, so callers hold no reference into the guarded
// field.
std::u16string FontFace::CachedKey(std::optional<std::u16string>& cache) const {
    std::lock_guard lock(keyLock_);
    if (!cache || cache->empty()) {
        const auto style = std::to_string(styleBits);
        cache = JoinKeyParts({fullName, familyName, std::u16string(style.begin(), style.end())});
    }
    return *cache;
}

std::u16string FontFace::GetTypefaceKey() const { return CachedKey(typefaceKey_); }
std::u16string FontFace::GetOutlineKey() const { return CachedKey(outlineKey_); }

std::u16string FontFace::NormalizeToCmapChars(std::u16string_view text) const {
    std::u16string out;
    out.reserve(text.size());
    for (int32_t c : CodePoints(text)) {
        const auto* glyph = characterMap->FindGlyph(c);
        // FindGlyph may have answered through an alternate code; the character then becomes the
        // one the font really maps. A glyph with several codes leaves no single choice, so the
        // character stays.
        AppendCodePoint(out, glyph != nullptr && glyph->codePoints.size() == 1 ? glyph->codePoints.front() : c);
    }
    return out;
}

std::optional<std::string> FontFace::GetFilePath() const {
    if (!file) return std::nullopt;
    return file->file.path;
}

void FontFace::FillNames(const NameTable& names) {
    familyNames.clear();
    for (auto& n : names.GetAllNames(NameTable::kFamily)) familyNames.insert(std::move(n));
    familyName = names.GetRequiredName(NameTable::kFamily);
    subfamilyName = names.GetRequiredName(NameTable::kSubfamily);
    fullName = names.GetRequiredName(NameTable::kFullName);
    postScriptName = names.GetName(NameTable::kPostScriptName);
}

// ---------------------------------------------------------------- families

FontFamilyEntry::FontFamilyEntry(std::u16string familyKey, const std::vector<std::shared_ptr<FontFace>>& faces)
    : familyKey_(std::move(familyKey)) {
    for (const auto& face : faces) {
        if (!face) continue;
        bool replaced = false;
        for (auto& entry : faces_) {
            if (entry.first == face->styleBits) {
                // A later face of the same style takes over the earlier position, which matters
                // because FindFace falls back to the first entry.
                entry.second = face;
                replaced = true;
                break;
            }
        }
        if (!replaced) faces_.emplace_back(face->styleBits, face);
    }
}

std::shared_ptr<FontFace> FontFamilyEntry::FindFace(int32_t styleBits, bool exactOnly) const {
    auto find = [this](int32_t s) -> std::shared_ptr<FontFace> {
        for (const auto& entry : faces_)
            if (entry.first == s) return entry.second;
        return nullptr;
    };
    if (auto face = find(styleBits)) return face;
    if (exactOnly) return nullptr;
    // Each try clears one bit of the original request, not of the previous try. A request for 7
    // looks up 3, 7, 5, 6 and 0 in turn, and after that the first face of any style is taken.
    for (int32_t s : {styleBits & ~kStyleUnderline, styleBits & ~kStyleStrikeout, styleBits & ~kStyleItalic,
                      styleBits & ~kStyleBold, 0})
        if (auto face = find(s)) return face;
    return faces_.empty() ? nullptr : faces_.front().second;
}

}  // namespace zelkar::fonts
