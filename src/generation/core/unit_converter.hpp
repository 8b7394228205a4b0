#pragma once
// Lengths in a graphics unit to pixels, inches or millimetres at a
// resolution. Units: 0 world, 1 display (1/75 inch), 2 pixel, 3 point,
// 4 inch, 5 document (1/300 inch), 6 millimetre. All arithmetic in float.

#include <cstdint>

namespace zelkar::generation {

enum class GraphicsUnit : int32_t { World = 0, Display = 1, Pixel = 2, Point = 3, Inch = 4, Document = 5, Millimeter = 6 };

struct UnitConverter {
    static float ToPixels(int32_t unit, float dpi, float value);
    static float ToInches(int32_t unit, float dpi, float value);
    static float ToMillimeters(int32_t unit, float dpi, float value);
};

}  // namespace zelkar::generation
