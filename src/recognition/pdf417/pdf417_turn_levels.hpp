#pragma once
// The row thresholds of a picture read upright and turned by quarter turns
// (counterclockwise, as the PDF417 stage turns it). Each turned row holds
// the pixels of one row or column of the upright picture in some order, so
// it has that line's Otsu level: the turned pictures take the upright rows'
// and columns' levels (kept in the line levels, which other stages of a scan
// share).

#include <cstdint>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/core/scan_threshold.hpp"
#include "recognition/pdf417/pdf417_turned_picture.hpp"

namespace zelkar::recognition {

class Pdf417TurnLevels {
public:
    // `shared`: the scan's line levels of `upright`, or none for levels of
    // this reading alone. The upright picture must outlive this.
    Pdf417TurnLevels(const GrayImage& upright, LineLevels* shared);

    // The turn of the pictures that Row is asked about next (0 to 3).
    void SetTurns(int32_t quarterTurns) { turns_ = quarterTurns; }
    // Whether `picture` is the upright picture turned by the current turns
    // (its size, and whole pixel rows): else its rows take their own levels.
    bool Fits(const GrayImage& picture) const;
    // Pdf417RowRuns::Threshold(picture, y) of a picture that fits.
    int32_t Row(const GrayImage& picture, int32_t y);
    // The same of a half-turned picture whose pixels are not made yet (the
    // picture it would make, of the source's size and pixel count).
    int32_t Row(Pdf417TurnedPicture& picture, int32_t y);

private:
    // Fits of a picture of that size and pixel count.
    bool Fits(int32_t width, int32_t height, size_t pixelCount) const;
    // The level of row y of the upright picture turned by the current turns (which it fits).
    int32_t Kept(int32_t y);

    const GrayImage& upright_;
    LineLevels own_;
    LineLevels* levels_;
    int32_t turns_ = 0;
};

}  // namespace zelkar::recognition
