#pragma once
// Candidate search of the Data Matrix reader: connected dark regions found by
// a scanline flood fill seeded on every twentieth image row, kept when their
// box has a plausible size, sorted by box area (largest first), traced and
// oriented by the contour tracer, and measured for gray-level concentration.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/datamatrix/dark_row_bits.hpp"
#include "recognition/datamatrix/datamatrix_candidate.hpp"
#include "recognition/datamatrix/whole_line_levels.hpp"

namespace zelkar::recognition {

class DataMatrixRegionFinder {
public:
    // Does the whole search on the image (which must outlive the constructor only).
    explicit DataMatrixRegionFinder(const GrayImage& image);
    // Regions that fail `read` (the passes would pass them by) are not
    // traced or kept: they are traced only while no other region passes,
    // until one does, to tell whether any region of the image would.
    using ReadTest = bool (*)(const DataMatrixCandidate& region, const GrayImage& image);
    DataMatrixRegionFinder(const GrayImage& image, ReadTest read);

    // Whether some region passed the tracer, kept or not.
    bool HasTracedRegion() const { return traced_; }

    const std::vector<DataMatrixCandidate>& Candidates() const { return candidates_; }
    // The levels of whole columns and rows of the image, kept for the tracer
    // and the deskewer of its candidates (worked out when first asked for).
    WholeLineLevels& LineLevels() const {
        if (!levels_) levels_ = std::make_unique<WholeLineLevels>(image_);
        return *levels_;
    }

    static bool IsPlausibleSize(const DataMatrixCandidate& box);

private:
    static constexpr int32_t kBlock = 20;
    static constexpr uint8_t kDarkBlock = 1;
    static constexpr uint8_t kInteriorBlock = 2;

    bool IsDark(int32_t x, int32_t y) const;
    uint8_t& BlockMark(int32_t r, int32_t c) { return blocks_[static_cast<size_t>(r) * blockColumns_ + static_cast<size_t>(c)]; }
    // Visited marks: one bit per pixel.
    bool IsVisited(int32_t x, int32_t y) const {
        const size_t i = Index(x, y);
        return ((visited_[i >> 6] >> (i & 63)) & 1u) != 0;
    }
    void MarkVisited(int32_t x, int32_t y) {
        const size_t i = Index(x, y);
        visited_[i >> 6] |= uint64_t{1} << (i & 63);
    }
    // Pixels x0 .. x1 of row y, x0 <= x1.
    void MarkVisitedRange(int32_t x0, int32_t x1, int32_t y);
    size_t Index(int32_t x, int32_t y) const { return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x); }

    void MarkDarkBlocks(int32_t r, int32_t c);
    void FindRegions(int32_t r);
    void FillFromSeed(int32_t x, int32_t y, DataMatrixCandidate& box);
    int32_t FillRunRight(int32_t x, int32_t y, DataMatrixCandidate& box);
    // The first interior block of block row r from column c on; -1 for none.
    int32_t NextInteriorBlock(int32_t r, int32_t c) const;
    int32_t ScanRowForSeeds(int32_t x0, int32_t x1, int32_t y);

    const GrayImage& image_;
    bool traced_ = false;
    mutable std::unique_ptr<WholeLineLevels> levels_;
    std::vector<DataMatrixCandidate> candidates_;
    std::vector<uint64_t> visited_;
    // The dark pixels as bits, made with the visited marks (the fill and the
    // seed scans read them 64 at a time).
    std::optional<DarkRowBits> dark_;
    std::vector<Point> seeds_;
    std::vector<uint8_t> blocks_;
    size_t blockColumns_ = 0;
    size_t interiorBlocks_ = 0;
    std::vector<int32_t> nextInterior_;
    int32_t height_;
    int32_t width_;
    int32_t threshold_ = 128;
};

}  // namespace zelkar::recognition
