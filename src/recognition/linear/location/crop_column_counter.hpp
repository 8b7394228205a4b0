#pragma once
// Counts the dark (0) pixels of single columns of an oriented box's upright
// cut without making the cut: each pixel is read at the point
// OrientedCropFrame::PixelAt reads (the same float offsets, rounded to the
// nearest pixel, ties to even), the rows' terms formed once per box.
#include <cstdint>
#include <limits>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/linear/oriented_box.hpp"
#include "recognition/linear/oriented_crop.hpp"

namespace zelkar::recognition {

class CropColumnCounter {
public:
    // The box's cut of `rows` rows (OrientedCropColumns' count) in the picture.
    void Start(const OrientedBox& box, const GrayImage& picture, int32_t rows);
    // False where the column leaves the picture's stored pixels or the range
    // of the rounding used here (the caller counts it by PixelAt then);
    // otherwise `dark` is the column's count, or `enough` once that many
    // were met.
    bool CountDark(int32_t column, int32_t& dark, int32_t enough = std::numeric_limits<int32_t>::max()) const;

private:
    OrientedCropFrame frame_{OrientedBox{}};
    const GrayImage* picture_ = nullptr;
    int32_t rows_ = 0;
    std::vector<float> along_, across_;
};

}  // namespace zelkar::recognition
