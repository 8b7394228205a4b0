#pragma once
// The Data Matrix reader's binarised picture in one pass: the pixels of
// Binarizer::BinarizeOtsuAndSauvola (near-white pixels white, pixels dark by
// Otsu's level black, the rest by Sauvola's rule with radius 7 and k 0.5),
// Sauvola's test made four pixels at a time with the same operations.

#include "recognition/core/gray_image.hpp"

namespace zelkar::recognition::otsu_sauvola_image {

GrayImage Binarize(const GrayImage& image);
// The same pixels into `out`, whose pixel array is reused (every pixel is written).
void Into(const GrayImage& image, GrayImage& out);

}  // namespace zelkar::recognition::otsu_sauvola_image
