#include "recognition/core/gray_image.hpp"

#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

GrayImage::GrayImage(int32_t width, int32_t height, uint8_t fill) : Width(width), Height(height) {
    Pixels.assign(static_cast<size_t>(CheckedSize(width, height, 2147483647u)), fill);
}

GrayImage::GrayImage(int32_t width, int32_t height, std::vector<uint8_t> pixels)
    : Width(width), Height(height), Pixels(std::move(pixels)) {
    if (width < 0 || height < 0) ThrowArgumentOutOfRange(width < 0 ? "width" : "height", "Negative image size.");
}

}  // namespace zelkar::recognition
