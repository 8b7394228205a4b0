#pragma once
// Faces of the font engine as raster typefaces: first by the family and
// style that the face's full name describes, and when the raster layer does
// not have that family, from the face's own font file. Results are cached
// per face for the life of the binding's owner.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "graphics/font.hpp"
#include "platform/raster/typeface.hpp"

namespace zelkar::graphics {

// The family and style asked of the raster layer for a font.
struct TypefaceRequest {
    // The one family whose medium weight is asked as regular.
    static constexpr char16_t kMediumAsRegularFamily[] = u"Arial";

    explicit TypefaceRequest(const Font& font);

    std::u16string family;
    int32_t weight = 400;
    int32_t slant = 0;
    int32_t width = 5;

    raster::FontStyle Style() const { return {weight, width, slant}; }
};

class TypefaceBinding {
public:
    TypefaceBinding() = default;
    ~TypefaceBinding() { Dispose(); }
    TypefaceBinding(const TypefaceBinding&) = delete;
    TypefaceBinding& operator=(const TypefaceBinding&) = delete;

    // The typeface of the font's face, or none when it cannot be made.
    std::shared_ptr<raster::Typeface> GetTypeface(const Font& font);
    // A raster font at the font's size, emboldened for synthetic bold.
    raster::Font CreateSkiaFont(const Font& font);
    // Releases every cached typeface.
    void Dispose() { cache_.clear(); }

    size_t CachedCount() const { return cache_.size(); }

private:
    std::map<std::u16string, std::shared_ptr<raster::Typeface>> cache_;
};

}  // namespace zelkar::graphics
