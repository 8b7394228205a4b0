/*
 * Applies small integer kernels to gray pixels or 16-bit cells, with a constant border value
 * standing in for cells outside the grid. Both entry points first check the kernel against its
 * weights; ConvolveGray and a single pass of Convolve then go to ConvolveOnce, while other pass
 * counts work in padded grids. ConvolveOnce sends edge cells through a bounds-tested path and
 * inner cells through direct loops, with an SSE2 loop for 3 x 3 kernels on bytes when
 * BytePathExact allows it. The paths must agree on the wrapped integer sum and the float rounding,
 * so a change to one belongs in the others too.
 */
#include "recognition/core/kernel_convolution.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "recognition/core/image_ops.hpp"

#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

const ConvolutionKernel& KernelConvolution::First() {
    // The weights sum to 10 and the scale is 0.1, so a flat area keeps its level: cells of 100 sum
    // to 1000, which becomes 100.5 and is cut to 100.
    static const ConvolutionKernel k{3, 3, {-1, -1, -1, -1, 18, -1, -1, -1, -1}, 0.1f};
    return k;
}

const ConvolutionKernel& KernelConvolution::Second() {
    // A cell 10 above eight equal neighbours sums to -120; half of that plus 0.5 is -59.5, which
    // truncates toward zero to -59.
    static const ConvolutionKernel k{3, 3, {1, 2, 1, 2, -12, 2, 1, 2, 1}, 0.5f};
    return k;
}

const ConvolutionKernel& KernelConvolution::Third() {
    // These weights also sum to 0, so flat areas vanish, and a cell 10 above its neighbours gives
    // 80.
    static const ConvolutionKernel k{3, 3, {-1, -1, -1, -1, 8, -1, -1, -1, -1}, 1.0f};
    return k;
}

namespace {

// (int)(sum * scale + 0.5), saturated, as 16 bits.
inline int16_t Finish(uint32_t sum, float scale) {
    // The wrapped sum becomes signed only here. Saturation is to 32 bits; the cast to 16 bits then
    // keeps the low half, so 40000 becomes -25536, not 32767.
    return static_cast<int16_t>(SaturatingCast<int32_t>(static_cast<float>(static_cast<int32_t>(sum)) * scale + 0.5f));
}

#if defined(__SSE2__)
// Whether the byte path below gives Finish's values: weights in 16 bits (so
// pairs of products sum in 32-bit lanes without overflow) and every scaled
// sum within 32 bits (so truncation needs no saturation).
bool BytePathExact(const uint32_t* k, float scale) {
    // The largest absolute sum that bytes can produce. For the kernel of First it is 255 * 26 =
    // 6630, or 663 after scaling.
    double reach = 0;
    for (size_t i = 0; i < 9; ++i) {
        const auto v = static_cast<int32_t>(k[i]);
        if (v < -32768 || v > 32767) return false;
        reach += 255.0 * std::abs(static_cast<double>(v));
    }
    // Stopping at 2^30 leaves room below 2^31 for the added half and for float rounding.
    return std::fabs(static_cast<double>(scale)) * reach < 0x1p30;
}

// Columns [x, end) of a 3 x 3 pass over byte rows, eight a step: the sum in
// 32-bit lanes from products paired in 16 bits (the same integer), then
// Finish's float operations; the 16-bit result wraps as the scalar cast
// does. Returns the first column not done.
size_t ThreeByThreeBytes(const uint8_t* r0, const uint8_t* r1, const uint8_t* r2, size_t x, size_t end,
                         const uint32_t* k, float scale, int16_t* row) {
    // Two weights share each 32-bit lane, the first in the low half, because _mm_madd_epi16
    // multiplies matching 16-bit halves and adds the two products.
    const auto pair = [](uint32_t a, uint32_t b) {
        return _mm_set1_epi32(static_cast<int32_t>((a & 0xFFFFu) | (b << 16)));
    };
    // The weight pairs must follow the same order as the cell pairs unpacked in sums; the ninth
    // weight has no partner and is paired with 0.
    const __m128i w01 = pair(k[0], k[1]), w23 = pair(k[2], k[3]), w45 = pair(k[4], k[5]), w67 = pair(k[6], k[7]),
                  w8 = pair(k[8], 0);
    const __m128i zero = _mm_setzero_si128();
    const __m128 scales = _mm_set1_ps(scale), half = _mm_set1_ps(0.5f);
    const auto bytes = [&](const uint8_t* p) {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
    };
    const auto finish = [&](__m128i sum) {
        const __m128i v = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(sum), scales), half));
        // Sign-extending the low 16 bits keeps _mm_packs_epi32 from saturating: 40000 is already
        // -25536 when packed, where the pack alone would store 32767.
        return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
    };
    // Reads columns x - 1 .. x + 8: at most end, the last inner column + 1.
    for (; x + 8 <= end; x += 8) {
        const __m128i a0 = bytes(r0 + x - 1), b0 = bytes(r0 + x), c0 = bytes(r0 + x + 1);
        const __m128i a1 = bytes(r1 + x - 1), b1 = bytes(r1 + x), c1 = bytes(r1 + x + 1);
        const __m128i a2 = bytes(r2 + x - 1), b2 = bytes(r2 + x), c2 = bytes(r2 + x + 1);
        const auto sums = [&](auto unpack) {
            __m128i s = _mm_madd_epi16(unpack(a0, b0), w01);
            s = _mm_add_epi32(s, _mm_madd_epi16(unpack(c0, a1), w23));
            s = _mm_add_epi32(s, _mm_madd_epi16(unpack(b1, c1), w45));
            s = _mm_add_epi32(s, _mm_madd_epi16(unpack(a2, b2), w67));
            return _mm_add_epi32(s, _mm_madd_epi16(unpack(c2, zero), w8));
        };
        // The low unpack covers columns x to x + 3 and the high one x + 4 to x + 7, so lo must be
        // packed before hi.
        const __m128i lo = sums([](__m128i a, __m128i b) { return _mm_unpacklo_epi16(a, b); });
        const __m128i hi = sums([](__m128i a, __m128i b) { return _mm_unpackhi_epi16(a, b); });
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_packs_epi32(finish(lo), finish(hi)));
    }
    return x;
}
#endif

// One pass straight from the cells into the result, cells beyond the grid
// reading as the border: the same values as a pass over the padded copy.
template <class Cell>
ShortGrid ConvolveOnce(const Cell* cells, int32_t w, int32_t h, const ConvolutionKernel& kernel, int16_t border) {
    const int32_t kw = kernel.Width, kh = kernel.Height;
    // With an even size the window reaches further left and up: a width of 4 covers x - 2 to x +
    // 1.
    const int32_t ox = kw / 2, oy = kh / 2;
    const int32_t* weights = kernel.Weights.data();
    const float scale = kernel.Scale;
    const size_t stride = static_cast<size_t>(w);
    ShortGrid out(w, h);
    // Reads one cell, or the border beyond the grid.
    auto cell = [&](int64_t gx, int64_t gy) -> int32_t {
        return gx >= 0 && gy >= 0 && gx < w && gy < h ? int32_t{cells[static_cast<size_t>(gx) + static_cast<size_t>(gy) * stride]}
                                                      : border;
    };
    auto general = [&](int32_t x, int32_t y) {
        // Summed unsigned so that overflow wraps instead of being undefined; the low 32 bits match
        // those of a signed sum.
        uint32_t sum = 0;
        for (int32_t o = 0; o < kh; ++o)
            for (int32_t t = 0; t < kw; ++t)
                sum += static_cast<uint32_t>(cell(int64_t{x} + t - ox, int64_t{y} + o - oy)) *
                       static_cast<uint32_t>(weights[static_cast<size_t>(o * kw + t)]);
        return Finish(sum, scale);
    };
#if defined(__SSE2__)
    uint32_t kernelWeights[9] = {};
    bool bytePath = false;
    if (kw == 3 && kh == 3) {
        for (size_t i = 0; i < 9; ++i) kernelWeights[i] = static_cast<uint32_t>(weights[i]);
        bytePath = BytePathExact(kernelWeights, scale);
    }
#endif
    // Columns whose whole window lies inside the grid.
    const int32_t x0 = std::min(ox, w), x1 = std::max(x0, static_cast<int32_t>(std::min<int64_t>(w, int64_t{w} - kw + ox + 1)));
    // For w = 10 and a 3-wide kernel, x0 is 1 and x1 is 9. If the kernel is wider than the grid,
    // x0 equals x1 and the edge loops do the whole row.
    for (int32_t y = 0; y < h; ++y) {
        int16_t* row = out.Cells.data() + static_cast<size_t>(y) * stride;
        const bool rowsInside = y - oy >= 0 && int64_t{y} - oy + kh <= h;
        if (!rowsInside) {
            for (int32_t x = 0; x < w; ++x) row[x] = general(x, y);
            continue;
        }
        for (int32_t x = 0; x < x0; ++x) row[x] = general(x, y);
        // This pointer is formed only after rowsInside holds; for a row near the top, y - oy would
        // be negative.
        const Cell* top = cells + static_cast<size_t>(y - oy) * stride;
        if (kw == 3 && kh == 3) {
            // Here ox = 1: column x reads x - 1 .. x + 1.
            const Cell* r0 = top;
            const Cell* r1 = top + stride;
            const Cell* r2 = r1 + stride;
            const uint32_t k0 = static_cast<uint32_t>(weights[0]), k1 = static_cast<uint32_t>(weights[1]),
                           k2 = static_cast<uint32_t>(weights[2]), k3 = static_cast<uint32_t>(weights[3]),
                           k4 = static_cast<uint32_t>(weights[4]), k5 = static_cast<uint32_t>(weights[5]),
                           k6 = static_cast<uint32_t>(weights[6]), k7 = static_cast<uint32_t>(weights[7]),
                           k8 = static_cast<uint32_t>(weights[8]);
            auto u = [](Cell c) { return static_cast<uint32_t>(int32_t{c}); };
            int32_t x = x0;
#if defined(__SSE2__)
            // Only byte cells qualify, since BytePathExact bases its bound on values up to 255.
            // The scalar loop below finishes the fewer than eight columns left over.
            if constexpr (std::is_same_v<Cell, uint8_t>) {
                if (bytePath)
                    x = static_cast<int32_t>(ThreeByThreeBytes(r0, r1, r2, static_cast<size_t>(x0),
                                                               static_cast<size_t>(x1), kernelWeights, scale, row));
            }
#endif
            for (; x < x1; ++x) {
                // x is at least 1 here, because x0 is 0 only for an empty row, so x - 1 cannot
                // wrap.
                const size_t l = static_cast<size_t>(x - 1), m = l + 1, r = l + 2;
                const uint32_t sum = u(r0[l]) * k0 + u(r0[m]) * k1 + u(r0[r]) * k2 + u(r1[l]) * k3 + u(r1[m]) * k4 +
                                     u(r1[r]) * k5 + u(r2[l]) * k6 + u(r2[m]) * k7 + u(r2[r]) * k8;
                row[x] = Finish(sum, scale);
            }
        } else {
            for (int32_t x = x0; x < x1; ++x) {
                uint32_t sum = 0;
                for (int32_t o = 0; o < kh; ++o) {
                    const Cell* line = top + static_cast<size_t>(o) * stride + static_cast<size_t>(x - ox);
                    const int32_t* k = weights + static_cast<size_t>(o) * static_cast<size_t>(kw);
                    for (int32_t t = 0; t < kw; ++t)
                        sum += static_cast<uint32_t>(int32_t{line[t]}) * static_cast<uint32_t>(k[t]);
                }
                row[x] = Finish(sum, scale);
            }
        }
        for (int32_t x = x1; x < w; ++x) row[x] = general(x, y);
    }
    return out;
}

// ConvolveOnce and Convolve index the weights without bounds tests, so this has to run before
// either reads them. Negative sides are refused before the size is computed.
void CheckKernel(const ConvolutionKernel& kernel) {
    const int32_t kw = kernel.Width, kh = kernel.Height;
    if (kw < 0 || kh < 0 || kernel.Weights.size() != static_cast<size_t>(CheckedSize(kw, kh))) {
        ThrowArgument("kernel", "The kernel's weights do not match its size.");
    }
}

}  // namespace

ShortGrid KernelConvolution::ConvolveGray(const GrayImage& image, const ConvolutionKernel& kernel, int16_t border) {
    CheckKernel(kernel);
    // The returned count is not used; the call is made for its check, before the raw pixel pointer
    // is read.
    ImageOps::CheckedPixelCount(image);
    return ConvolveOnce(image.Pixels.data(), image.Width, image.Height, kernel, border);
}

ShortGrid KernelConvolution::Convolve(const ShortGrid& grid, const ConvolutionKernel& kernel, int32_t passes,
                                      int16_t border) {
    CheckKernel(kernel);
    const int32_t kw = kernel.Width, kh = kernel.Height;
    if (grid.Cells.size() != static_cast<size_t>(CheckedSize(grid.Width, grid.Height))) {
        ThrowArgument("grid", "The grid's cells do not match its size.");
    }
    const int32_t w = grid.Width, h = grid.Height;
    // The margin on each side is the longer kernel side, more than a window reaches, so no read
    // needs a bounds test. A 10 x 10 grid with a 3 x 3 kernel is padded to 16 x 16.
    const int32_t c = std::max(kw, kh);
    const int64_t pw64 = static_cast<int64_t>(w) + 2 * c, ph64 = static_cast<int64_t>(h) + 2 * c;
    if (pw64 > 2147483647 || ph64 > 2147483647) ThrowArgumentOutOfRange("grid", "The grid is too large.");
    if (passes == 1) return ConvolveOnce(grid.Cells.data(), w, h, kernel, border);
    const int32_t pw = static_cast<int32_t>(pw64), ph = static_cast<int32_t>(ph64);
    // Both grids start filled with the border, because later passes read the margin of second,
    // which no pass writes.
    ShortGrid first(pw, ph, border), second(pw, ph, border);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) first.At(c + x, c + y) = grid.At(x, y);
    }
    const ShortGrid* source = &first;
    if (passes > 0) {
        // The first pass reads first and writes second. Later passes update second in place, so a
        // cell sees new values above and to its left but old ones below and to its right; changing
        // the scan order would change the result.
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
    // With zero or negative passes, source still points at first, so the result is a copy of the
    // input.
    ShortGrid out(w, h);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) out.At(x, y) = source->At(c + x, c + y);
    }
    return out;
}

}  // namespace zelkar::recognition
