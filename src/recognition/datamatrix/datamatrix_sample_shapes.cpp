// The sizes of the grids the quadrilateral sampler can give: the counts
// asked for, or for modules sampled between pixels any count one off.
#include <algorithm>
#include <cmath>

#include "recognition/datamatrix/datamatrix_grid_sampler.hpp"

namespace zelkar::recognition {

// Divides the longer of two opposite sides by the module count, so the wider end of a tilted
// symbol decides: sides of 60 and 50 pixels over 10 columns give a pitch of 6. Both pitches must
// lie below kSmallModule.
bool DataMatrixGridSampler::HasSmallModules(const GrayImage& image, const Quadrilateral& quad, int32_t columns,
                                            int32_t rows) {
    if (image.Width <= 0 || image.Height <= 0 || columns < 2 || rows < 2) return false;
    const auto side = [](Point a, Point b) {
        return std::hypot(static_cast<double>(a.X) - b.X, static_cast<double>(a.Y) - b.Y);
    };
    const double columnPitch = std::max(side(quad.P1, quad.P2), side(quad.P3, quad.P4)) / columns;
    const double rowPitch = std::max(side(quad.P1, quad.P3), side(quad.P2, quad.P4)) / rows;
    return columnPitch < kSmallModule && rowPitch < kSmallModule;
}

// The exact counts are put to takes first, with no lower bound. Only a quadrilateral with small
// modules goes on to the neighbouring counts.
bool DataMatrixGridSampler::MayGiveShape(const GrayImage& image, const Quadrilateral& quad, int32_t columns,
                                         int32_t rows, bool (*takes)(int32_t width, int32_t height)) {
    if (takes(columns, rows)) return true;
    if (!HasSmallModules(image, quad, columns, rows)) return false;
    // With 8 rows asked for, 7 is skipped and 8 and 9 are tried, against up to three column
    // counts.
    for (int32_t dr = -1; dr <= 1; ++dr)
        for (int32_t dc = -1; dc <= 1; ++dc)
            if (columns + dc >= 8 && rows + dr >= 8 && takes(columns + dc, rows + dr)) return true;
    return false;
}

}  // namespace zelkar::recognition
