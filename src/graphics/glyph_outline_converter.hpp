#pragma once
// TrueType glyph outlines (quadratic contours of on- and off-curve points
// in font units) as display-list path items.

#include <cstdint>
#include <memory>
#include <span>

#include "graphics/display_list.hpp"

namespace zelkar::graphics {

// One point of a glyph outline: integer font units, y up.
struct GlyphOutlinePoint {
    int32_t x = 0;
    int32_t y = 0;
    bool onCurve = true;
    bool endOfContour = false;
};

struct GlyphOutlineConverter {
    // A path item without pen or brush: one closed figure per contour, with
    // y negated when flip is set.
    static std::shared_ptr<PathItem> ToPathItem(std::span<const GlyphOutlinePoint> points, bool flip);
};

}  // namespace zelkar::graphics
