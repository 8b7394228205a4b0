/*
 * Finds a raster typeface for a font in two steps. TypefaceRequest splits the face's full name
 * into a family and style values, and GetTypeface asks the raster layer for them, turning to the
 * face's own file if the family that comes back is a different one. Results are kept under the
 * face's key, and CreateSkiaFont adds size and synthetic bold on top.
 */
#include "graphics/typeface_binding.hpp"

#include "util/text.hpp"

namespace zelkar::graphics {

namespace {

struct StyleWord {
    const char16_t* word;
    int32_t weight;  // 0: unchanged
    int32_t width;   // 0: unchanged
    int32_t slant;   // -1: unchanged
};

constexpr StyleWord kStyleWords[] = {
    {u"bold", 700, 0, -1},  {u"cond", 0, 3, -1},    {u"demi", 600, 0, -1},   {u"black", 900, 0, -1},
    {u"heavy", 900, 0, -1}, {u"light", 300, 0, -1}, {u"italic", 0, 0, 1},    {u"medium", 500, 0, -1},
    {u"narrow", 0, 3, -1},
};

// Whether a lower-case word of this length and first letter is a candidate style word.
bool MayBeStyleWord(const std::u16string& w) {
    if (w.empty()) return false;
    const char16_t f = w[0];
    switch (w.size()) {
        case 4: return f == u'b' || f == u'c' || f == u'd';
        case 5: return f == u'b' || f == u'h' || f == u'l';
        case 6: return f == u'i' || f == u'm' || f == u'n';
        default: return false;
    }
}

}  // namespace

// Style words set values and the remaining words form the family: "Foo Narrow Bold" gives family
// "Foo", width 3, weight 700. If several words set the same value, the last one wins.
TypefaceRequest::TypefaceRequest(const Font& font) {
    const std::u16string& fullName = font.Face().fullName;
    std::u16string text;
    size_t start = 0;
    while (start <= fullName.size()) {
        size_t end = fullName.find(u' ', start);
        if (end == std::u16string::npos) end = fullName.size();
        const std::u16string word = fullName.substr(start, end - start);
        start = end + 1;
        const std::u16string lower = AsciiLower(word);
        // Repeated spaces produce empty words, which are skipped.
        if (lower.empty()) continue;
        bool matched = false;
        if (MayBeStyleWord(lower)) {
            for (const StyleWord& s : kStyleWords) {
                if (lower != s.word) continue;
                if (s.weight) weight = s.weight;
                if (s.width) width = s.width;
                if (s.slant >= 0) slant = s.slant;
                matched = true;
                break;
            }
        }
        if (!matched) text += word + u" ";
    }
    int32_t style = font.Style();
    // Clears a bold bit that is only simulated, so that the request describes the real face; the
    // italic bit is treated alike.
    if (font.NeedsSyntheticBold()) style ^= fonts::kStyleBold;
    if (font.NeedsSyntheticItalic()) style ^= fonts::kStyleItalic;
    if (style & fonts::kStyleBold) weight = 700;
    if (style & fonts::kStyleItalic) slant = 1;
    while (!text.empty() && text.back() == u' ') text.pop_back();
    family = std::move(text);
    // Comes after the style bits, so a weight already raised to 700 is not affected.
    if (family == kMediumAsRegularFamily && weight == 500) weight = 400;
}

std::shared_ptr<raster::Typeface> TypefaceBinding::GetTypeface(const Font& font) {
    const fonts::FontFace& face = font.Face();
    const std::u16string key = face.GetTypefaceKey();
    auto found = cache_.find(key);
    // A null entry left by a failed file load does not count as a hit, so the load is tried again.
    if (found != cache_.end() && found->second) return found->second;

    const TypefaceRequest request(font);
    const std::string family = Utf16ToUtf8(request.family);
    if (auto named = raster::Typeface::MakeFromName(family, request.Style())) {
        // The raster layer may answer with a substitute family, so the name must match exactly
        // before the result is accepted.
        if (named->FamilyName() == family) {
            cache_[key] = named;
            return named;
        }
    }
    const std::optional<std::string> path = face.GetFilePath();
    if (path) {
        // A member of a collection is loaded by its index in the file; a
        // single face is face 0 of its file.
        cache_[key] = raster::Typeface::MakeFromFile(*path, face.collectionMember ? face.collectionIndex : 0);
    }
    found = cache_.find(key);
    return found == cache_.end() ? nullptr : found->second;
}

raster::Font TypefaceBinding::CreateSkiaFont(const Font& font) {
    raster::Font out;
    out.SetEmbolden(font.NeedsSyntheticBold());
    out.SetSize(font.Size());
    out.SetTypeface(GetTypeface(font));
    return out;
}

}  // namespace zelkar::graphics
