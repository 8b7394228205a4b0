#pragma once
// Uneven light taken out of a picture: the paper's level is estimated
// around every pixel (the lightest value of a window larger than any dark
// part of a symbol, smoothed) and each pixel is scaled by it, so a symbol
// under a lamp at one side reads as if evenly lit.

#include <cstdint>

#include "recognition/core/gray_image.hpp"

namespace zelkar::recognition::LightFlattening {

// True when the light level of the picture's 4 x 4 blocks (the 90th
// percentile of a sample of each) varies by more than 40 %.
bool IsUnevenlyLit(const GrayImage& image);

// The picture with every pixel divided by the paper level of a `side` wide
// window about it, paper at 235. A side below 3 fails.
GrayImage Flatten(const GrayImage& image, int32_t side);

}  // namespace zelkar::recognition::LightFlattening
