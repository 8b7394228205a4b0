#pragma once
// Cuts the picture inside an oriented box into an upright picture whose
// columns run across the bars and whose rows run along them, so that the
// bars appear as vertical stripes.

#include <cstdint>

#include "recognition/core/gray_image.hpp"
#include "recognition/linear/oriented_box.hpp"

namespace zelkar::recognition {

// Where a cut starts and how it runs: the picture point of column j, row i is
// the origin + j * across + i * along, rounded to the nearest pixel.
struct OrientedCropFrame {
    Point Origin;
    double AcrossLength = 0, AlongLength = 0;
    float C = 1, S = 0;
    bool Negative = false;

    explicit OrientedCropFrame(const OrientedBox& box);
    // Offset of crop point (j, i) from the origin.
    void Offset(float j, float i, float& dx, float& dy) const {
        if (Negative) {
            dx = C * j - S * i;
            dy = S * j + C * i;
        } else {
            dx = C * j + S * i;
            dy = -S * j + C * i;
        }
    }
    // The pixel at crop point (j, i); `fill` outside the picture.
    uint8_t PixelAt(float j, float i, const GrayImage& picture, uint8_t fill) const;
};

// The columns of OrientedCrop::Cut one at a time, for a caller that needs
// only a few of them.
class OrientedCropColumns {
public:
    OrientedCropColumns(const OrientedBox& box, const GrayImage& picture, int32_t margin, uint8_t fill);
    int32_t Columns() const { return columns_; }
    int32_t Rows() const { return rows_; }
    // Pixels of the column below `level`.
    int32_t CountBelow(int32_t column, uint8_t level) const;

private:
    OrientedCropFrame frame_;
    const GrayImage& picture_;
    uint8_t fill_;
    int32_t columns_ = 0, rows_ = 0;
};

struct OrientedCrop {
    // Columns = rounded side across the bars + margin + 1, rows = rounded
    // side along them (ties to even). Points outside the picture read as
    // `fill`. The result carries the box angle and its corners (top-left,
    // top-right, bottom-left, bottom-right).
    static GrayImageRegion Cut(const OrientedBox& box, const GrayImage& picture, int32_t margin, uint8_t fill);
    // The same rows, each moved along itself so that lines at `barAngle` run
    // down the columns (bars that lean against the box's sides stand
    // upright); wider by the lean over the rows. The corners are those of
    // the parallelogram cut, in the box's order; the angle stays the box's.
    static GrayImageRegion CutAlongBars(const OrientedBox& box, const GrayImage& picture, int32_t margin,
                                        uint8_t fill, double barAngle);
};

}  // namespace zelkar::recognition
