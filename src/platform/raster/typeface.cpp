// Typefaces over FreeType faces: made from files and memory, their glyphs and
// character map loaded once.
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

namespace detail {

// Serialises use of the shared FreeType library and its faces. The mutex is not recursive: Wrap,
// Load and CharToGlyph take it themselves, so their callers must not hold it.
std::mutex& FreeTypeLock() {
    static std::mutex lock;
    return lock;
}

// Typefaces by file and face index, so a file is opened once while in use.
std::mutex& CacheLock() {
    // Also held by FamilyName while it copies the name. MakeFromFile takes this lock first and
    // FreeTypeLock inside it; the opposite order elsewhere could deadlock.
    static std::mutex lock;
    return lock;
}

}  // namespace detail

using detail::CacheLock;
using detail::FreeTypeLock;

namespace {

// Runs the initialisation once. A failure is remembered as null, after which MakeFromFile and
// MakeFromData return null.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
        return lib;
    }();
    return library;
}

// Weak pointers let a typeface go when its last user drops it. An expired entry then behaves like
// a missing one and is overwritten by the next load. Use only with CacheLock held.
std::map<std::string, std::weak_ptr<Typeface>>& FileCache() {
    static std::map<std::string, std::weak_ptr<Typeface>> cache;
    return cache;
}


}  // namespace

namespace {

// The outline callbacks append to the Path passed as user. Returning 0 lets FreeType go on; any
// other value would stop the decomposition.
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
    // Size 22.5 lies halfway and gives 7/192, about 0.0365. Both ends meet the constants above, so
    // the weight does not jump at 9 or 36.
    return 1.0f / 24 + (size - 9) / 27 * (1.0f / 32 - 1.0f / 24);
}

}  // namespace

// Needs FreeTypeLock, because each load overwrites the face's single glyph slot. A glyph that
// fails to load comes back with an empty outline.
Typeface::Impl::Glyph Typeface::Impl::LoadLocked(uint16_t gid, bool embolden, float size) const {
    Glyph g;
    // Unscaled loading gives font units, so one cached glyph serves every text size.
    if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) == 0) {
        FT_GlyphSlot slot = face->glyph;
        g.advance = static_cast<int32_t>(slot->advance.x);
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (embolden) {
                // The strength is in font units like the outline: with 2048 units per em it is 85
                // at size 9 and 64 at size 36. The advance was read before and is not widened.
                const auto strength =
                    static_cast<FT_Pos>(std::lround(face->units_per_EM * EmboldenRatio(size)));
                FT_Outline_EmboldenXY(&slot->outline, strength, strength);
            }
            FT_Outline_Funcs funcs{MoveToCb, LineToCb, ConicToCb, CubicToCb, 0, 0};
            FT_Outline_Decompose(&slot->outline, &funcs, &g.outline);
            // FreeType has no callback for closing a contour, so the last one is closed here.
            g.outline.Close();
        }
    }
    g.bounds = g.outline.Bounds();
    return g;
}

// Plain glyphs are loaded once and shared between threads through the glyphs table. Emboldened
// ones depend on the size, so they go to a scratch glyph for each thread, and that reference holds
// only until the thread's next emboldened or out-of-range load.
const Typeface::Impl::Glyph& Typeface::Impl::Load(uint16_t gid, bool embolden, float size) const {
    if (embolden || gid >= glyphCount) {
        static thread_local Glyph scratch;
        std::lock_guard<std::mutex> lock(FreeTypeLock());
        scratch = LoadLocked(gid, embolden, size);
        return scratch;
    }
    // The acquire pairs with the release store below, so a thread that sees the pointer also sees
    // the finished glyph.
    if (const Glyph* g = glyphs[gid].load(std::memory_order_acquire)) return *g;
    std::lock_guard<std::mutex> lock(FreeTypeLock());
    // Another thread may have loaded the glyph while this one waited; without this second look its
    // pointer would be overwritten.
    if (const Glyph* g = glyphs[gid].load(std::memory_order_relaxed)) return *g;
    const Glyph* g = new Glyph(LoadLocked(gid, false, size));
    glyphs[gid].store(g, std::memory_order_release);
    return *g;
}

// Expects a code point that is not negative. Those below 0x10000 are cached in pages made on first
// use; higher ones ask FreeType under the lock each time.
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
        // Entries hold the glyph plus one, and 0 means not looked up yet. A character without a
        // glyph is stored as 1, so that answer is cached too.
        if (const uint32_t known = page[index].load(std::memory_order_relaxed)) return static_cast<uint16_t>(known - 1);
    }
    std::lock_guard<std::mutex> lock(FreeTypeLock());
    std::atomic<uint32_t>* page = slot.load(std::memory_order_relaxed);
    if (page == nullptr) {
        // The trailing parentheses zero the entries, which must read as unknown before the page is
        // published.
        page = new std::atomic<uint32_t>[size_t{1} << kPageBits]();
        slot.store(page, std::memory_order_release);
    }
    // Two threads missing the same entry both look it up, but they store the same value.
    const uint16_t g = lookUp(codePoint);
    page[index].store(uint32_t{g} + 1, std::memory_order_relaxed);
    return g;
}

// Runs under FreeTypeLock from Wrap, before the typeface is handed out, so relaxed stores are
// enough for the table.
void Typeface::Impl::Prepare() {
    ascender = face->ascender;
    descender = face->descender;
    height = face->height;
    yMax = static_cast<int32_t>(face->bbox.yMax);
    yMin = static_cast<int32_t>(face->bbox.yMin);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType marks a missing OS/2 table with version 0xFFFF. Bit 7 of fsSelection asks for the
    // typographic metrics in place of the face's defaults.
    if (os2 != nullptr && os2->version != 0xFFFF && (os2->fsSelection & (1u << 7)) != 0) {
        ascender = os2->sTypoAscender;
        descender = os2->sTypoDescender;
        // The descender is normally negative, so subtracting it adds: 750, -250 and a gap of 200
        // give 1200.
        height = os2->sTypoAscender - os2->sTypoDescender + os2->sTypoLineGap;
    }
    // Glyph ids are 16 bits wide, so at most 65536 entries can be reached.
    glyphCount = static_cast<int32_t>(std::clamp<FT_Long>(face->num_glyphs, 0, 0x10000));
    glyphs = std::make_unique<std::atomic<const Glyph*>[]>(static_cast<size_t>(glyphCount));
    for (int32_t i = 0; i < glyphCount; ++i) glyphs[i].store(nullptr, std::memory_order_relaxed);
}

Typeface::~Typeface() = default;

// Takes an Impl whose face is already open. Weight and width start from the style flags and the
// normal width 5, and OS/2 values replace them only when in range.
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
    // A family name already set in impl takes precedence over the face's own.
    if (impl->family.empty() && face->family_name != nullptr) impl->family = face->family_name;
    t->impl_ = std::move(impl);
    return t;
}

std::shared_ptr<Typeface> Typeface::MakeFromFile(const std::string& path, int32_t index) {
    if (index < 0) return nullptr;
    const std::string key = path + '#' + std::to_string(index);
    // Held until the new typeface is stored, so two threads asking for the same file and index
    // share one typeface.
    std::lock_guard<std::mutex> cacheLock(CacheLock());
    if (auto cached = FileCache()[key].lock()) return cached;
    auto impl = std::make_unique<Impl>();
    {
        std::lock_guard<std::mutex> lock(FreeTypeLock());
        if (Library() == nullptr || FT_New_Face(Library(), path.c_str(), index, &impl->face) != 0) {
            // impl is declared outside this block, so on return the FreeType lock is released
            // before impl is destroyed.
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
    // FreeType reads from this memory without copying it, so the bytes must live as long as the
    // face.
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

std::shared_ptr<Typeface> Typeface::Default() {
    // Matched on the first call and kept until the program ends; a null result is kept as well.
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

// Reports the face's own number, without the clamp that Prepare applies to its table.
int32_t Typeface::GlyphCount() const { return static_cast<int32_t>(impl_->face->num_glyphs); }

}  // namespace zelkar::raster
