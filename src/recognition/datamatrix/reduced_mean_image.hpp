#pragma once
// The L-finder's reduced, smoothed copy of an image in one pass: the pixels
// of ImageOps::BoxMean(ImageResampler::ResizeBilinear(image, w, h), 1), with
// the arithmetic of each done four or eight pixels at a time.

#include <cstdint>

#include "recognition/core/gray_image.hpp"

namespace zelkar::recognition::reduced_mean_image {

// The w x h result into out (its pixel array reused); w and h at least 1, the
// image not empty.
void Into(const GrayImage& image, int32_t w, int32_t h, GrayImage& out);

}  // namespace zelkar::recognition::reduced_mean_image
