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

namespace {

// One pass straight from the grid into the result, cells beyond the grid
// reading as the border: the same values as a pass over the padded copy.
ShortGrid ConvolveOnce(const ShortGrid& grid, const ConvolutionKernel& kernel, int16_t border) {
    const int32_t w = grid.Width, h = grid.Height, kw = kernel.Width, kh = kernel.Height;
    const int32_t ox = kw / 2, oy = kh / 2;
    const int32_t* weights = kernel.Weights.data();
    const int16_t* cells = grid.Cells.data();
    const size_t stride = static_cast<size_t>(w);
    ShortGrid out(w, h);
    auto finish = [&](uint32_t sum) {
        const int32_t b = static_cast<int32_t>(sum);
        return static_cast<int16_t>(SaturatingCast<int32_t>(static_cast<float>(b) * kernel.Scale + 0.5f));
    };
    for (int32_t y = 0; y < h; ++y) {
        const bool rowsInside = y - oy >= 0 && int64_t{y} - oy + kh <= h;
        for (int32_t x = 0; x < w; ++x) {
            uint32_t sum = 0;
            if (rowsInside && x - ox >= 0 && int64_t{x} - ox + kw <= w) {
                const int16_t* top = cells + static_cast<size_t>(y - oy) * stride + static_cast<size_t>(x - ox);
                for (int32_t o = 0; o < kh; ++o) {
                    const int16_t* row = top + static_cast<size_t>(o) * stride;
                    const int32_t* k = weights + static_cast<size_t>(o) * static_cast<size_t>(kw);
                    for (int32_t t = 0; t < kw; ++t)
                        sum += static_cast<uint32_t>(int32_t{row[t]}) * static_cast<uint32_t>(k[t]);
                }
            } else {
                for (int32_t o = 0; o < kh; ++o)
                    for (int32_t t = 0; t < kw; ++t) {
                        const int64_t gx = int64_t{x} + t - ox, gy = int64_t{y} + o - oy;
                        const int32_t v = gx >= 0 && gy >= 0 && gx < w && gy < h
                                              ? cells[static_cast<size_t>(gx) + static_cast<size_t>(gy) * stride]
                                              : border;
                        sum += static_cast<uint32_t>(v) * static_cast<uint32_t>(weights[static_cast<size_t>(o * kw + t)]);
                    }
            }
            out.Cells[static_cast<size_t>(x) + static_cast<size_t>(y) * stride] = finish(sum);
        }
    }
    return out;
}

}  // namespace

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
    if (passes == 1) return ConvolveOnce(grid, kernel, border);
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
