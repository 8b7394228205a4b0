#pragma once
// Fallback by Unicode block: ordered candidate families for a code point,
// resolved through a font provider until a face maps the code point.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fonts/font_face.hpp"

namespace zelkar::fonts {

// Resolves family names to faces.
class FontProvider {
public:
    virtual ~FontProvider() = default;
    virtual std::shared_ptr<FontFace> FindTypeface(const std::u16string& family, int32_t style) = 0;
    virtual std::shared_ptr<FontFace> GetTypeface(const std::u16string& family, int32_t style) = 0;
};

class FontFallback {
public:
    // The provider must outlive the fallback.
    explicit FontFallback(FontProvider* provider) : provider_(provider) {}

    struct Result {
        std::shared_ptr<FontFace> face;  // none when no candidate maps the code point
        const GlyphEntry* glyph = nullptr;
    };
    Result FindFaceForCodePoint(const FontFace* runFace, int32_t codePoint) const;

    // The candidate families of the code point's block, ending with the last resort.
    static const std::vector<std::u16string>& GetCandidateFamilies(const FontFace* runFace, int32_t codePoint);
    static const std::u16string& LastResortFamily();
    // Faces for which the second Devanagari and Han lists are chosen.
    static bool IsPreferringFace(const std::u16string& family);
    static bool IsPrivateUse(int32_t c) {
        return (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xF0000 && c <= 0xFFFFD) || (c >= 0x100000 && c <= 0x10FFFD);
    }
    static bool IsChessSymbol(int32_t c) { return c >= 0x2654 && c <= 0x265F; }

private:
    FontProvider* provider_;
};

}  // namespace zelkar::fonts
