#include "recognition/core/image_resampler.hpp"

#include <algorithm>
#include <vector>

#include "recognition/core/image_ops.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {
void CheckSource(const GrayImage& image, int32_t w, int32_t h) {
    ImageOps::CheckedPixelCount(image);
    if (w < 0 || h < 0) ThrowArgumentOutOfRange(w < 0 ? "w" : "h", "Negative target size.");
    if ((image.Width == 0 || image.Height == 0) && w > 0 && h > 0) {
        ThrowArgument("image", "An empty image cannot be resized to a non-empty one.");
    }
}
}  // namespace

GrayImage ImageResampler::ResizeBilinear(const GrayImage& image, int32_t w, int32_t h) {
    CheckSource(image, w, h);
    GrayImage out(w, h);
    if (w == 0 || h == 0) return out;
    const int32_t width = image.Width, height = image.Height;
    const float sy = static_cast<float>(height - 1) / static_cast<float>(h);
    const float sx = static_cast<float>(width - 1) / static_cast<float>(w);
    // Source columns and weights of every target column, found once. The
    // right and lower neighbours are kept inside for one-pixel sides, where
    // their weight is 0.
    std::vector<int32_t> left(static_cast<size_t>(w)), right(static_cast<size_t>(w));
    std::vector<float> weight(static_cast<size_t>(w));
    for (int32_t j = 0; j < w; ++j) {
        const float fx = sx * static_cast<float>(j);
        const int32_t x0 = static_cast<int32_t>(fx);
        left[static_cast<size_t>(j)] = std::min(x0, width - 1);
        right[static_cast<size_t>(j)] = std::min(x0 + 1, width - 1);
        weight[static_cast<size_t>(j)] = fx - static_cast<float>(x0);
    }
    const size_t stride = static_cast<size_t>(width);
    for (int32_t i = 0; i < h; ++i) {
        const float fy = sy * static_cast<float>(i);
        const int32_t y0 = static_cast<int32_t>(fy);
        const float dy = fy - static_cast<float>(y0);
        const uint8_t* upper = image.Pixels.data() + static_cast<size_t>(std::min(y0, height - 1)) * stride;
        const uint8_t* lower = image.Pixels.data() + static_cast<size_t>(std::min(y0 + 1, height - 1)) * stride;
        uint8_t* target = out.Pixels.data() + static_cast<size_t>(i) * static_cast<size_t>(w);
        for (size_t j = 0; j < static_cast<size_t>(w); ++j) {
            const float dx = weight[j];
            const float a = upper[left[j]], b = upper[right[j]], c = lower[left[j]], d = lower[right[j]];
            const float v = a * (1 - dx) * (1 - dy) + b * dx * (1 - dy) + c * dy * (1 - dx) + d * dx * dy;
            target[j] = static_cast<uint8_t>(std::clamp(SaturatingCast<int32_t>(v), 0, 255));
        }
    }
    return out;
}

GrayImage ImageResampler::ResizeNearest(const GrayImage& image, int32_t w, int32_t h) {
    CheckSource(image, w, h);
    GrayImage out(w, h);
    if (w == 0 || h == 0) return out;
    const int32_t width = image.Width, height = image.Height;
    const float sx = static_cast<float>(width) / static_cast<float>(w);
    const float sy = static_cast<float>(height) / static_cast<float>(h);
    for (int32_t i = 0; i < h; ++i) {
        const int32_t y = std::min(height - 1, SaturatingCast<int32_t>(sy * static_cast<float>(i)));
        for (int32_t j = 0; j < w; ++j) {
            const int32_t x = std::min(width - 1, SaturatingCast<int32_t>(sx * static_cast<float>(j)));
            out.Pixels[static_cast<size_t>(j) + static_cast<size_t>(i) * static_cast<size_t>(w)] =
                image.Pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width)];
        }
    }
    return out;
}

}  // namespace zelkar::recognition
