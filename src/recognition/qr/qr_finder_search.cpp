// The finder search from the whole-picture row scan to the finished
// candidates, in the fixed order of its steps.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "recognition/qr/qr_finder_pattern_finder.hpp"

namespace zelkar::recognition {

namespace {

// Row segments of the second scan: finders up to half this wide lie whole in one.
constexpr int32_t kRowSegment = 512;

}  // namespace

std::vector<QrFinderPatternPtr> QrFinderPatternFinder::FindFinderPatterns(const GrayImage& image,
                                                                          const std::atomic<bool>* expired,
                                                                          size_t fewest) {
    const auto stopped = [expired] { return expired && expired->load(std::memory_order_relaxed); };
    QrHitList hits;
    {
        RowScanHits scanned = ScanRowsAndSegments(image, kRowSegment);
        hits = std::move(scanned.Rows);
        AddSegmentHits(hits, scanned.Segments);
    }
    std::vector<QrFinderPatternPtr> candidates = RowCheckedCandidates(std::move(hits), image, expired);
    if (stopped()) return {};
    MergeRowChecked(candidates);
    // Each later step only drops candidates.
    if (candidates.size() < fewest) return {};
    candidates = CrossCheckedCandidates(candidates, image, expired, fewest);
    if (stopped() || candidates.size() < fewest) return {};
    candidates = FinishCandidates(candidates, image, fewest);
    if (candidates.size() < fewest) return {};
    return candidates;
}

// The row hits run through the rows in order: each segment hit is looked up
// by its exact ends among the row hits of its own row (sorted once for a run
// of segment hits on one row), in work linear on textured pictures with hits
// on every row and without a table of every hit.
void QrFinderPatternFinder::AddSegmentHits(QrHitList& hits, const QrHitList& segments) {
    const auto ends = [](const QrFinderRowHit& h) {
        return static_cast<uint64_t>(static_cast<uint32_t>(h.StartX)) << 32 | static_cast<uint32_t>(h.EndX);
    };
    // Indexes, not iterators: the list grows.
    const size_t rows = hits.size();
    std::vector<uint64_t> onRow;
    bool started = false;
    int32_t row = 0;
    for (const QrFinderRowHit& h : segments) {
        if (!started || h.StartY != row) {
            started = true;
            row = h.StartY;
            const auto end = hits.begin() + static_cast<ptrdiff_t>(rows);
            onRow.clear();
            for (auto it = std::lower_bound(hits.begin(), end, row,
                                            [](const QrFinderRowHit& r, int32_t y) { return r.StartY < y; });
                 it != end && it->StartY == row; ++it)
                onRow.push_back(ends(*it));
            std::sort(onRow.begin(), onRow.end());
        }
        if (!std::binary_search(onRow.begin(), onRow.end(), ends(h))) hits.push_back(h);
    }
}

}  // namespace zelkar::recognition
