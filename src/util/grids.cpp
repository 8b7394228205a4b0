/*
 * Builds a float grid from a gray image, leaving cells without a pixel at zero.
 */
#include "util/grids.hpp"

namespace zelkar {

FloatGrid::FloatGrid(const recognition::GrayImage& image) : Grid(image.Width, image.Height) {
    const size_t n = std::min(Cells.size(), image.Pixels.size());
    for (size_t i = 0; i < n; ++i) Cells[i] = static_cast<float>(image.Pixels[i]);
}

}  // namespace zelkar
