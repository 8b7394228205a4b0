// The finder search from the whole-picture row scan to the finished
// candidates, in the fixed order of its steps.
#include <unordered_set>
#include <utility>

#include "recognition/qr/qr_finder_pattern_finder.hpp"

namespace zelkar::recognition {

namespace {

// Row segments of the second scan: finders up to half this wide lie whole in one.
constexpr int32_t kRowSegment = 512;

}  // namespace

std::vector<QrFinderPatternPtr> QrFinderPatternFinder::FindFinderPatterns(const GrayImage& image,
                                                                          const std::atomic<bool>* expired) {
    const auto stopped = [expired] { return expired && expired->load(std::memory_order_relaxed); };
    QrHitList hits;
    {
        RowScanHits scanned = ScanRowsAndSegments(image, kRowSegment);
        hits = std::move(scanned.Rows);
        // A segment hit already found on its whole row counts once; the keys
        // keep this linear on textured pictures with hits on every row. The
        // segment hits and keys go before the clustering (on textures they
        // are tens of megabytes).
        const auto key = [](const QrFinderRowHit& h) {
            return (static_cast<uint64_t>(static_cast<uint32_t>(h.StartY)) << 40) ^
                   (static_cast<uint64_t>(static_cast<uint32_t>(h.StartX)) << 20) ^ static_cast<uint32_t>(h.EndX);
        };
        std::unordered_set<uint64_t> seen;
        seen.reserve(hits.size() * 2);
        for (const QrFinderRowHit& h : hits) seen.insert(key(h));
        for (const QrFinderRowHit& h : scanned.Segments)
            if (seen.insert(key(h)).second) hits.push_back(h);
    }
    std::vector<QrFinderPatternPtr> candidates = RowCheckedCandidates(std::move(hits), image, expired);
    if (stopped()) return {};
    MergeRowChecked(candidates);
    AddColumnHitsAll(candidates, image, HitClusterParams{}, expired);
    if (stopped()) return {};
    candidates = KeepCrossChecked(candidates);
    FinalizePatterns(candidates, image);
    return KeepAxisConsistent(candidates);
}

}  // namespace zelkar::recognition
