#pragma once
// Resizing of gray pictures, bilinear or nearest neighbour.

#include <cstdint>

#include "recognition/core/gray_image.hpp"

namespace zelkar::recognition {

struct ImageResampler {
    // An empty source with a non-empty target size fails.
    static GrayImage ResizeBilinear(const GrayImage& image, int32_t w, int32_t h);
    static GrayImage ResizeNearest(const GrayImage& image, int32_t w, int32_t h);
};

}  // namespace zelkar::recognition
