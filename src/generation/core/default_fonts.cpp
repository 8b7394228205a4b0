/*
 * Builds a new font on each call, joining a face from the calling thread's font collection with
 * the requested style and size.
 */
#include "generation/core/default_fonts.hpp"

#include "fonts/font_collection.hpp"
#include "graphics/font.hpp"

namespace zelkar::generation {

std::shared_ptr<graphics::Font> MakeRegistryFont(const std::u16string& family, int32_t style, float size) {
    auto face = fonts::FontCollection::GetThreadInstance().GetFont(&family, style, nullptr);
    return std::make_shared<graphics::Font>(style, std::move(face), false, true, false, size);
}

}  // namespace zelkar::generation
