#pragma once
// Colour adjustments of a picture (colour remap pairs, colour matrix,
// threshold) and the per-pixel work of applying them to ARGB pixels.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "graphics/argb_color.hpp"
#include "graphics/color_matrix.hpp"

namespace zelkar::graphics {

struct ImageAttributes {
    // (old colour, new colour) pairs.
    std::optional<std::vector<std::pair<ArgbColor, ArgbColor>>> colorMap;
    // Absent until first needed, then the identity.
    std::shared_ptr<ColorMatrix> colorMatrix;
    // Outside 0..1 means no threshold.
    float threshold = -1;

    // stored := stored x matrix (stored starts as the identity); returns stored.
    const ColorMatrix& MultiplyColorMatrix(const ColorMatrix* matrix);
    // The stored matrix, made the identity when absent.
    const ColorMatrix& EnsureColorMatrix();
    // The remap pairs flattened to (old, new, old, new, ...); an absent list
    // is first stored as an empty one.
    std::vector<ArgbColor> FlattenColorMap();
};

// Pixel kernels over unpremultiplied ARGB words (one word per pixel).
struct ImageAttributesRenderer {
    // Each pixel takes the new colour of the first pair whose old colour is
    // its word. Fewer than 2 colours change nothing; an odd list fails with
    // an index-range failure when its unpaired last colour is reached, and
    // then no pixel is changed.
    static void RemapPixels(std::span<const ArgbColor> list, std::span<uint32_t> pixels);
    // Pixels with a channel at or above threshold * 255 become white, the
    // others black; alpha is kept. A threshold outside 0..1 changes nothing.
    static void ThresholdPixels(std::span<uint32_t> pixels, float threshold);
    // The alpha (0..255) of the destination-in colour filter for an opacity,
    // or -1 when the opacity leaves the picture as it is (outside 0 <= o < 1).
    static int32_t OpacityFilterAlpha(float opacity);
};

}  // namespace zelkar::graphics
