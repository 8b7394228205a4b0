#pragma once
// The FreeType face behind a typeface, and the locks shared by the typeface sources.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/raster/typeface.hpp"

namespace zelkar::raster {

namespace detail {

// FreeType's library object and faces are used by one thread at a time:
// every FreeType call runs under this lock.
std::mutex& FreeTypeLock();
// Guards the file cache and the family names of typefaces.
std::mutex& CacheLock();

}  // namespace detail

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
        std::lock_guard<std::mutex> lock(detail::FreeTypeLock());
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

}  // namespace zelkar::raster
