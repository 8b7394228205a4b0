#include "recognition/datamatrix/datamatrix_region_finder.hpp"

#include <algorithm>

#include "recognition/core/histogram_analysis.hpp"
#include "recognition/core/min_max_filter.hpp"
#include "recognition/datamatrix/datamatrix_contour_tracer.hpp"
#include "util/grids.hpp"

namespace zelkar::recognition {

DataMatrixRegionFinder::DataMatrixRegionFinder(const GrayImage& image) : DataMatrixRegionFinder(image, nullptr) {}

DataMatrixRegionFinder::DataMatrixRegionFinder(const GrayImage& image, ReadTest read)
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
    // A passed-by region drops only traced regions inside its box, which are
    // passed by as well: the kept ones are traced as among all.
    std::vector<DataMatrixCandidate> passedBy;
    if (read) {
        const auto first = std::stable_partition(candidates_.begin(), candidates_.end(),
                                                 [&](const DataMatrixCandidate& c) { return read(c, image_); });
        passedBy.assign(first, candidates_.end());
        candidates_.erase(first, candidates_.end());
    }
    if (!candidates_.empty()) DataMatrixContourTracer::Trace(candidates_, image_, &LineLevels());
    traced_ = !candidates_.empty();
    for (size_t k = 0; k < passedBy.size() && !traced_; ++k)
        traced_ = DataMatrixContourTracer::TraceCandidate(passedBy[k], image_, &LineLevels());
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
            if (enclosed) {
                BlockMark(br, bc) = kInteriorBlock;
                ++interiorBlocks_;
            }
        }
    }
    if (interiorBlocks_ == 0) return;
    // Per block, the first interior block of its row from it on (-1 for none).
    nextInterior_.assign(blocks_.size(), -1);
    for (size_t row = 0; row < blocks_.size(); row += blockColumns_) {
        int32_t next = -1;
        for (size_t k = blockColumns_; k-- > 0;) {
            if (blocks_[row + k] == kInteriorBlock) next = static_cast<int32_t>(k);
            nextInterior_[row + k] = next;
        }
    }
}

void DataMatrixRegionFinder::FindRegions(int32_t r) {
    DataMatrixCandidate box;
    for (int32_t j = 0; j < r; ++j) {
        const int32_t y = kBlock / 2 + kBlock * j;
        // Every dark pixel after a light one (or at the row's start) is a
        // seed unless filled already. The visited marks and the dark bits
        // are made at the first seed (a picture with no dark seed row needs
        // none); until then the row is read pixel by pixel.
        int32_t first = 0;
        if (!dark_) {
            while (first < width_ && !IsDark(first, y)) ++first;
            if (first == width_) continue;
            visited_.assign((static_cast<size_t>(width_) * static_cast<size_t>(height_) + 63) / 64, 0);
            dark_.emplace(image_, threshold_);
        }
        // Fills mark pixels visited but leave them dark or light: the run
        // starts of a window are found before its seeds are filled.
        for (int64_t s = first; s < width_; s += 64) {
            uint64_t starts = dark_->Window(s, y) & ~dark_->Window(s - 1, y);
            const int64_t span = std::min<int64_t>(64, width_ - s);
            if (span < 64) starts &= (uint64_t{1} << span) - 1;
            while (starts != 0) {
                const auto x = static_cast<int32_t>(s + __builtin_ctzll(starts));
                starts &= starts - 1;
                if (IsVisited(x, y)) continue;
                FillFromSeed(x, y, box);
                while (!seeds_.empty()) {
                    const Point seed = seeds_.back();
                    seeds_.pop_back();
                    FillFromSeed(seed.X, seed.Y, box);
                }
                if (IsPlausibleSize(box)) candidates_.push_back(box);
                box = DataMatrixCandidate();
            }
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
    // The run goes on to the right side, the first pixel of an interior
    // block (x itself inside one), or a pixel that is light with the next
    // one, found 64 at a time.
    const int32_t start = x;
    const int32_t interior = NextInteriorBlock(y / kBlock, x / kBlock);
    const int32_t limit =
        interior < 0 ? width_ : static_cast<int32_t>(std::min<int64_t>(width_, std::max<int64_t>(x, int64_t{interior} * kBlock)));
    int32_t end = x;
    while (end < limit) {
        const int32_t span = std::min(64, limit - end);
        uint64_t light = dark_->LightPairWindow(end, y);
        if (span < 64) light &= (uint64_t{1} << span) - 1;
        if (light != 0) {
            end += __builtin_ctzll(light);
            break;
        }
        end += span;
    }
    if (end > start) {
        MarkVisitedRange(start, end - 1, y);
        box.Include(start, y);
        box.Include(end - 1, y);
    }
    return end - 1;
}

int32_t DataMatrixRegionFinder::NextInteriorBlock(int32_t r, int32_t c) const {
    if (nextInterior_.empty()) return -1;
    return nextInterior_[static_cast<size_t>(r) * blockColumns_ + static_cast<size_t>(c)];
}

void DataMatrixRegionFinder::MarkVisitedRange(int32_t x0, int32_t x1, int32_t y) {
    size_t i = Index(x0, y);
    const size_t last = Index(x1, y);
    while (i <= last) {
        const size_t bit = i & 63, count = std::min<size_t>(64 - bit, last - i + 1);
        const uint64_t bits = count == 64 ? ~uint64_t{0} : ((uint64_t{1} << count) - 1) << bit;
        visited_[i >> 6] |= bits;
        i += count;
    }
}

int32_t DataMatrixRegionFinder::ScanRowForSeeds(int32_t x0, int32_t x1, int32_t y) {
    if (y < 0 || y >= height_) return -1;
    // Leftward while either of the two pixels before x0 is dark: x0 becomes
    // one past the last place q < x0 where q and q - 1 are both light.
    for (int64_t q = int64_t{x0} - 1;; q -= 64) {
        // Bit i: places q - 63 + i and the one before it are light.
        const uint64_t light = dark_->LightPairWindow(q - 64, y);
        if (light != 0) {
            x0 = static_cast<int32_t>(q - 63 + (63 - __builtin_clzll(light)) + 1);
            break;
        }
    }
    // Seeds: a dark pixel after two light ones.
    int32_t count = 0;
    for (int64_t s = x0; s <= x1; s += 64) {
        uint64_t seeds = dark_->SeedWindow(s, y);
        const int64_t span = std::min<int64_t>(64, int64_t{x1} - s + 1);
        if (span < 64) seeds &= (uint64_t{1} << span) - 1;
        while (seeds != 0) {
            const auto x = static_cast<int32_t>(s + __builtin_ctzll(seeds));
            seeds &= seeds - 1;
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
