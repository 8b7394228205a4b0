/*
 * Converts a length by a switch on the unit number, without any state. A unit outside 1 to 6,
 * world included, comes back unchanged from ToPixels but as 0 from the other two.
 */
#include "generation/core/unit_converter.hpp"

namespace zelkar::generation {

// Products are formed before divisions, every step in float.
float UnitConverter::ToPixels(int32_t unit, float dpi, float value) {
    switch (unit) {
        case 1: return value * dpi / 75.0f;
        case 2: return value;
        // 36 points at 96 dpi: 36 * 96 / 72 = 48 pixels.
        case 3: return value * dpi / 72.0f;
        case 4: return value * dpi;
        case 5: return value * dpi / 300.0f;
        case 6: return value * dpi / 25.4f;
        default: return value;
    }
}

float UnitConverter::ToInches(int32_t unit, float dpi, float value) {
    switch (unit) {
        case 1: return value / 75.0f;
        case 2: return value / dpi;
        case 3: return value / 72.0f;
        case 4: return value;
        case 5: return value / 300.0f;
        case 6: return value / 25.4f;
        default: return 0.0f;
    }
}

float UnitConverter::ToMillimeters(int32_t unit, float dpi, float value) {
    switch (unit) {
        // A rounded factor, as for units 3 and 5: 75 units give 25.425 mm, not exactly 25.4.
        case 1: return value * 0.339f;
        case 2: return value * 25.4f / dpi;
        case 3: return value * 0.353f;
        case 4: return value * 25.4f;
        case 5: return value * 0.085f;
        case 6: return value;
        default: return 0.0f;
    }
}

}  // namespace zelkar::generation
