#pragma once
// The image preparation stages: the optional colour clustering, the gray
// conversion every scan starts with and the optional median filter.

#include <cstdint>

#include "recognition/pipeline/read_stage.hpp"

namespace zelkar::recognition {

// Replaces the picture by its black-and-white colour clustering (five
// palette colours); the picture stays as it is when clustering does not apply.
class ColorClusterStage final : public PipelineStage {
public:
    static constexpr int32_t kPaletteColors = 5;
    void Run(ScanContext& context) override;
};

// The picture as gray levels (darkness over white; inverted on request) and
// their histogram.
class GrayConversionStage final : public PipelineStage {
public:
    void Run(ScanContext& context) override;
};

// The median of a square window around every pixel, edges repeated.
class MedianFilterStage final : public PipelineStage {
public:
    void Run(ScanContext& context) override;
    static GrayImage Filter(const GrayImage& image, int32_t window);
    int32_t Window = 3;
};

}  // namespace zelkar::recognition
