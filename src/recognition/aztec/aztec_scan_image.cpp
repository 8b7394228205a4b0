/*
 * Turns lines across a gray image into lengths of alternating dark and light runs, and reads
 * single gray values between pixels. A caller's line is first clamped into the image, then given a
 * threshold if it came with a negative one, then walked pixel by pixel or, for a whole stretch of
 * a row from left to right, cut up by a faster row scan. Both routes must give the same runs for
 * the same pixels. Row and column thresholds come from a level store that may be shared with the
 * caller, which is why the methods that may need them are not const.
 */
#include "recognition/aztec/aztec_scan_image.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <span>

#include "recognition/core/dark_changes.hpp"
#include "recognition/core/scan_threshold.hpp"

namespace zelkar::recognition {

// The image and any given levels are held by pointer and must outlive this object. The pointers
// may also lead into the object's own members, so it is meant to be used in place.
AztecScanImage::AztecScanImage(const GrayImage& image, LineLevels* levels)
    : image_(&image), levels_(levels != nullptr ? levels : &ownLevels_) {
    const size_t count = static_cast<size_t>(std::max(image.Width, 0)) * static_cast<size_t>(std::max(image.Height, 0));
    if (image.Pixels.size() >= count) {
        pixels_ = image.Pixels.data();
    } else {
        // Missing pixels become 255, which is light: a 4 by 4 image with 10 values reads 255 for
        // its last 6. Negative dimensions count as zero above, so the size product stays
        // meaningful.
        padded_.assign(count, 255);
        std::copy(image.Pixels.begin(), image.Pixels.end(), padded_.begin());
        pixels_ = padded_.data();
    }
}

float AztecScanImage::Sample(float x, float y) const {
    // Up to a pixel outside counts as the border pixel.
    const float right = static_cast<float>(Width() - 1), bottom = static_cast<float>(Height() - 1);
    // The range test is negated as a whole so that a NaN coordinate also ends here and never
    // reaches the casts below.
    if (!(x >= -1.0f && y >= -1.0f && x <= right + 1.0f && y <= bottom + 1.0f) || Width() <= 0 || Height() <= 0)
        return 255.0f;
    x = std::clamp(x, 0.0f, right);
    y = std::clamp(y, 0.0f, bottom);
    const int32_t x0 = static_cast<int32_t>(x), y0 = static_cast<int32_t>(y);
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    const float a = static_cast<float>(Pixel(x0, y0)), b = static_cast<float>(Pixel(std::min(x0 + 1, Width() - 1), y0));
    const float c = static_cast<float>(Pixel(x0, std::min(y0 + 1, Height() - 1)));
    const float d = static_cast<float>(Pixel(std::min(x0 + 1, Width() - 1), std::min(y0 + 1, Height() - 1)));
    // Blends along x in both rows first, then along y: with a = 0, b = 100, fx = 0.25 and fy = 0
    // the result is 25.
    return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
}

int32_t AztecScanImage::RowThreshold(int32_t y) {
    if (Height() <= 0) return 1;
    y = std::clamp(y, 0, Height() - 1);
    // LineThreshold also sends a single point to its column, so both ways of asking agree.
    if (Width() == 1) return ColumnThreshold(0);  // a one-pixel row is a column
    return levels_->Row(*image_, y);
}

int32_t AztecScanImage::ColumnThreshold(int32_t x) {
    if (Width() <= 0) return 1;
    x = std::clamp(x, 0, Width() - 1);
    return levels_->Column(*image_, x);
}

void AztecScanImage::Clamp(Point& p) const {
    // Taking the minimum first makes an empty image give 0 instead of -1. Such an image has no
    // pixel 0 either, so callers test for emptiness before walking.
    p.X = std::max(0, std::min(p.X, Width() - 1));
    p.Y = std::max(0, std::min(p.Y, Height() - 1));
}

// Clamping comes before the comparisons because it can straighten a slanted line: in an image 100
// wide, (120, 5) to (110, 40) becomes a piece of column 99. Walk clamps the same way, so threshold
// and pixels belong to the same line.
int32_t AztecScanImage::LineThreshold(Point a, Point b) {
    Clamp(a);
    Clamp(b);
    if (a.X == b.X) return ColumnThreshold(a.X);
    if (a.Y == b.Y) return RowThreshold(a.Y);
    return image_->OtsuThresholdAlongLine(a, b);
}

// Hands the pixels from a to b, both included, to visit in that order and stops as soon as visit
// returns false. The image must not be empty.
template <class Visit>
void AztecScanImage::Walk(Point a, Point b, Visit&& visit) const {
    Clamp(a);
    Clamp(b);
    const int32_t w = Width();
    if (a.Y == b.Y) {
        const uint8_t* row = pixels_ + static_cast<size_t>(a.Y) * static_cast<size_t>(w);
        const int32_t step = a.X <= b.X ? 1 : -1;
        // The end is tested after the visit, so a line of one point still yields its pixel.
        for (int32_t x = a.X;; x += step) {
            if (!visit(row[x])) return;
            if (x == b.X) return;
        }
    }
    if (a.X == b.X) {
        const int32_t step = a.Y <= b.Y ? 1 : -1;
        for (int32_t y = a.Y;; y += step) {
            if (!visit(pixels_[static_cast<size_t>(a.X) + static_cast<size_t>(y) * static_cast<size_t>(w)])) return;
            if (y == b.Y) return;
        }
    }
    // Any other line: the gray image's Bresenham points.
    for (const Point& p : image_->LinePoints(a, b))
        if (!visit(pixels_[static_cast<size_t>(p.X) + static_cast<size_t>(p.Y) * static_cast<size_t>(w)])) return;
}

std::vector<int32_t> AztecScanImage::Runs(Point a, Point b, int32_t threshold) {
    std::vector<int32_t> runs;
    if (Width() <= 0 || Height() <= 0) return runs;
    if (threshold < 0) threshold = LineThreshold(a, b);
    Clamp(a);
    Clamp(b);
    // Only a line running left to right can use the row scan; a leftward one needs its runs in
    // walking order.
    if (a.Y == b.Y && a.X <= b.X) {
        RowRuns(std::span<const uint8_t>(pixels_ + static_cast<size_t>(a.Y) * static_cast<size_t>(Width()) +
                                             static_cast<size_t>(a.X),
                                         static_cast<size_t>(b.X - a.X + 1)),
                threshold, runs);
        return runs;
    }
    WalkRuns(a, b, threshold, std::numeric_limits<size_t>::max(), runs);
    return runs;
}

void AztecScanImage::RowRunsOf(int32_t y, int32_t threshold, std::vector<int32_t>& runs) {
    runs.clear();
    if (Width() <= 0 || Height() <= 0) return;
    Point a{0, y}, b{Width() - 1, y};
    if (threshold < 0) threshold = LineThreshold(a, b);
    Clamp(a);
    Clamp(b);
    RowRuns(std::span<const uint8_t>(pixels_ + static_cast<size_t>(a.Y) * static_cast<size_t>(Width()),
                                     static_cast<size_t>(Width())),
            threshold, runs);
}

std::vector<int32_t> AztecScanImage::Runs(Point a, Point b, int32_t threshold, size_t limit) {
    std::vector<int32_t> runs;
    if (Width() <= 0 || Height() <= 0 || limit == 0) return runs;
    if (threshold < 0) threshold = LineThreshold(a, b);
    WalkRuns(a, b, threshold, limit, runs);
    return runs;
}

// The list must come in empty, as its size is compared with limit. Gray values 10, 20, 200, 30 at
// threshold 128 give 2, 1, 1; with limit 2 the walk ends at the 30, so the second run still has
// its full length.
void AztecScanImage::WalkRuns(Point a, Point b, int32_t threshold, size_t limit, std::vector<int32_t>& runs) const {
    bool previous = false;
    Walk(a, b, [&](uint8_t v) {
        const bool dark = v < threshold;
        if (!runs.empty() && dark == previous) {
            ++runs.back();
        } else {
            if (runs.size() == limit) return false;
            runs.push_back(1);
        }
        previous = dark;
        return true;
    });
}

void AztecScanImage::RowRuns(std::span<const uint8_t> pixels, int32_t threshold, std::vector<int32_t>& runs) {
    runs.clear();
    if (pixels.empty()) return;
    size_t start = 0;
    // Dark is below the threshold: at most one less.
    ForEachDarkChange(pixels, threshold <= 0 ? -1 : threshold - 1, [&](size_t at) {
        // Each change closes the run before it: a change at index 2 in a row of 5 gives 2 here and
        // leaves 3 for the run closed after the loop.
        runs.push_back(static_cast<int32_t>(at - start));
        start = at;
    });
    runs.push_back(static_cast<int32_t>(pixels.size() - start));
}

int32_t AztecScanImage::CountRuns(Point a, Point b, int32_t threshold, int32_t limit) {
    if (Width() <= 0 || Height() <= 0) return 0;
    if (threshold < 0) threshold = LineThreshold(a, b);
    int32_t count = 0;
    bool previous = false;
    Walk(a, b, [&](uint8_t v) {
        const bool dark = v < threshold;
        if (count == 0 || dark != previous) ++count;
        previous = dark;
        // The walk ends at limit + 1 runs: a line of 40 runs with limit 5 returns 6, which tells
        // the caller only that there are too many.
        return count <= limit;
    });
    return count;
}

}  // namespace zelkar::recognition
