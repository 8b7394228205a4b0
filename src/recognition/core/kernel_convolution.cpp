#include "recognition/core/kernel_convolution.hpp"

#include <algorithm>

#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

const ConvolutionKernel& KernelConvolution::First() {
    static const ConvolutionKernel k{3, 3, {-1, -1, -1, -1, 18, -1, -1, -1, -1}, 0.1f};
    return k;
}

const ConvolutionKernel& KernelConvolution::Second() {
    static const ConvolutionKernel k{3, 3, {1, 2, 1, 2, -12, 2, 1, 2, 1}, 0.5f};
    return k;
}

const ConvolutionKernel& KernelConvolution::Third() {
    static const ConvolutionKernel k{3, 3, {-1, -1, -1, -1, 8, -1, -1, -1, -1}, 1.0f};
    return k;
}

ShortGrid KernelConvolution::Convolve(const ShortGrid& grid, const ConvolutionKernel& kernel, int32_t passes,
                                      int16_t border) {
    const int32_t kw = kernel.Width, kh = kernel.Height;
    if (kw < 0 || kh < 0 || kernel.Weights.size() != static_cast<size_t>(CheckedSize(kw, kh))) {
        ThrowArgument("kernel", "The kernel's weights do not match its size.");
    }
    if (grid.Cells.size() != static_cast<size_t>(CheckedSize(grid.Width, grid.Height))) {
        ThrowArgument("grid", "The grid's cells do not match its size.");
    }
    const int32_t w = grid.Width, h = grid.Height;
    const int32_t c = std::max(kw, kh);
    const int64_t pw64 = static_cast<int64_t>(w) + 2 * c, ph64 = static_cast<int64_t>(h) + 2 * c;
    if (pw64 > 2147483647 || ph64 > 2147483647) ThrowArgumentOutOfRange("grid", "The grid is too large.");
    const int32_t pw = static_cast<int32_t>(pw64), ph = static_cast<int32_t>(ph64);
    ShortGrid first(pw, ph, border), second(pw, ph, border);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) first.At(c + x, c + y) = grid.At(x, y);
    }
    const ShortGrid* source = &first;
    if (passes > 0) {
        for (int32_t pass = 0; pass < passes; ++pass) {
            for (int32_t y = 0; y < h; ++y) {
                for (int32_t x = 0; x < w; ++x) {
                    int32_t b = 0;
                    for (int32_t o = 0; o < kh; ++o) {
                        for (int32_t t = 0; t < kw; ++t) {
                            const int32_t v = source->At(c + x + t - kw / 2, c + y + o - kh / 2);
                            b = WrappingAdd(b, WrappingMul(v, kernel.Weights[static_cast<size_t>(o * kw + t)]));
                        }
                    }
                    const int32_t value = SaturatingCast<int32_t>(static_cast<float>(b) * kernel.Scale + 0.5f);
                    second.At(c + x, c + y) = static_cast<int16_t>(value);
                }
            }
            source = &second;
        }
    }
    ShortGrid out(w, h);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) out.At(x, y) = source->At(c + x, c + y);
    }
    return out;
}

}  // namespace zelkar::recognition
