#pragma once
// Small integer kernels applied to 16-bit grids with a constant border.

#include <cstdint>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "util/grids.hpp"

namespace zelkar::recognition {

struct ConvolutionKernel {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<int32_t> Weights;  // row-major, Width x Height
    float Scale = 1.0f;
};

struct KernelConvolution {
    // Sharpening, background (weights sum to 0) and edge kernels, built once.
    static const ConvolutionKernel& First();
    static const ConvolutionKernel& Second();
    static const ConvolutionKernel& Third();

    // Each pass writes (int)(sum * scale + 0.5) as 16 bits; from the second
    // pass on the passes read and write the same grid.
    static ShortGrid Convolve(const ShortGrid& grid, const ConvolutionKernel& kernel, int32_t passes, int16_t border);
    // One pass over the pixels of a gray image (as Convolve of its cells).
    static ShortGrid ConvolveGray(const GrayImage& image, const ConvolutionKernel& kernel, int16_t border);
};

}  // namespace zelkar::recognition
