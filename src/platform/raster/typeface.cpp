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

namespace zelkar::raster {

namespace {

// FreeType's library object and faces are used by one thread at a time:
// every FreeType call runs under this lock.
std::mutex& FreeTypeLock() {
    static std::mutex lock;
    return lock;
}

FT_Library Library() {
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
        return lib;
    }();
    return library;
}

std::mutex& FontconfigLock() {
    static std::mutex lock;
    return lock;
}

FcConfig* Config() {
    static FcConfig* config = [] {
        FcInit();
        return FcConfigGetCurrent();
    }();
    return config;
}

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
    return kWidths[std::clamp(width, 1, 9) - 1];
}

int FcSlantOf(int32_t slant) {
    return slant == 1 ? FC_SLANT_ITALIC : slant == 2 ? FC_SLANT_OBLIQUE : FC_SLANT_ROMAN;
}

void AddStyle(FcPattern* pattern, FontStyle style) {
    FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(std::clamp(style.weight, 1, 1000)));
    FcPatternAddInteger(pattern, FC_WIDTH, FcWidthOf(style.width));
    FcPatternAddInteger(pattern, FC_SLANT, FcSlantOf(style.slant));
}

// Typefaces by file and face index, so a file is opened once while in use.
std::mutex& CacheLock() {
    static std::mutex lock;
    return lock;
}
std::map<std::string, std::weak_ptr<Typeface>>& FileCache() {
    static std::map<std::string, std::weak_ptr<Typeface>> cache;
    return cache;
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
    out.file = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    out.index = index & 0xFFFF;  // named instances of variable fonts: the default instance
    FcChar8* family = nullptr;
    for (int n = 0; FcPatternGetString(match, FC_FAMILY, n, &family) == FcResultMatch; ++n)
        out.families.emplace_back(reinterpret_cast<const char*>(family));
    return true;
}

}  // namespace

struct Typeface::Impl {
    FT_Face face = nullptr;
    std::vector<uint8_t> bytes;  // the font data of a typeface made from memory
    std::string family;
    struct Glyph {
        int32_t advance = 0;  // font units
        Path outline;         // font units, y up
        Rect bounds;          // of the outline's points
    };
    // Line metrics in font units, read once.
    int32_t ascender = 0, descender = 0, height = 0, yMax = 0, yMin = 0;

    // Glyphs and character map entries are loaded once under the FreeType
    // lock and then read without it: each slot is published once and never
    // changes while the typeface lives.
    int32_t glyphCount = 0;
    std::unique_ptr<std::atomic<const Glyph*>[]> glyphs;
    static constexpr int32_t kPageBits = 8;
    static constexpr int32_t kPages = 0x10000 >> kPageBits;  // the Basic Multilingual Plane
    // Per page of code points: glyph id + 1, 0 while not looked up.
    std::array<std::atomic<std::atomic<uint32_t>*>, kPages> charPages{};

    ~Impl() {
        std::lock_guard<std::mutex> lock(FreeTypeLock());
        if (face != nullptr) FT_Done_Face(face);
        for (int32_t i = 0; glyphs && i < glyphCount; ++i) delete glyphs[i].load(std::memory_order_relaxed);
        for (auto& page : charPages) delete[] page.load(std::memory_order_relaxed);
    }

    // The unscaled glyph; synthetic bold outlines (their strength depends on
    // the size) are made on every call and live until the thread's next one.
    const Glyph& Load(uint16_t gid, bool embolden, float size) const;
    uint16_t CharToGlyph(int32_t codePoint) const;
    // Reads the metrics and makes the glyph slots (caller holds the FreeType lock).
    void Prepare();

private:
    Glyph LoadLocked(uint16_t gid, bool embolden, float size) const;
};

namespace {

int MoveToCb(const FT_Vector* to, void* user) {
    static_cast<Path*>(user)->MoveTo(static_cast<float>(to->x), static_cast<float>(to->y));
    return 0;
}
int LineToCb(const FT_Vector* to, void* user) {
    static_cast<Path*>(user)->LineTo(static_cast<float>(to->x), static_cast<float>(to->y));
    return 0;
}
int ConicToCb(const FT_Vector* c, const FT_Vector* to, void* user) {
    static_cast<Path*>(user)->QuadTo(static_cast<float>(c->x), static_cast<float>(c->y), static_cast<float>(to->x),
                                     static_cast<float>(to->y));
    return 0;
}
int CubicToCb(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    static_cast<Path*>(user)->CubicTo(static_cast<float>(c1->x), static_cast<float>(c1->y),
                                      static_cast<float>(c2->x), static_cast<float>(c2->y),
                                      static_cast<float>(to->x), static_cast<float>(to->y));
    return 0;
}

// Synthetic bold thickens outlines by a share of the size: 1/24 at 9 pixels
// and below, 1/32 at 36 and above, linear between.
float EmboldenRatio(float size) {
    if (size <= 9) return 1.0f / 24;
    if (size >= 36) return 1.0f / 32;
    return 1.0f / 24 + (size - 9) / 27 * (1.0f / 32 - 1.0f / 24);
}

}  // namespace

Typeface::Impl::Glyph Typeface::Impl::LoadLocked(uint16_t gid, bool embolden, float size) const {
    Glyph g;
    if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) == 0) {
        FT_GlyphSlot slot = face->glyph;
        g.advance = static_cast<int32_t>(slot->advance.x);
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (embolden) {
                const auto strength =
                    static_cast<FT_Pos>(std::lround(face->units_per_EM * EmboldenRatio(size)));
                FT_Outline_EmboldenXY(&slot->outline, strength, strength);
            }
            FT_Outline_Funcs funcs{MoveToCb, LineToCb, ConicToCb, CubicToCb, 0, 0};
            FT_Outline_Decompose(&slot->outline, &funcs, &g.outline);
            g.outline.Close();
        }
    }
    g.bounds = g.outline.Bounds();
    return g;
}

const Typeface::Impl::Glyph& Typeface::Impl::Load(uint16_t gid, bool embolden, float size) const {
    if (embolden || gid >= glyphCount) {
        static thread_local Glyph scratch;
        std::lock_guard<std::mutex> lock(FreeTypeLock());
        scratch = LoadLocked(gid, embolden, size);
        return scratch;
    }
    if (const Glyph* g = glyphs[gid].load(std::memory_order_acquire)) return *g;
    std::lock_guard<std::mutex> lock(FreeTypeLock());
    if (const Glyph* g = glyphs[gid].load(std::memory_order_relaxed)) return *g;
    const Glyph* g = new Glyph(LoadLocked(gid, false, size));
    glyphs[gid].store(g, std::memory_order_release);
    return *g;
}

uint16_t Typeface::Impl::CharToGlyph(int32_t codePoint) const {
    auto lookUp = [this](int32_t c) {
        const FT_UInt g = FT_Get_Char_Index(face, static_cast<FT_ULong>(c));
        return g > 0xFFFF ? uint16_t{0} : static_cast<uint16_t>(g);
    };
    if (codePoint >= 0x10000) {
        std::lock_guard<std::mutex> lock(FreeTypeLock());
        return lookUp(codePoint);
    }
    auto& slot = const_cast<std::atomic<std::atomic<uint32_t>*>&>(charPages[codePoint >> kPageBits]);
    const size_t index = static_cast<size_t>(codePoint & ((1 << kPageBits) - 1));
    if (std::atomic<uint32_t>* page = slot.load(std::memory_order_acquire)) {
        if (const uint32_t known = page[index].load(std::memory_order_relaxed)) return static_cast<uint16_t>(known - 1);
    }
    std::lock_guard<std::mutex> lock(FreeTypeLock());
    std::atomic<uint32_t>* page = slot.load(std::memory_order_relaxed);
    if (page == nullptr) {
        page = new std::atomic<uint32_t>[size_t{1} << kPageBits]();
        slot.store(page, std::memory_order_release);
    }
    const uint16_t g = lookUp(codePoint);
    page[index].store(uint32_t{g} + 1, std::memory_order_relaxed);
    return g;
}

void Typeface::Impl::Prepare() {
    ascender = face->ascender;
    descender = face->descender;
    height = face->height;
    yMax = static_cast<int32_t>(face->bbox.yMax);
    yMin = static_cast<int32_t>(face->bbox.yMin);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->version != 0xFFFF && (os2->fsSelection & (1u << 7)) != 0) {
        ascender = os2->sTypoAscender;
        descender = os2->sTypoDescender;
        height = os2->sTypoAscender - os2->sTypoDescender + os2->sTypoLineGap;
    }
    glyphCount = static_cast<int32_t>(std::clamp<FT_Long>(face->num_glyphs, 0, 0x10000));
    glyphs = std::make_unique<std::atomic<const Glyph*>[]>(static_cast<size_t>(glyphCount));
    for (int32_t i = 0; i < glyphCount; ++i) glyphs[i].store(nullptr, std::memory_order_relaxed);
}

Typeface::~Typeface() = default;

std::shared_ptr<Typeface> Typeface::Wrap(std::unique_ptr<Impl> impl) {
    std::shared_ptr<Typeface> t(new Typeface());
    FT_Face face = impl->face;
    t->unitsPerEm_ = face->units_per_EM != 0 ? face->units_per_EM : 1000;
    int32_t weight = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0 ? 700 : 400;
    int32_t width = 5;
    {
        std::lock_guard<std::mutex> lock(FreeTypeLock());
        if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 != nullptr) {
            if (os2->usWeightClass >= 1 && os2->usWeightClass <= 1000) weight = os2->usWeightClass;
            if (os2->usWidthClass >= 1 && os2->usWidthClass <= 9) width = os2->usWidthClass;
        }
        impl->Prepare();
    }
    t->style_ = {weight, width, (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0 ? 1 : 0};
    if (impl->family.empty() && face->family_name != nullptr) impl->family = face->family_name;
    t->impl_ = std::move(impl);
    return t;
}

std::shared_ptr<Typeface> Typeface::MakeFromFile(const std::string& path, int32_t index) {
    if (index < 0) return nullptr;
    const std::string key = path + '#' + std::to_string(index);
    std::lock_guard<std::mutex> cacheLock(CacheLock());
    if (auto cached = FileCache()[key].lock()) return cached;
    auto impl = std::make_unique<Impl>();
    {
        std::lock_guard<std::mutex> lock(FreeTypeLock());
        if (Library() == nullptr || FT_New_Face(Library(), path.c_str(), index, &impl->face) != 0) {
            impl->face = nullptr;
            return nullptr;
        }
    }
    auto t = Wrap(std::move(impl));
    FileCache()[key] = t;
    return t;
}

std::shared_ptr<Typeface> Typeface::MakeFromData(std::vector<uint8_t> bytes, int32_t index) {
    if (index < 0 || bytes.empty()) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->bytes = std::move(bytes);
    {
        std::lock_guard<std::mutex> lock(FreeTypeLock());
        if (Library() == nullptr || FT_New_Memory_Face(Library(), impl->bytes.data(),
                                                       static_cast<FT_Long>(impl->bytes.size()), index,
                                                       &impl->face) != 0) {
            impl->face = nullptr;
            return nullptr;
        }
    }
    return Wrap(std::move(impl));
}

std::shared_ptr<Typeface> Typeface::MakeFromName(std::string_view familyUtf8, FontStyle style) {
    // Answers are remembered (misses too): matching is costly and text
    // measuring asks for the same few typefaces over and over.
    // Each thread keeps the answers it used in front of the shared memo, so
    // that text measuring takes no lock once its typefaces are known.
    using Key = std::tuple<std::string, int32_t, int32_t, int32_t>;
    static std::mutex memoLock;
    static std::map<Key, std::shared_ptr<Typeface>> memo;
    static thread_local std::map<Key, std::shared_ptr<Typeface>> local;
    auto key = std::make_tuple(std::string(familyUtf8), style.weight, style.width, style.slant);
    if (auto it = local.find(key); it != local.end()) return it->second;
    std::shared_ptr<Typeface> t;
    bool known = false;
    {
        std::lock_guard<std::mutex> lock(memoLock);
        if (auto it = memo.find(key); it != memo.end()) t = it->second, known = true;
    }
    if (!known) {
        t = MatchByName(familyUtf8, style);
        std::lock_guard<std::mutex> lock(memoLock);
        if (memo.size() >= 1024) return t;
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
        t->impl_->family = chosen;
    }
    return t;
}

std::shared_ptr<Typeface> Typeface::Default() {
    static const std::shared_ptr<Typeface> typeface = MatchByName("", FontStyle::Normal());
    return typeface;
}

std::string Typeface::FamilyName() const {
    std::lock_guard<std::mutex> lock(CacheLock());
    return impl_->family;
}

uint16_t Typeface::CharToGlyph(int32_t codePoint) const {
    if (codePoint < 0 || codePoint > 0x10FFFF) return 0;
    return impl_->CharToGlyph(codePoint);
}

int32_t Typeface::GlyphCount() const { return static_cast<int32_t>(impl_->face->num_glyphs); }

std::shared_ptr<Typeface> Font::EffectiveTypeface() const { return typeface_ != nullptr ? typeface_ : Typeface::Default(); }

const Typeface* Font::Effective() const { return typeface_ != nullptr ? typeface_.get() : Typeface::Default().get(); }

FontMetrics Font::GetMetrics() const {
    FontMetrics m;
    const Typeface* t = Effective();
    if (t == nullptr) return m;
    const Typeface::Impl& f = t->Internal();
    const float k = size_ / static_cast<float>(t->UnitsPerEm());
    m.ascent = -static_cast<float>(f.ascender) * k;
    m.descent = -static_cast<float>(f.descender) * k;
    m.leading = static_cast<float>(f.height - (f.ascender - f.descender)) * k;
    m.top = -static_cast<float>(f.yMax) * k;
    m.bottom = -static_cast<float>(f.yMin) * k;
    return m;
}

namespace {

template <typename F>
void ForEachCodePoint(std::u16string_view text, F&& f) {
    for (size_t i = 0; i < text.size(); ++i) {
        int32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        f(c);
    }
}

}  // namespace

uint16_t Font::CharToGlyph(int32_t codePoint) const {
    const Typeface* t = Effective();
    return t != nullptr ? t->CharToGlyph(codePoint) : 0;
}

std::vector<uint16_t> Font::TextToGlyphs(std::u16string_view text) const {
    std::vector<uint16_t> out;
    const Typeface* t = Effective();
    ForEachCodePoint(text, [&](int32_t c) { out.push_back(t != nullptr ? t->CharToGlyph(c) : 0); });
    return out;
}

float Font::GlyphAdvance(uint16_t glyph) const {
    const Typeface* t = Effective();
    if (t == nullptr) return 0;
    const auto& g = t->Internal().Load(glyph, false, size_);
    return static_cast<float>(g.advance) * size_ / static_cast<float>(t->UnitsPerEm()) * scaleX_;
}

Matrix Font::GlyphMatrix(const Typeface& t, float x, float y) const {
    const float k = size_ / static_cast<float>(t.UnitsPerEm());
    // Font units (y up) to pixels (y down), horizontal scale and skew.
    return Matrix::Make(k * scaleX_, -k * skewX_, x, 0, -k, y);
}

Path Font::GlyphPath(uint16_t glyph, float x, float y) const {
    Path out;
    const Typeface* t = Effective();
    if (t == nullptr) return out;
    const auto& g = t->Internal().Load(glyph, embolden_, size_);
    out = g.outline.Transformed(GlyphMatrix(*t, x, y));
    return out;
}

Path Font::TextPath(std::u16string_view text, float x, float y) const {
    Path out;
    const Typeface* t = Effective();
    if (t == nullptr) return out;
    float pen = x;
    // One glyph (text is drawn a code point at a time) is its own path: the
    // copy below walks to the same segments.
    if (text.size() == 1) return GlyphPath(t->CharToGlyph(text[0]), x, y);
    ForEachCodePoint(text, [&](int32_t c) {
        const uint16_t gid = t->CharToGlyph(c);
        out.AddPath(GlyphPath(gid, pen, y));
        pen += GlyphAdvance(gid);
    });
    return out;
}

Rect Font::GlyphBounds(const Typeface& t, uint16_t glyph, float x, int* points) const {
    const Matrix m = GlyphMatrix(t, x, 0);
    if (!embolden_ && m.skewX == 0 && m.skewY == 0) {
        // Mapping each coordinate alone is monotonic, so the mapped extremes
        // are the extremes of the mapped points (as the path would give).
        const auto& g = t.Internal().Load(glyph, false, size_);
        *points = g.outline.CountPoints();
        if (*points == 0) return {};
        const Rect& b = g.bounds;
        const Point lo = m.Map({b.left, b.top}), hi = m.Map({b.right, b.bottom});
        return {std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::max(lo.x, hi.x), std::max(lo.y, hi.y)};
    }
    const Path p = GlyphPath(glyph, x, 0);
    *points = p.CountPoints();
    return p.Bounds();
}

float Font::MeasureText(std::u16string_view text, Rect* bounds) const {
    const Typeface* t = Effective();
    float pen = 0;
    Rect box{0, 0, 0, 0};
    bool any = false;
    if (t != nullptr) {
        ForEachCodePoint(text, [&](int32_t c) {
            const uint16_t gid = t->CharToGlyph(c);
            if (bounds != nullptr) {
                int points = 0;
                const Rect r = GlyphBounds(*t, gid, pen, &points);
                if (points > 1) {
                    if (r.right > r.left || r.bottom > r.top) {
                        if (!any) {
                            box = r;
                            any = true;
                        } else {
                            box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                                   std::max(box.bottom, r.bottom)};
                        }
                    }
                }
            }
            pen += GlyphAdvance(gid);
        });
    }
    if (bounds != nullptr) *bounds = box;
    return pen;
}

std::shared_ptr<Typeface> MatchFamilyStyleCharacter(std::string_view familyUtf8, FontStyle style,
                                                    int32_t codePoint) {
    if (codePoint < 0 || codePoint > 0x10FFFF) return nullptr;
    static std::mutex memoLock;
    static std::map<std::pair<std::string, int32_t>, std::shared_ptr<Typeface>> memo;
    const std::string family(familyUtf8);
    const bool normal = style.weight == 400 && style.width == 5 && style.slant == 0;
    if (normal) {
        std::lock_guard<std::mutex> lock(memoLock);
        auto it = memo.find({family, codePoint});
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
        FcCharSetDestroy(charset);
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcFontSet* set = FcFontSort(config, pattern, FcFalse, nullptr, &result);
        FcPatternDestroy(pattern);
        if (set != nullptr) {
            for (int i = 0; i < set->nfont && !found; ++i) {
                FcCharSet* cs = nullptr;
                if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &cs) != FcResultMatch || cs == nullptr) continue;
                if (!FcCharSetHasChar(cs, static_cast<FcChar32>(codePoint))) continue;
                found = ReadMatch(set->fonts[i], match);
            }
            FcFontSetDestroy(set);
        }
    }
    std::shared_ptr<Typeface> t;
    if (found) {
        t = Typeface::MakeFromFile(match.file, match.index);
        if (t != nullptr && t->CharToGlyph(codePoint) == 0) t = nullptr;
    }
    if (normal) {
        std::lock_guard<std::mutex> lock(memoLock);
        if (memo.size() < 4096) memo[{family, codePoint}] = t;
    }
    return t;
}

void DrawText(Canvas& canvas, std::u16string_view text, float x, float y, const Font& font, const Paint& paint) {
    Path path = font.TextPath(text, x, y);
    if (path.IsEmpty()) return;
    Paint fill = paint;
    fill.style = PaintStyle::Fill;
    fill.antiAlias = font.AntiAlias();
    fill.pathEffect = nullptr;
    if (FillGlyphFromCache(canvas, path, fill)) return;
    canvas.DrawPath(path, fill);
}

}  // namespace zelkar::raster
