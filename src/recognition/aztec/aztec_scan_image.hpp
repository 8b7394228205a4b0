#pragma once
// The Aztec reader's view of the scan's gray image: bounds-safe pixels
// (255 outside), the fixed dark test, run lengths along lines and the Otsu
// thresholds of whole rows and columns, each computed once per scan.

#include <cstdint>
#include <span>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/core/scan_threshold.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

class AztecScanImage {
public:
    // The row and column thresholds come from `levels` when given (the
    // scan's, shared with other stages), else from the image's own.
    explicit AztecScanImage(const GrayImage& image, LineLevels* levels = nullptr);

    const GrayImage& Gray() const { return *image_; }
    int32_t Width() const { return image_->Width; }
    int32_t Height() const { return image_->Height; }
    // The gray value; 255 outside the image.
    int32_t Pixel(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 255;
        return pixels_[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(Width())];
    }
    // Below the fixed threshold 128.
    bool Dark(int32_t x, int32_t y) const { return Pixel(x, y) < 128; }
    bool Dark(Point p) const { return Dark(p.X, p.Y); }

    // Bilinear gray value at a point given in pixel coordinates (pixel
    // centres at integer positions); a point up to one pixel outside takes
    // the nearest border pixel, one farther out reads 255.
    float Sample(float x, float y) const;

    // Otsu level + 1 of a whole row or column (cached).
    int32_t RowThreshold(int32_t y);
    int32_t ColumnThreshold(int32_t x);
    // The Otsu threshold of a line after clamping both points: the whole
    // column for a vertical line, the whole row for a horizontal one, else
    // the pixels of the line.
    int32_t LineThreshold(Point a, Point b);
    // Runs of dark (below the threshold) and light pixels along the line
    // from a to b, both clamped into the image and both included; a negative
    // threshold is the line's Otsu threshold. Empty for an empty image.
    std::vector<int32_t> Runs(Point a, Point b, int32_t threshold);
    // The first `limit` of those runs (all when fewer), the walk ending there.
    std::vector<int32_t> Runs(Point a, Point b, int32_t threshold, size_t limit);
    // Runs({0, y}, {Width() - 1, y}, threshold) into a reused list.
    void RowRunsOf(int32_t y, int32_t threshold, std::vector<int32_t>& runs);
    // The runs of pixels of one row, left to right, into a reused list.
    static void RowRuns(std::span<const uint8_t> pixels, int32_t threshold, std::vector<int32_t>& runs);
    // The number of runs along the line at the threshold, stopping early
    // once it exceeds limit.
    int32_t CountRuns(Point a, Point b, int32_t threshold, int32_t limit);

private:
    void Clamp(Point& p) const;
    template <class Visit>
    void Walk(Point a, Point b, Visit&& visit) const;
    // Appends the runs along the line, stopping before a run past limit.
    void WalkRuns(Point a, Point b, int32_t threshold, size_t limit, std::vector<int32_t>& runs) const;

    const GrayImage* image_;
    std::vector<uint8_t> padded_;  // pixels of an image whose array is short
    const uint8_t* pixels_;
    LineLevels ownLevels_;
    LineLevels* levels_;
};

}  // namespace zelkar::recognition
