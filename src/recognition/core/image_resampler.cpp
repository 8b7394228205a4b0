#include "recognition/core/image_resampler.hpp"

#include <algorithm>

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
    const auto p = [&](int32_t x, int32_t y) {
        // The right and lower neighbours are kept inside for one-pixel sides,
        // where their weight is 0.
        x = std::min(x, width - 1);
        y = std::min(y, height - 1);
        return static_cast<float>(image.Pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width)]);
    };
    for (int32_t i = 0; i < h; ++i) {
        const float fy = sy * static_cast<float>(i);
        const int32_t y0 = static_cast<int32_t>(fy);
        const float dy = fy - static_cast<float>(y0);
        for (int32_t j = 0; j < w; ++j) {
            const float fx = sx * static_cast<float>(j);
            const int32_t x0 = static_cast<int32_t>(fx);
            const float dx = fx - static_cast<float>(x0);
            const float a = p(x0, y0), b = p(x0 + 1, y0), c = p(x0, y0 + 1), d = p(x0 + 1, y0 + 1);
            const float v = a * (1 - dx) * (1 - dy) + b * dx * (1 - dy) + c * dy * (1 - dx) + d * dx * dy;
            out.Pixels[static_cast<size_t>(j) + static_cast<size_t>(i) * static_cast<size_t>(w)] =
                static_cast<uint8_t>(std::clamp(SaturatingCast<int32_t>(v), 0, 255));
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
