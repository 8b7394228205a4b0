#include "recognition/datamatrix/datamatrix_region_finder.hpp"

#include <algorithm>

#include "recognition/core/histogram_analysis.hpp"
#include "recognition/core/min_max_filter.hpp"
#include "recognition/datamatrix/datamatrix_contour_tracer.hpp"
#include "util/grids.hpp"

namespace zelkar::recognition {

DataMatrixRegionFinder::DataMatrixRegionFinder(const GrayImage& image)
    : image_(image), height_(image.Height), width_(image.Width) {
    if (width_ <= 0 || height_ <= 0) return;
    const int32_t r = height_ / kBlock;
    const int32_t c = width_ / kBlock;
    blockColumns_ = static_cast<size_t>(c + 1);
    blocks_.assign(static_cast<size_t>(r + 1) * blockColumns_, 0);
    MarkDarkBlocks(r, c);
    FindRegions(r);
    visited_.clear();
    visited_.shrink_to_fit();
    if (!candidates_.empty()) DataMatrixContourTracer::Trace(candidates_, image_, &LineLevels());
    for (auto& candidate : candidates_) {
        const auto histogram = MinMaxFilter::HistogramOfRectangle(&image_, candidate.Left, candidate.Top,
                                                                  candidate.Right - candidate.Left,
                                                                  candidate.Bottom - candidate.Top);
        candidate.DominantShare = HistogramAnalysis::DominantBinShare(histogram, 1, 0.05f);
    }
}

bool DataMatrixRegionFinder::IsDark(int32_t x, int32_t y) const {
    return GrayPixelAccess::GetPixel(image_, x, y) < threshold_;
}

void DataMatrixRegionFinder::MarkDarkBlocks(int32_t r, int32_t c) {
    int32_t marked = 0;
    for (int32_t br = 0; br < r; ++br) {
        const int32_t y = kBlock * br + kBlock / 2;
        for (int32_t bc = 0; bc < c; ++bc) {
            bool allDark = true;
            for (int32_t x = kBlock * bc; x < kBlock * (bc + 1) && allDark; ++x) allDark = IsDark(x, y);
            if (allDark) {
                BlockMark(br, bc) = kDarkBlock;
                ++marked;
            }
        }
    }
    if (marked <= 8) return;
    for (int32_t br = 1; br <= r - 2; ++br) {
        for (int32_t bc = 1; bc <= c - 2; ++bc) {
            bool enclosed = true;
            for (int32_t i = -1; i <= 1 && enclosed; ++i)
                for (int32_t j = -1; j <= 1 && enclosed; ++j) enclosed = BlockMark(br + i, bc + j) != 0;
            if (enclosed) BlockMark(br, bc) = kInteriorBlock;
        }
    }
}

void DataMatrixRegionFinder::FindRegions(int32_t r) {
    DataMatrixCandidate box;
    for (int32_t j = 0; j < r; ++j) {
        const int32_t y = kBlock / 2 + kBlock * j;
        bool previousDark = false;
        for (int32_t x = 0; x < width_; ++x) {
            const bool dark = IsDark(x, y);
            // The visited marks are made when the first seed is found (a
            // picture with no dark seed row needs none).
            if (!previousDark && dark && visited_.empty())
                visited_.assign((static_cast<size_t>(width_) * static_cast<size_t>(height_) + 63) / 64, 0);
            if (!previousDark && dark && !IsVisited(x, y)) {
                FillFromSeed(x, y, box);
                while (!seeds_.empty()) {
                    const Point seed = seeds_.back();
                    seeds_.pop_back();
                    FillFromSeed(seed.X, seed.Y, box);
                }
                if (IsPlausibleSize(box)) candidates_.push_back(box);
                box = DataMatrixCandidate();
            }
            previousDark = dark;
        }
    }
    // Largest box first; equal areas keep their order.
    std::stable_sort(candidates_.begin(), candidates_.end(),
                     [](const DataMatrixCandidate& a, const DataMatrixCandidate& b) { return a.AreaValue() > b.AreaValue(); });
}

void DataMatrixRegionFinder::FillFromSeed(int32_t x, int32_t y, DataMatrixCandidate& box) {
    if (IsVisited(x, y)) return;
    const int32_t e = FillRunRight(x, y, box);
    if (ScanRowForSeeds(x, e, y - 1) == 0) ScanRowForSeeds(x, e, y - 2);
    if (ScanRowForSeeds(x, e, y + 1) == 0) ScanRowForSeeds(x, e, y + 2);
}

int32_t DataMatrixRegionFinder::FillRunRight(int32_t x, int32_t y, DataMatrixCandidate& box) {
    MarkVisited(x, y);
    while (x < width_) {
        if (BlockMark(y / kBlock, x / kBlock) == kInteriorBlock) break;
        if (!IsDark(x, y) && !IsDark(x + 1, y)) break;
        MarkVisited(x, y);
        box.Include(x, y);
        ++x;
    }
    return x - 1;
}

int32_t DataMatrixRegionFinder::ScanRowForSeeds(int32_t x0, int32_t x1, int32_t y) {
    if (y < 0 || y >= height_) return -1;
    while (IsDark(x0 - 1, y) || IsDark(x0 - 2, y)) --x0;
    int32_t count = 0;
    for (int32_t x = x0; x <= x1; ++x) {
        if (!IsDark(x - 2, y) && !IsDark(x - 1, y) && IsDark(x, y)) {
            if (!IsVisited(x, y)) seeds_.push_back({x, y});
            ++count;
        }
    }
    return count;
}

bool DataMatrixRegionFinder::IsPlausibleSize(const DataMatrixCandidate& box) {
    if (box.Right < box.Left || box.Bottom < box.Top) return false;  // no pixel was filled
    const double w = static_cast<double>(box.BoxWidth());
    const double h = static_cast<double>(box.BoxHeight());
    const double s = std::min(w, h);
    const double l = std::max(w, h);
    return !(s * l < 36 || l / s > 8 || s < 15 || l < 15);
}

}  // namespace zelkar::recognition
