// Typefaces found through fontconfig: by family name and style, and by a
// character they hold.
#include "platform/raster/typeface.hpp"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include "platform/raster/canvas.hpp"
#include "platform/raster/glyph_cache.hpp"

#include "platform/raster/typeface_internal.hpp"

namespace zelkar::raster {

using detail::CacheLock;

namespace {

// Both lookups hold this lock for their whole run of fontconfig calls and release it before
// opening the font file, so it is not held while a face is loaded.
std::mutex& FontconfigLock() {
    static std::mutex lock;
    return lock;
}

// Initialised once, on the first call, and the pointer is kept from then on, null included. Both
// callers hold FontconfigLock and test for null.
FcConfig* Config() {
    static FcConfig* config = [] {
        FcInit();
        return FcConfigGetCurrent();
    }();
    return config;
}

// Only A to Z are folded, whatever the locale; bytes of non-ASCII UTF-8 letters must match
// exactly.
bool AsciiEqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

int FcWidthOf(int32_t width) {
    static constexpr int kWidths[] = {FC_WIDTH_ULTRACONDENSED, FC_WIDTH_EXTRACONDENSED, FC_WIDTH_CONDENSED,
                                      FC_WIDTH_SEMICONDENSED,  FC_WIDTH_NORMAL,         FC_WIDTH_SEMIEXPANDED,
                                      FC_WIDTH_EXPANDED,       FC_WIDTH_EXTRAEXPANDED,  FC_WIDTH_ULTRAEXPANDED};
    // Out-of-range widths go to the nearest end: 3 picks index 2, condensed, while 0 is treated as
    // 1 and 12 as 9.
    return kWidths[std::clamp(width, 1, 9) - 1];
}

int FcSlantOf(int32_t slant) {
    return slant == 1 ? FC_SLANT_ITALIC : slant == 2 ? FC_SLANT_OBLIQUE : FC_SLANT_ROMAN;
}

void AddStyle(FcPattern* pattern, FontStyle style) {
    // Fontconfig has its own weight scale, so the OpenType weight is converted: 400 becomes 80 and
    // 700 becomes 200.
    FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(std::clamp(style.weight, 1, 1000)));
    FcPatternAddInteger(pattern, FC_WIDTH, FcWidthOf(style.width));
    FcPatternAddInteger(pattern, FC_SLANT, FcSlantOf(style.slant));
}

struct MatchResult {
    std::string file;
    int index = 0;
    std::vector<std::string> families;
};

// Fontconfig's match of a pattern: the file, the face index and the family names.
bool ReadMatch(FcPattern* match, MatchResult& out) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) return false;
    // The string belongs to the pattern, so it is copied here; callers destroy the pattern or its
    // font set right after reading.
    out.file = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    // The high 16 bits carry the instance number, so 0x20001 is opened as face 1.
    out.index = index & 0xFFFF;  // named instances of variable fonts: the default instance
    FcChar8* family = nullptr;
    // A font can carry several family names, for instance in different languages. All are
    // collected so that MatchByName can accept any of them.
    for (int n = 0; FcPatternGetString(match, FC_FAMILY, n, &family) == FcResultMatch; ++n)
        out.families.emplace_back(reinterpret_cast<const char*>(family));
    return true;
}

}  // namespace

std::shared_ptr<Typeface> Typeface::MakeFromName(std::string_view familyUtf8, FontStyle style) {
    // Answers are remembered (misses too): matching is costly and text
    // measuring asks for the same few typefaces over and over.
    // Each thread keeps the answers it used in front of the shared memo, so
    // that text measuring takes no lock once its typefaces are known.
    using Key = std::tuple<std::string, int32_t, int32_t, int32_t>;
    static std::mutex memoLock;
    static std::map<Key, std::shared_ptr<Typeface>> memo;
    static thread_local std::map<Key, std::shared_ptr<Typeface>> local;
    // The key holds the family exactly as given, so spellings that differ only in case are matched
    // and remembered separately.
    auto key = std::make_tuple(std::string(familyUtf8), style.weight, style.width, style.slant);
    if (auto it = local.find(key); it != local.end()) return it->second;
    std::shared_ptr<Typeface> t;
    bool known = false;
    {
        std::lock_guard<std::mutex> lock(memoLock);
        if (auto it = memo.find(key); it != memo.end()) t = it->second, known = true;
    }
    if (!known) {
        // Matching runs without memoLock, so a slow lookup does not block other names. Two threads
        // may therefore match the same key at once.
        t = MatchByName(familyUtf8, style);
        std::lock_guard<std::mutex> lock(memoLock);
        // Once the shared memo is full, a new answer is returned without being remembered, in the
        // thread's own map either.
        if (memo.size() >= 1024) return t;
        // emplace keeps an entry that another thread stored meanwhile, so both threads end up with
        // the same typeface object.
        t = memo.emplace(key, t).first->second;
    }
    if (local.size() < 64) local.emplace(std::move(key), t);
    return t;
}

std::shared_ptr<Typeface> Typeface::MatchByName(std::string_view familyUtf8, FontStyle style) {
    MatchResult match;
    std::string family(familyUtf8);
    {
        std::lock_guard<std::mutex> lock(FontconfigLock());
        FcConfig* config = Config();
        if (config == nullptr) return nullptr;
        FcPattern* pattern = FcPatternCreate();
        if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        AddStyle(pattern, style);
        // The order matters: the configuration's rules edit the request first, then defaults fill
        // what is still unset, and only then is the pattern ready for matching.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* found = FcFontMatch(config, pattern, &result);
        FcPatternDestroy(pattern);
        if (found == nullptr) return nullptr;
        const bool ok = ReadMatch(found, match);
        FcPatternDestroy(found);
        if (!ok) return nullptr;
    }
    std::string chosen;
    // Fontconfig answers with its nearest font even for an unknown family, so the requested name
    // must be among the match's own names. An empty request takes the first name.
    for (const auto& f : match.families) {
        if (family.empty() || AsciiEqualsIgnoreCase(f, family)) {
            chosen = f;
            break;
        }
    }
    if (chosen.empty()) return nullptr;  // fontconfig replaced the family
    auto t = MakeFromFile(match.file, match.index);
    if (t != nullptr && !family.empty()) {
        std::lock_guard<std::mutex> lock(CacheLock());
        // The typeface reports the name it was asked for, in the font's own spelling. CacheLock is
        // held because it guards family names.
        t->impl_->family = chosen;
    }
    return t;
}

std::shared_ptr<Typeface> MatchFamilyStyleCharacter(std::string_view familyUtf8, FontStyle style,
                                                    int32_t codePoint) {
    if (codePoint < 0 || codePoint > 0x10FFFF) return nullptr;
    static std::mutex memoLock;
    static std::map<std::pair<std::string, int32_t>, std::shared_ptr<Typeface>> memo;
    const std::string family(familyUtf8);
    // The memo's key has no style in it, so only normal-style requests may read or fill it; other
    // styles are matched again on each call.
    const bool normal = style.weight == 400 && style.width == 5 && style.slant == 0;
    if (normal) {
        std::lock_guard<std::mutex> lock(memoLock);
        auto it = memo.find({family, codePoint});
        // A remembered miss is returned as null here, without another search.
        if (it != memo.end()) return it->second;
    }
    MatchResult match;
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(FontconfigLock());
        FcConfig* config = Config();
        if (config == nullptr) return nullptr;
        FcPattern* pattern = FcPatternCreate();
        if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        AddStyle(pattern, style);
        FcCharSet* charset = FcCharSetCreate();
        FcCharSetAddChar(charset, static_cast<FcChar32>(codePoint));
        FcPatternAddCharSet(pattern, FC_CHARSET, charset);
        // The pattern holds its own reference to the set, so this one can be dropped.
        FcCharSetDestroy(charset);
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // FcFontMatch would give only the closest font, which may lack the character, so the whole
        // list is taken, closest first. FcFalse keeps the fonts that add no new characters to
        // those before them.
        FcFontSet* set = FcFontSort(config, pattern, FcFalse, nullptr, &result);
        FcPatternDestroy(pattern);
        if (set != nullptr) {
            for (int i = 0; i < set->nfont && !found; ++i) {
                FcCharSet* cs = nullptr;
                if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &cs) != FcResultMatch || cs == nullptr) continue;
                if (!FcCharSetHasChar(cs, static_cast<FcChar32>(codePoint))) continue;
                // The first font that lists the character and has a readable file entry wins.
                // ReadMatch writes nothing when it fails, so the loop can go on with the next
                // font.
                found = ReadMatch(set->fonts[i], match);
            }
            FcFontSetDestroy(set);
        }
    }
    std::shared_ptr<Typeface> t;
    if (found) {
        t = Typeface::MakeFromFile(match.file, match.index);
        // The face's own character map has the last word: if it has no glyph, the answer is none,
        // and the search is not resumed with later fonts.
        if (t != nullptr && t->CharToGlyph(codePoint) == 0) t = nullptr;
    }
    if (normal) {
        std::lock_guard<std::mutex> lock(memoLock);
        if (memo.size() < 4096) memo[{family, codePoint}] = t;
    }
    return t;
}

}  // namespace zelkar::raster
