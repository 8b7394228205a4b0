#include "graphics/image_attributes.hpp"

#include "util/errors.hpp"

namespace zelkar::graphics {

const ColorMatrix& ImageAttributes::EnsureColorMatrix() {
    if (!colorMatrix) colorMatrix = std::make_shared<ColorMatrix>(ColorMatrix::Identity());
    return *colorMatrix;
}

const ColorMatrix& ImageAttributes::MultiplyColorMatrix(const ColorMatrix* matrix) {
    if (matrix == nullptr) ThrowArgumentNull("matrix");
    EnsureColorMatrix();
    *colorMatrix = ColorMatrix::Multiply(colorMatrix.get(), matrix);
    return *colorMatrix;
}

std::vector<ArgbColor> ImageAttributes::FlattenColorMap() {
    if (!colorMap) colorMap.emplace();
    std::vector<ArgbColor> flat;
    flat.reserve(colorMap->size() * 2);
    for (const auto& [from, to] : *colorMap) {
        flat.push_back(from);
        flat.push_back(to);
    }
    return flat;
}

void ImageAttributesRenderer::RemapPixels(std::span<const ArgbColor> list, std::span<uint32_t> pixels) {
    if (list.size() < 2) return;
    // Work on a copy so a failure leaves the pixels untouched.
    std::vector<uint32_t> out(pixels.begin(), pixels.end());
    for (uint32_t& px : out) {
        for (size_t i = 0; i < list.size(); i += 2) {
            if (i + 1 >= list.size()) throw IndexOutOfRangeException("The colour remap list has an unpaired colour.");
            if (list[i].Value() == px) {
                px = list[i + 1].Value();
                break;
            }
        }
    }
    std::copy(out.begin(), out.end(), pixels.begin());
}

void ImageAttributesRenderer::ThresholdPixels(std::span<uint32_t> pixels, float threshold) {
    if (!(threshold >= 0 && threshold <= 1)) return;
    const float level = threshold * 255.0f;
    for (uint32_t& px : pixels) {
        const float r = static_cast<float>((px >> 16) & 0xFF);
        const float g = static_cast<float>((px >> 8) & 0xFF);
        const float b = static_cast<float>(px & 0xFF);
        const uint32_t rgb = (level <= r || level <= g || level <= b) ? 0x00FFFFFFu : 0u;
        px = (px & 0xFF000000u) | rgb;
    }
}

int32_t ImageAttributesRenderer::OpacityFilterAlpha(float opacity) {
    if (!(opacity >= 0 && opacity < 1)) return -1;
    return static_cast<int32_t>(opacity * 255.0f);
}

}  // namespace zelkar::graphics
