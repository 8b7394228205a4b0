/*
 * Does the pixel work on whole gray images: conversion to and from number grids, padding, scaling,
 * smoothing, turning, cropping and difference profiles, with distances between bit patterns and
 * byte strings beside it. Image functions return a new image or list and leave their input as it
 * was, so calls can be chained. Those that index a GrayImage first call CheckedPixelCount, which
 * makes sure the array holds exactly width times height bytes; the unchecked indexing after it
 * rests on that. FloatToGray and ShortToGray instead stop at the shorter of their two arrays. No
 * state is kept between calls.
 */
#include "recognition/core/image_ops.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "recognition/core/integral_image.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

// Negative sides are refused before the product is formed, and the array must match exactly: a
// longer one fails as well as a shorter one. The returned count can therefore bound a plain loop
// over Pixels.
size_t ImageOps::CheckedPixelCount(const GrayImage& image) {
    if (image.Width < 0 || image.Height < 0) ThrowArgumentOutOfRange("image", "Negative image size.");
    const uint64_t n = CheckedSize(image.Width, image.Height, 2147483647u);
    if (image.Pixels.size() != n) ThrowArgument("image", "The pixel array does not match the image size.");
    return static_cast<size_t>(n);
}

namespace {

// Both factors are widened before the multiplication. The coordinates must not be negative, since
// the cast would turn them into huge offsets.
inline size_t Index(const GrayImage& image, int32_t x, int32_t y) {
    return static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(image.Width);
}

inline int32_t Saturate32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

// ---- Conversions ----------------------------------------------------------------

GrayImage ImageOps::FloatToGray(const FloatGrid& grid) {
    GrayImage out(grid.Width, grid.Height);
    const size_t n = std::min(out.Pixels.size(), grid.Cells.size());
    for (size_t i = 0; i < n; ++i) {
        float v = grid.Cells[i] + 0.5f;
        // Written as a negated comparison because every comparison with NaN is false. Both limits
        // are applied before the cast to an integer, which is undefined for values out of range.
        // Adding 0.5 first rounds halves up: 2.5 becomes 3, and 254.6 becomes 255.1 and is cut to
        // 255.
        if (!(v >= 0.0f)) v = 0.0f;  // also NaN
        if (v > 255.0f) v = 255.0f;
        out.Pixels[i] = static_cast<uint8_t>(static_cast<int32_t>(v));
    }
    return out;
}

ShortGrid ImageOps::ToShortGrid(const GrayImage& image) {
    const size_t n = CheckedPixelCount(image);
    ShortGrid out(image.Width, image.Height);
    for (size_t i = 0; i < n; ++i) out.Cells[i] = image.Pixels[i];
    return out;
}

GrayImage ImageOps::ShortToGray(const ShortGrid& grid) {
    GrayImage out(grid.Width, grid.Height);
    const size_t n = std::min(out.Pixels.size(), grid.Cells.size());
    // Clamped in 16-bit lanes (it vectorises).
    const int16_t* from = grid.Cells.data();
    uint8_t* to = out.Pixels.data();
    // Without the clamp the cast would keep only the low byte, and 300 would turn into 44.
    for (size_t i = 0; i < n; ++i) to[i] = static_cast<uint8_t>(std::clamp<int16_t>(from[i], 0, 255));
    return out;
}

// ---- Geometry -------------------------------------------------------------------

GrayImage ImageOps::Pad(const GrayImage& image, int32_t n, uint8_t value) {
    CheckedPixelCount(image);
    if (n < 0) ThrowArgumentOutOfRange("n", "The padding must not be negative.");
    // The sum is formed in 64 bits because the width plus twice the padding can exceed 32 bits;
    // the test below runs before anything is narrowed.
    const int64_t w = static_cast<int64_t>(image.Width) + 2 * static_cast<int64_t>(n);
    const int64_t h = static_cast<int64_t>(image.Height) + 2 * static_cast<int64_t>(n);
    if (w > std::numeric_limits<int32_t>::max() || h > std::numeric_limits<int32_t>::max()) {
        ThrowArgumentOutOfRange("n", "The padded image is too large.");
    }
    GrayImage out(static_cast<int32_t>(w), static_cast<int32_t>(h), value);
    for (int32_t y = 0; y < image.Height; ++y) {
        // Each source row moves n to the right and n down, so a 10 x 5 image padded by 3 becomes
        // 16 x 11 with its first pixel at (3, 3). The border keeps the value that out was filled
        // with.
        std::copy_n(image.Pixels.begin() + static_cast<ptrdiff_t>(Index(image, 0, y)), image.Width,
                    out.Pixels.begin() + static_cast<ptrdiff_t>(Index(out, n, y + n)));
    }
    return out;
}

// For a >= 0 and b > 0 this rounds the quotient up: 10 / 4 leaves 2 and gives 3, while 8 / 4 gives
// 2. A zero divisor already fails in CheckedDiv, which is how the two scaling functions refuse n =
// 0.
int32_t ImageOps::CeilDiv(int32_t a, int32_t b) {
    const int32_t q = CheckedDiv(a, b);
    return CheckedMod(a, b) > 0 ? q + 1 : q;
}

GrayImage ImageOps::DownscaleMean(const GrayImage& image, int32_t n) {
    CheckedPixelCount(image);
    const int32_t ow = CeilDiv(image.Width, n);
    const int32_t oh = CeilDiv(image.Height, n);
    GrayImage out(ow, oh);
    for (int32_t oy = 0; oy < oh; ++oy) {
        const int32_t y0 = oy * n, y1 = std::min(image.Height, y0 + n);
        for (int32_t ox = 0; ox < ow; ++ox) {
            // The last block of a row may be cut off by the border: at width 10 and n = 4 the
            // blocks start at 0, 4 and 8, and the third has two columns. Its mean is taken over
            // the pixels it really has, because count grows with the cut width.
            const int32_t x0 = ox * n, x1 = std::min(image.Width, x0 + n);
            int64_t sum = 0, count = 0;
            for (int32_t y = y0; y < y1; ++y) {
                for (int32_t x = x0; x < x1; ++x) sum += image.Pixels[Index(image, x, y)];
                count += x1 - x0;
            }
            out.Pixels[Index(out, ox, oy)] = static_cast<uint8_t>(count > 0 ? sum / count : 0);
        }
    }
    return out;
}

GrayImage ImageOps::Subsample(const GrayImage& image, int32_t n) {
    CheckedPixelCount(image);
    const int32_t ow = CeilDiv(image.Width, n);
    const int32_t oh = CeilDiv(image.Height, n);
    GrayImage out(ow, oh);
    for (int32_t y = 0; y < oh; ++y) {
        // Keeps the first pixel of each n x n block. The last index, n * (ow - 1), is below the
        // width because ow is rounded up, so no border test is needed: width 10 and n = 4 read
        // columns 0, 4 and 8.
        for (int32_t x = 0; x < ow; ++x) out.Pixels[Index(out, x, y)] = image.Pixels[Index(image, n * x, n * y)];
    }
    return out;
}

GrayImage ImageOps::BoxMean(const GrayImage& image, int32_t r) {
    // Sliding column and row sums in integers: the same exact window sums as
    // an integral image, in one pass and without its table.
    CheckedPixelCount(image);
    const int32_t w = image.Width, h = image.Height;
    GrayImage out(w, h);
    // An empty image returns before the radius is looked at, so a negative radius fails only when
    // there are pixels.
    if (w == 0 || h == 0) return out;
    if (r < 0) ThrowArgumentOutOfRange("r", "The window radius must not be negative.");
    std::vector<int64_t> columns(static_cast<size_t>(w), 0);
    const auto row = [&](int32_t y) { return image.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w); };
    // Starts columns with the window of row 0, which is rows 0 to r. From then on columns[x] holds
    // the sum of column x over the rows y - r to y + r that exist.
    for (int32_t y = 0; y < std::min<int64_t>(h, int64_t{r} + 1); ++y)
        for (int32_t x = 0; x < w; ++x) columns[static_cast<size_t>(x)] += row(y)[x];
    for (int32_t y = 0; y < h; ++y) {
        if (y > 0) {
            // The window moves down by one row: with r = 1, going to y = 2 adds row 3 and takes
            // away row 0. 64 bits keep y + r from overflowing for a very large radius.
            const int64_t enter = int64_t{y} + r, leave = int64_t{y} - r - 1;
            if (enter < h)
                for (int32_t x = 0; x < w; ++x) columns[static_cast<size_t>(x)] += row(static_cast<int32_t>(enter))[x];
            if (leave >= 0)
                for (int32_t x = 0; x < w; ++x) columns[static_cast<size_t>(x)] -= row(static_cast<int32_t>(leave))[x];
        }
        // The number of rows inside the image, so that border means are not darkened by missing
        // pixels. With h = 5 and r = 1 it is 2 at y = 0, 3 at y = 2 and 2 at y = 4; cols below
        // works the same way.
        const int64_t rows = std::min<int64_t>(h, int64_t{y} + r + 1) - std::max<int64_t>(0, int64_t{y} - r);
        int64_t sum = 0;
        // The sum starts afresh in each row with columns 0 to r, then slides to the right as the
        // column sums slid down.
        for (int32_t x = 0; x < std::min<int64_t>(w, int64_t{r} + 1); ++x) sum += columns[static_cast<size_t>(x)];
        uint8_t* target = out.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int32_t x = 0; x < w; ++x) {
            if (x > 0) {
                const int64_t enter = int64_t{x} + r, leave = int64_t{x} - r - 1;
                if (enter < w) sum += columns[static_cast<size_t>(enter)];
                if (leave >= 0) sum -= columns[static_cast<size_t>(leave)];
            }
            const int64_t cols = std::min<int64_t>(w, int64_t{x} + r + 1) - std::max<int64_t>(0, int64_t{x} - r);
            const float m = std::clamp(static_cast<float>(static_cast<double>(sum)) / static_cast<float>(static_cast<double>(cols * rows)), 0.0f, 255.0f);
            target[x] = static_cast<uint8_t>(static_cast<int32_t>(m + 0.5f));
        }
    }
    return out;
}

// Goes over the output and asks which source pixel belongs at each place, so the result has no
// holes; places that fall outside the source keep the fill value. The turn is about output pixel
// (0, 0), which reads the source at (dx, dy). The nearest pixel is taken, without blending.
GrayImage ImageOps::RotateInto(const GrayImage& image, int32_t width, int32_t height, uint8_t fill, bool direction,
                               float dx, float dy, double angle) {
    CheckedPixelCount(image);
    GrayImage out(width, height, fill);
    const float c = static_cast<float>(std::cos(angle));
    const float s = static_cast<float>(std::sin(angle));
    // The flag swaps the sign of the sine and so the sense of the turn. At angle pi/2 with
    // direction true, output (j, i) reads the source at (i + dx, dy - j).
    const float g = direction ? s : -s;
    const float f = direction ? -s : s;
    for (int32_t i = 0; i < height; ++i) {
        for (int32_t j = 0; j < width; ++j) {
            const float fj = static_cast<float>(j), fi = static_cast<float>(i);
            const int32_t x = SaturatingCast<int32_t>(c * fj + g * fi + 0.5f + dx);
            const int32_t y = SaturatingCast<int32_t>(f * fj + c * fi + 0.5f + dy);
            if (x >= 0 && x < image.Width && y >= 0 && y < image.Height) {
                out.Pixels[Index(out, j, i)] = image.Pixels[Index(image, x, y)];
            }
        }
    }
    return out;
}

namespace {

#if defined(__SSE2__)
// The 8 x 8 block of `in` at (x, y) turned a quarter anticlockwise into
// `out`: column x + j of the block becomes row W - 1 - x - j of the output,
// read down the block's rows.
void TurnBlock(const GrayImage& in, GrayImage& out, int32_t x, int32_t y) {
    const auto inStride = static_cast<size_t>(in.Width), outStride = static_cast<size_t>(out.Width);
    const uint8_t* src = in.Pixels.data() + static_cast<size_t>(y) * inStride + static_cast<size_t>(x);
    __m128i r[8];
    // Loads exactly 8 bytes from each row. Nothing is tested here: the caller must pass a block
    // that lies wholly inside the image.
    for (size_t i = 0; i < 8; ++i) r[i] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i * inStride));
    // Three rounds of interleaving transpose the block: bytes of two rows, then pairs from four
    // rows, then groups of four from all eight. Afterwards each register holds two complete
    // columns.
    const __m128i t0 = _mm_unpacklo_epi8(r[0], r[1]), t1 = _mm_unpacklo_epi8(r[2], r[3]);
    const __m128i t2 = _mm_unpacklo_epi8(r[4], r[5]), t3 = _mm_unpacklo_epi8(r[6], r[7]);
    const __m128i u0 = _mm_unpacklo_epi16(t0, t1), u1 = _mm_unpackhi_epi16(t0, t1);
    const __m128i u2 = _mm_unpacklo_epi16(t2, t3), u3 = _mm_unpackhi_epi16(t2, t3);
    // Columns 0-1, 2-3, 4-5, 6-7 of the block, eight rows each.
    const __m128i columns[4] = {_mm_unpacklo_epi32(u0, u2), _mm_unpackhi_epi32(u0, u2), _mm_unpacklo_epi32(u1, u3),
                                _mm_unpackhi_epi32(u1, u3)};
    // The source row becomes the output column, so writing starts at column y.
    uint8_t* dst = out.Pixels.data() + static_cast<size_t>(y);
    for (int32_t j = 0; j < 8; ++j) {
        const __m128i pair = columns[j / 2];
        // The store below writes only the low 8 bytes, so an odd column is first shifted down from
        // the upper half.
        const __m128i column = (j % 2 == 0) ? pair : _mm_srli_si128(pair, 8);
        const auto row = static_cast<size_t>(in.Width - 1 - x - j);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + row * outStride), column);
    }
}
#endif

}  // namespace

// Output pixel (x, y) comes from source pixel (W - 1 - y, x), a quarter turn anticlockwise: in a 3
// x 2 image the top right pixel (2, 0) moves to (0, 0). Width and height change places.
GrayImage ImageOps::Rotate90(const GrayImage& image) {
    CheckedPixelCount(image);
    GrayImage out(image.Height, image.Width);
    // In tiles, so that the column reads stay in cache; whole 8 x 8 blocks
    // of the source turned in registers where the instructions are there.
    constexpr int32_t kTile = 64;
    for (int32_t y0 = 0; y0 < out.Height; y0 += kTile) {
        const int32_t y1 = std::min(out.Height, y0 + kTile);
        for (int32_t x0 = 0; x0 < out.Width; x0 += kTile) {
            const int32_t x1 = std::min(out.Width, x0 + kTile);
            int32_t y = y0;
#if defined(__SSE2__)
            // Output rows y .. y + 7 are source columns W - 1 - y - 7 .. W - 1 - y.
            for (; y + 8 <= y1; y += 8) {
                int32_t x = x0;
                // With W = 20 and y = 0 the block covers source columns 12 to 19, which TurnBlock
                // writes to output rows 7 down to 0.
                for (; x + 8 <= x1; x += 8) TurnBlock(image, out, image.Width - 8 - y, x);
                for (int32_t yy = y; yy < y + 8; ++yy) {
                    uint8_t* row = out.Pixels.data() + Index(out, 0, yy);
                    const int32_t column = image.Width - 1 - yy;
                    for (int32_t xx = x; xx < x1; ++xx) row[xx] = image.Pixels[Index(image, column, xx)];
                }
            }
#endif
            // Takes the rows left over by the blocks, or all rows of the tile where the block loop
            // is not compiled in, since y then still equals y0.
            for (; y < y1; ++y) {
                uint8_t* row = out.Pixels.data() + Index(out, 0, y);
                const int32_t column = image.Width - 1 - y;
                for (int32_t x = x0; x < x1; ++x) row[x] = image.Pixels[Index(image, column, x)];
            }
        }
    }
    return out;
}

Rectangle ImageOps::ClipRectangle(const Rectangle& rect, int32_t width, int32_t height) {
    const int64_t x = std::max<int64_t>(rect.X, 0);
    const int64_t y = std::max<int64_t>(rect.Y, 0);
    // Right edge minus left edge, in 64 bits because X + Width may overflow. X = -5 with Width 20
    // in an image 10 wide gives x = 0 and w = 10. Without overlap the result can be negative: X =
    // 12 with Width 5 gives 10 - 12 = -2, so callers must test the sign.
    const int64_t w = std::min<int64_t>(width, static_cast<int64_t>(rect.X) + rect.Width) - x;
    const int64_t h = std::min<int64_t>(height, static_cast<int64_t>(rect.Y) + rect.Height) - y;
    return Rectangle{static_cast<int32_t>(x), static_cast<int32_t>(y), Saturate32(w), Saturate32(h)};
}

Rectangle ImageOps::ClipToImage(const GrayImage& image, const Rectangle& rect) {
    return ClipRectangle(rect, image.Width, image.Height);
}

GrayImage ImageOps::Crop(const GrayImage& image, const Rectangle& rect) {
    CheckedPixelCount(image);
    // Unlike ClipRectangle, this refuses a rectangle that sticks out instead of trimming it. The
    // row copies below have no further test and depend on it.
    if (rect.X < 0 || rect.Y < 0 || static_cast<int64_t>(rect.X) + rect.Width > image.Width ||
        static_cast<int64_t>(rect.Y) + rect.Height > image.Height) {
        ThrowArgument("rect", "The rectangle does not lie inside the image.");
    }
    // The rows appended one after the other: no fill before the copy.
    std::vector<uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(CheckedSize(rect.Width, rect.Height, 2147483647u)));
    for (int32_t y = 0; y < rect.Height && rect.Width > 0; ++y) {
        const auto row = image.Pixels.begin() + static_cast<ptrdiff_t>(Index(image, rect.X, rect.Y + y));
        pixels.insert(pixels.end(), row, row + rect.Width);
    }
    return GrayImage(rect.Width, rect.Height, std::move(pixels));
}

// Turns a pixel to 0 when more than n pixels of its 3 x 3 neighbourhood, itself included, are 0.
// With n = 0 a single dark neighbour is enough; with n = 8 all nine must be dark, so nothing
// changes. Other values count as not dark, and pixels are never lightened.
GrayImage ImageOps::DilateDark(const GrayImage& image, int32_t n) {
    CheckedPixelCount(image);
    GrayImage out(image.Width, image.Height, image.Pixels);
    const size_t w = static_cast<size_t>(image.Width);
    if (w == 0) return out;
    // Dark pixels of each column within the rows y - 1 .. y + 1, then the
    // sums of three neighbouring columns.
    std::vector<int32_t> columns(w);
    for (int32_t y = 0; y < image.Height; ++y) {
        std::fill(columns.begin(), columns.end(), 0);
        for (int32_t v = std::max(0, y - 1); v <= std::min(image.Height - 1, y + 1); ++v) {
            // Counts are read from the source and written to a copy, so a pixel darkened here does
            // not spread further in the same call.
            const uint8_t* row = image.Pixels.data() + Index(image, 0, v);
            for (size_t x = 0; x < w; ++x) columns[x] += row[x] == 0;
        }
        uint8_t* target = out.Pixels.data() + Index(out, 0, y);
        for (size_t x = 0; x < w; ++x) {
            // Neighbours beyond the left or right border count as not dark, as do the rows left
            // out above.
            const int32_t count = columns[x] + (x > 0 ? columns[x - 1] : 0) + (x + 1 < w ? columns[x + 1] : 0);
            if (count > n) target[x] = 0;
        }
    }
    return out;
}

// ---- Lines and profiles ---------------------------------------------------------

std::vector<Point> ImageOps::LinePoints(Point p1, Point p2) {
    std::vector<Point> points;
    // The points are used as given, without the clamping of GrayImage's method of the same name,
    // so they may lie outside an image.
    WalkLine(p1, p2, [&](Point p) { points.push_back(p); });
    return points;
}

GrayImage ImageOps::SampleLine(const GrayImage& image, Point p1, Point p2, uint8_t fill) {
    CheckedPixelCount(image);
    std::vector<uint8_t> values;
    WalkLine(p1, p2, [&](Point p) {
        // Points outside yield the fill value instead of being skipped, so the result keeps one
        // value per step and a position in it still tells the distance walked.
        const bool inside = p.X >= 0 && p.Y >= 0 && p.X < image.Width && p.Y < image.Height;
        values.push_back(inside ? image.Pixels[Index(image, p.X, p.Y)] : fill);
    });
    // The length is taken before the vector is moved away.
    const int32_t n = static_cast<int32_t>(values.size());
    return GrayImage(n, 1, std::move(values));
}

std::vector<int32_t> ImageOps::RowDifferenceProfile(const GrayImage& image) {
    CheckedPixelCount(image);
    if (image.Height == 1) ThrowArgumentOutOfRange("image", "A row profile needs at least two rows.");
    std::vector<int32_t> profile(static_cast<size_t>(image.Height), 0);
    for (int32_t y = 0; y < image.Height; ++y) {
        // The last row has no successor and is compared with the one above, so it repeats the
        // value before it: a one-column image of 10, 40, 35 gives 30, 5, 5. A single row would
        // have no partner at all, which is why it is refused above.
        const int32_t other = y < image.Height - 1 ? y + 1 : y - 1;
        int64_t sum = 0;
        for (int32_t x = 0; x < image.Width; ++x) {
            sum += std::abs(image.Pixels[Index(image, x, y)] - image.Pixels[Index(image, x, other)]);
        }
        profile[static_cast<size_t>(y)] = Saturate32(sum);
    }
    return profile;
}

std::vector<int32_t> ImageOps::ColumnDifferenceProfile(const GrayImage& image) {
    CheckedPixelCount(image);
    if (image.Width == 1) ThrowArgumentOutOfRange("image", "A column profile needs at least two columns.");
    std::vector<int32_t> profile(static_cast<size_t>(image.Width), 0);
    for (int32_t x = 0; x < image.Width; ++x) {
        // The same rule turned by a quarter: the last column uses its left neighbour.
        const int32_t other = x < image.Width - 1 ? x + 1 : x - 1;
        int64_t sum = 0;
        for (int32_t y = 0; y < image.Height; ++y) {
            sum += std::abs(image.Pixels[Index(image, x, y)] - image.Pixels[Index(image, other, y)]);
        }
        profile[static_cast<size_t>(x)] = Saturate32(sum);
    }
    return profile;
}

uint8_t ImageOps::CrossMedian(const GrayImage& image, int32_t x, int32_t y) {
    CheckedPixelCount(image);
    if (image.Width == 1 && image.Height == 1 && x == 0 && y == 0) return image.Pixels[0];
    const int64_t i = static_cast<int64_t>(x) + static_cast<int64_t>(y) * image.Width;
    const std::vector<uint8_t>& p = image.Pixels;
    // Neighbours are found by index and only the array ends are tested. At width 10 the left
    // neighbour of (0, 3) is index 29, the last pixel of row 2, while a pixel of the top row fails
    // because its upper index is negative.
    uint8_t a = CheckedAt(p, i), b = CheckedAt(p, i - 1), c = CheckedAt(p, i + 1);
    uint8_t d = CheckedAt(p, i - image.Width), e = CheckedAt(p, i + image.Width);
    // Median of five in six comparisons: drop the least of two ordered pairs'
    // smaller ends, then take the second least of the four left.
    if (b < a) std::swap(a, b);
    if (d < c) std::swap(c, d);
    // Swapping both pairs together keeps a <= b and c <= d and makes a the least of the four. It
    // cannot lie above the median, so it is dropped.
    if (c < a) {
        std::swap(a, c);
        std::swap(b, d);
    }
    if (e < b) std::swap(b, e);
    // With b <= e and c <= d, the second least of these four is the median of all five. For 9, 1,
    // 5, 3, 7 the swaps leave b = 7, e = 9, c = 3, d = 5, and min(7, 5) = 5.
    if (b < c) return std::min(e, c);
    return std::min(b, d);
}

// ---- Distances ------------------------------------------------------------------

namespace {
constexpr std::array<uint8_t, 256> BitCounts() {
    std::array<uint8_t, 256> t{};
    for (int v = 0; v < 256; ++v) {
        int n = 0;
        for (int b = v; b != 0; b >>= 1) n += b & 1;
        t[static_cast<size_t>(v)] = static_cast<uint8_t>(n);
    }
    return t;
}
constexpr std::array<uint8_t, 256> kBitCounts = BitCounts();
}  // namespace

int32_t ImageOps::HammingDistance(int32_t a, int32_t b) {
    // The exclusive or leaves a 1 for each differing bit: 5 and 6 give 3, a distance of 2. It is
    // done unsigned so that the shift by 24 brings in zeros and the last table index stays below
    // 256.
    const uint32_t x = static_cast<uint32_t>(a) ^ static_cast<uint32_t>(b);
    return kBitCounts[x & 0xFF] + kBitCounts[(x >> 8) & 0xFF] + kBitCounts[(x >> 16) & 0xFF] + kBitCounts[x >> 24];
}

int32_t ImageOps::EditDistance(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    if (a.empty()) return static_cast<int32_t>(b.size());
    if (b.empty()) return static_cast<int32_t>(a.size());
    // Two rows of full-width cells: exact for strings of any length.
    std::vector<int32_t> prev(a.size() + 1), cur(a.size() + 1);
    // prev[l] is the cost of turning the first l bytes of a into the bytes of b handled so far;
    // with none handled that is l deletions.
    for (size_t l = 0; l <= a.size(); ++l) prev[l] = static_cast<int32_t>(l);
    for (size_t k = 0; k < b.size(); ++k) {
        cur[0] = static_cast<int32_t>(k + 1);
        for (size_t l = 0; l < a.size(); ++l) {
            // The cheapest of dropping a byte of a, inserting a byte of b, or pairing the two at
            // cost 0 or 1. For 1, 2, 3 against 1, 3 the rows end in 3, 2, 1, so the distance is 1.
            cur[l + 1] = std::min({cur[l] + 1, prev[l + 1] + 1, prev[l] + (a[l] != b[k] ? 1 : 0)});
        }
        std::swap(prev, cur);
    }
    // The swap has put the finished row into prev, so the result is read there and not from cur.
    return prev[a.size()];
}

int32_t ImageOps::MismatchCountPrefix(std::span<const uint8_t> a, std::span<const uint8_t> b, int32_t n) {
    // A count of zero or less returns before the lengths are tested, so it also works with empty
    // lists.
    if (n <= 0) return 0;
    const size_t count = static_cast<size_t>(n);
    if (a.size() < count || b.size() < count) ThrowArgumentOutOfRange("n", "A list is shorter than the count.");
    int32_t mismatches = 0;
    for (size_t i = 0; i < count; ++i) mismatches += a[i] != b[i] ? 1 : 0;
    return mismatches;
}

int32_t ImageOps::MismatchCount(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    // The length of a sets the count and extra bytes of b are ignored; in MatchScore the roles are
    // reversed and a may be the longer one.
    if (b.size() < a.size()) ThrowArgumentOutOfRange("b", "The second string is shorter than the first.");
    int32_t mismatches = 0;
    for (size_t i = 0; i < a.size(); ++i) mismatches += a[i] != b[i] ? 1 : 0;
    return mismatches;
}

int32_t ImageOps::MatchScore(std::span<const uint8_t> a, std::span<const uint8_t> b, int32_t penalty) {
    if (a.size() < b.size()) ThrowArgumentOutOfRange("a", "The first string is shorter than the second.");
    int32_t score = 0;
    // Five matches and one mismatch at penalty 2 score 5 - 2 = 3. The score can go below zero, and
    // it wraps around on overflow.
    for (size_t i = 0; i < b.size(); ++i) score = a[i] == b[i] ? WrappingAdd(score, 1) : WrappingSub(score, penalty);
    return score;
}

}  // namespace zelkar::recognition
