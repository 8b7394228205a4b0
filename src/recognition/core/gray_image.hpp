#pragma once
// The 8-bit luminance image of the readers: width, height, row-major pixel
// bytes (pixel (x, y) at x + y * width; 0 black, 255 white) and a cached
// whole-image threshold.

#include <cstdint>
#include <vector>

namespace zelkar::recognition {

struct GrayImage {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Pixels;
    // Whole-image threshold once computed; -1 while none is cached.
    int32_t CachedThreshold = -1;

    GrayImage() = default;
    // All pixels the fill value; the size is checked before allocation.
    GrayImage(int32_t width, int32_t height, uint8_t fill = 0);
    // Takes the pixel bytes as they are: an array that does not match the
    // size is tolerated by the bounds-safe accessors.
    GrayImage(int32_t width, int32_t height, std::vector<uint8_t> pixels);
};

}  // namespace zelkar::recognition
