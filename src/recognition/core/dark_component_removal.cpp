// The dark components of a binary picture: the 8-connected flood fill of one,
// and the removal of those whose size lies outside a range.
#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "recognition/core/component_runs.hpp"
#include "recognition/core/document_binarizer.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/core/scratch_buffer.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

namespace {

inline size_t Index(int32_t width, int32_t x, int32_t y) {
    return static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width);
}

// The components of a copy bordered by one light pixel a side, each filled
// run by run and gathered whole (its runs in the copy) before its size is
// judged; those outside [min, max] are lightened in the image.
template <class Position>
void LightenComponentsOutside(GrayImage& image, int32_t min, int32_t max) {
    const size_t w = static_cast<size_t>(image.Width), h = static_cast<size_t>(image.Height), stride = w + 2;
    ScratchBuffer workBuffer;
    // Sixteen bytes to spare for the run-start search past the bottom row.
    uint8_t* work = workBuffer.Take<uint8_t>(stride * (h + 2) + 16);
    std::fill_n(work, stride, uint8_t{255});
    std::fill_n(work + stride * (h + 1), stride + 16, uint8_t{255});
    for (size_t y = 0; y < h; ++y) {
        uint8_t* row = work + (y + 1) * stride;
        row[0] = 255;
        row[w + 1] = 255;
        std::copy_n(image.Pixels.data() + y * w, w, row + 1);
    }
    std::vector<Position> seeds;
    std::vector<std::pair<Position, Position>> runs;  // first index and length
    for (size_t y = 0; y < h; ++y) {
        const size_t rowStart = (y + 1) * stride + 1;
        for (size_t x = 0; x < w; ++x) {
            // The next dark pixel of the row, by a byte search.
            const auto* dark = static_cast<const uint8_t*>(std::memchr(work + rowStart + x, 0, w - x));
            if (!dark) break;
            const auto seed = static_cast<size_t>(dark - work);
            x = seed - rowStart;
            runs.clear();
            const size_t count = FillComponentRuns(work, stride, seed, uint8_t{255}, seeds,
                                                   [&](size_t l, size_t length, size_t) {
                                                       runs.emplace_back(static_cast<Position>(l),
                                                                         static_cast<Position>(length));
                                                   });
            const auto size = static_cast<int64_t>(count);
            if (size >= min && size <= max) continue;
            for (const auto& [first, length] : runs) {
                const size_t i = first;
                std::memset(image.Pixels.data() + (i / stride - 1) * w + i % stride - 1, 255, length);
            }
        }
    }
}


}  // namespace

int32_t DocumentBinarizer::FloodFill(GrayImage& image, Point start, std::vector<Point>& points) {
    ImageOps::CheckedPixelCount(image);
    if (start.X < 0 || start.Y < 0 || start.X >= image.Width || start.Y >= image.Height) {
        ThrowArgumentOutOfRange("start", "The start point lies outside the image.");
    }
    const int32_t w = image.Width, h = image.Height;
    image.Pixels[Index(w, start.X, start.Y)] = 255;
    std::vector<Point> layer{start}, next;
    int32_t count = 0;
    while (!layer.empty()) {
        points.insert(points.end(), layer.begin(), layer.end());
        count += static_cast<int32_t>(layer.size());
        next.clear();
        for (const Point& p : layer) {
            for (int32_t y = std::max(0, p.Y - 1); y <= std::min(h - 1, p.Y + 1); ++y) {
                for (int32_t x = std::max(0, p.X - 1); x <= std::min(w - 1, p.X + 1); ++x) {
                    uint8_t& v = image.Pixels[Index(w, x, y)];
                    if (v == 0) {
                        v = 255;
                        next.push_back(Point{x, y});
                    }
                }
            }
        }
        std::swap(layer, next);
    }
    return count;
}

void DocumentBinarizer::RemoveComponentsBySize(GrayImage& image, int32_t min, int32_t max) {
    const size_t n = ImageOps::CheckedPixelCount(image);
    if (n == 0) return;
    const size_t bordered = (static_cast<size_t>(image.Width) + 2) * (static_cast<size_t>(image.Height) + 2);
    if (bordered <= std::numeric_limits<uint32_t>::max())
        LightenComponentsOutside<uint32_t>(image, min, max);
    else
        LightenComponentsOutside<size_t>(image, min, max);
}

}  // namespace zelkar::recognition
