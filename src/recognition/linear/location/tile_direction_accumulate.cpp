// The tile totals of the direction statistics: the per-pixel measures of the
// picture's subsample (TileRowMeasures) summed per tile, row by row over
// three padded rows.
#include <algorithm>
#include <array>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "recognition/core/image_ops.hpp"
#include "recognition/linear/location/tile_direction_statistics.hpp"
#include "recognition/linear/location/tile_row_measures.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

void TileDirectionStatistics::Accumulate(const GrayImage& picture, int32_t tile, int32_t threshold, int32_t step) {
    ImageOps::CheckedPixelCount(picture);
    if (tile < 1 || step < 1) ThrowArgumentOutOfRange("tile", "The tile side and the step must be at least 1.");
    // The picture read at every step-th pixel of every step-th row (as its
    // subsample), pixels beyond it reading 255.
    const int32_t width = ImageOps::CeilDiv(picture.Width, step), height = ImageOps::CeilDiv(picture.Height, step);
    const int32_t gw = ImageOps::CeilDiv(width, tile), gh = ImageOps::CeilDiv(height, tile);
    tile_ = tile;
    width_ = width;
    height_ = height;
    for (auto& grid : directions_) grid = FloatGrid(gw, gh);
    edges_ = FloatGrid(gw, gh);
    if (width <= 0 || height <= 0) return;
    const size_t w = static_cast<size_t>(width);
    // Three padded rows, rotated: up, mid, down.
    std::array<std::vector<uint8_t>, 3> lines;
    for (auto& line : lines) line.assign(w + 2, 255);
    auto load = [&](std::vector<uint8_t>& line, int32_t y) {
        if (y < 0 || y >= height) {
            std::fill(line.begin(), line.end(), uint8_t{255});
            return;
        }
        const uint8_t* from = picture.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(step) *
                                                          static_cast<size_t>(picture.Width);
        line[0] = 255;
        line[w + 1] = 255;
        if (step == 1) {
            std::copy(from, from + w, line.begin() + 1);
            return;
        }
        size_t x = 0;
#if defined(__SSE2__)
        if (step == 2) {
            // Every other byte, sixteen a step: the even bytes of 32 (those
            // read stay inside the row, which holds at least 2w - 1).
            const __m128i even = _mm_set1_epi16(0x00FF);
            const size_t row = static_cast<size_t>(picture.Width);
            for (; x + 16 <= w && 2 * x + 32 <= row; x += 16) {
                const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 2 * x)), even);
                const __m128i b = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 2 * x + 16)), even);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(line.data() + 1 + x), _mm_packus_epi16(a, b));
            }
        }
#endif
        for (; x < w; ++x) line[x + 1] = from[x * static_cast<size_t>(step)];
    };
    uint8_t* rows[3] = {lines[0].data(), lines[1].data(), lines[2].data()};
    load(lines[0], -1);
    load(lines[1], 0);
    load(lines[2], 1);
    // Tile totals are sums of integers; while a tile cannot reach 2^24 the
    // float sums are exact, so whole-tile integer sums give the same floats.
    // Tiles of up to 128 rows sum their columns in 16 bits.
    const bool exact = tile <= 128;
    std::array<std::vector<uint16_t>, 5> columns;
    if (exact)
        for (auto& c : columns) c.assign(w, 0);
    std::array<uint16_t*, 5> totals{};
    for (size_t k = 0; k < 5; ++k) totals[k] = columns[k].data();
    std::array<FloatGrid*, 5> grids{&edges_, &directions_[0], &directions_[1], &directions_[2], &directions_[3]};
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* up = rows[0];
        const uint8_t* mid = rows[1];
        const uint8_t* down = rows[2];
        const int32_t ty = y / tile;
        if (exact) {
            // Column totals over the tile row's lines, reduced per tile at its end.
            TileRowMeasures::Add(up, mid, down, w, threshold, totals);
            if ((y + 1) % tile == 0 || y + 1 == height) {
                for (size_t k = 0; k < 5; ++k) {
                    uint16_t* t = totals[k];
                    for (int32_t tx = 0; tx < gw; ++tx) {
                        const size_t x0 = static_cast<size_t>(tx) * static_cast<size_t>(tile);
                        const size_t x1 = std::min(w, x0 + static_cast<size_t>(tile));
                        int32_t sum = 0;
                        for (size_t x = x0; x < x1; ++x) sum += t[x];
                        grids[k]->At(tx, ty) = static_cast<float>(sum);
                    }
                    std::fill(columns[k].begin(), columns[k].end(), uint16_t{0});
                }
            }
        } else {
            std::array<int32_t, 5> m;
            for (size_t x = 0; x < w; ++x) {
                TileRowMeasures::Measure(up, mid, down, x, threshold, m);
                const int32_t tx = static_cast<int32_t>(x / static_cast<size_t>(tile));
                for (size_t k = 0; k < 5; ++k) grids[k]->At(tx, ty) += static_cast<float>(m[k]);
            }
        }
        // Rotate: the next row's up is this mid.
        std::swap(rows[0], rows[1]);
        std::swap(rows[1], rows[2]);
        std::vector<uint8_t>& spare =
            rows[2] == lines[0].data() ? lines[0] : rows[2] == lines[1].data() ? lines[1] : lines[2];
        load(spare, y + 2);
    }
}

}  // namespace zelkar::recognition
