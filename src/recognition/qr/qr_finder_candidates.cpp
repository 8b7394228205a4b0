// Finder candidates: hit clustering, denser row rescans and the shape and
// row checks, in the fixed order of the search.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "recognition/core/geometry_2d.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/qr/qr_finder_pattern_finder.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

float MaxQuality(const QrHitList& hits) {
    float best = 0;
    for (const auto& h : hits) best = std::max(best, h.Quality);
    return best;
}

float MeanWidth(const QrHitList& hits) {
    if (hits.empty()) return 0;
    float sum = 0;
    for (const auto& h : hits) sum += h.Width;
    return sum / static_cast<float>(hits.size());
}

}  // namespace

namespace {

// Hands each cluster of hits to `take` in the order of the search (the
// cluster list may be moved from; its room is reused otherwise), until
// `stopped` says so before a cluster.
template <class Take, class Stopped = bool (*)()>
void ForEachCluster(QrHitList& hits, const HitClusterParams& params, bool useGrid, Take take,
                    Stopped stopped = [] { return false; }) {
    std::optional<SpatialGrid> grid;
    if (useGrid) {
        int32_t extentX = 0, extentY = 0;
        for (auto& h : hits) {
            h.Assigned = false;
            extentX = std::max(extentX, h.CentreX + 1);
            extentY = std::max(extentY, h.CentreY + 1);
        }
        grid.emplace(extentX, extentY);
        for (size_t i = 0; i < hits.size(); ++i) grid->Add(static_cast<int32_t>(i), {hits[i].CentreX, hits[i].CentreY});
    }
    // Without the grid, the hits still free in index order: an assigned hit
    // leaves the list when it is met, as it would leave a grid cell.
    std::vector<int32_t> free;
    if (!useGrid) {
        free.resize(hits.size());
        for (size_t i = 0; i < hits.size(); ++i) free[i] = static_cast<int32_t>(i);
    }
    // Working lists, their room reused from cluster to cluster.
    QrHitList cluster;
    std::vector<size_t> frontier, next;
    for (size_t start = 0; start < hits.size(); ++start) {
        if (hits[start].Assigned) continue;
        if (stopped()) return;
        hits[start].Assigned = true;
        cluster.assign(1, hits[start]);
        float sum = hits[start].Width, mean = sum;
        frontier.assign(1, start);
        while (!frontier.empty()) {
            next.clear();
            for (size_t f : frontier) {
                float r = mean * params.RadiusFactor;
                if (r < params.SmallestRadius) r = params.SmallestRadius;
                if (r > params.LargestRadius) r = params.LargestRadius;
                const Point fc{hits[f].CentreX, hits[f].CentreY};
                // True while the hit stays free.
                const auto offer = [&](int32_t o) {
                    QrFinderRowHit& hit = hits[static_cast<size_t>(o)];
                    if (hit.Assigned) return false;
                    if (std::fabs(hit.Width - mean) / mean > params.WidthTolerance) return true;
                    if (Geometry2D::Distance(fc, {hit.CentreX, hit.CentreY}) > r) return true;
                    hit.Assigned = true;
                    cluster.push_back(hit);
                    sum += hit.Width;
                    mean = sum / static_cast<float>(cluster.size());
                    next.push_back(static_cast<size_t>(o));
                    return false;
                };
                // Assigned hits leave the grid's cells as they are met. Only
                // hits within r of the hit join (r is fixed for its visit):
                // the cells within reach of r hold all of them.
                if (useGrid) {
                    grid->VisitRadius(fc, r, offer);
                } else {
                    size_t kept = 0;
                    for (size_t i = 0; i < free.size(); ++i)
                        if (offer(free[i])) free[kept++] = free[i];
                    free.resize(kept);
                }
            }
            std::swap(frontier, next);
        }
        take(cluster);
    }
}

}  // namespace

float QrFinderPatternFinder::Elongation(const Rectangle& r) {
    return std::fabs(static_cast<float>(r.Height - r.Width)) / static_cast<float>(std::max(r.Width, r.Height));
}

bool QrFinderPatternFinder::TakeNearestCluster(QrHitList& hits, const HitClusterParams& params, const Rectangle& r,
                                               QrHitList& chosen) {
    const Point p{r.X + r.Width / 2, r.Y + r.Height / 2};
    float bestDistance = std::numeric_limits<float>::infinity();
    bool first = true;
    ForEachCluster(hits, params, false, [&](const QrHitList& cluster) {
        const float d = QrFinderPatternFinder::DistanceToClusterCentre(cluster, p);
        if (first || d < bestDistance) chosen = cluster;
        if (d < bestDistance) bestDistance = d;
        first = false;
    });
    return !first;
}

std::vector<QrHitList> QrFinderPatternFinder::ClusterHits(QrHitList hits, const HitClusterParams& params,
                                                          bool useGrid) {
    std::vector<QrHitList> clusters;
    ForEachCluster(hits, params, useGrid, [&](QrHitList& cluster) { clusters.push_back(std::move(cluster)); });
    return clusters;
}

PointBounds QrFinderPatternFinder::BoundsOfHits(const QrHitList& hits) {
    if (hits.empty()) return PointBounds(std::vector<Point>{});
    // The bounds of every start and end in order, started from the first
    // start, without a list of them.
    thread_local std::vector<Point> first(1);
    first[0] = hits.front().Start();
    PointBounds bounds(first);
    for (const auto& h : hits) {
        bounds.IncludePoint(h.Start());
        bounds.IncludePoint(h.End());
    }
    return bounds;
}

PointF QrFinderPatternFinder::CentreOfHits(const QrHitList& hits) {
    if (hits.empty()) return {0, 0};
    const Rectangle r = BoundsOfHits(hits).GetRectangle();
    return {static_cast<float>(r.X) + static_cast<float>(r.Width) * 0.5f,
            static_cast<float>(r.Y) + static_cast<float>(r.Height) * 0.5f};
}

float QrFinderPatternFinder::DistanceToClusterCentre(const QrHitList& hits, Point p) {
    const Rectangle r = BoundsOfHits(hits).GetRectangle();
    return static_cast<float>(Geometry2D::Distance(p, {r.X + r.Width / 2, r.Y + r.Height / 2}));
}

namespace {

// Hands each candidate of a cluster the shape check keeps (with `shapeChecked`)
// to `take`, in the order of the search: candidates are made for those
// clusters only, each with its hits in a list of their own size (textures
// give tens of thousands), the cluster's room reused.
template <class Take, class Stopped = bool (*)()>
void ForEachCandidate(QrHitList& hits, const HitClusterParams& params, bool shapeChecked, Take take,
                      Stopped stopped = [] { return false; }) {
    ForEachCluster(
        hits, params, true,
        [&](const QrHitList& cluster) {
            if (shapeChecked && !QrFinderPatternFinder::ShapeFits(cluster)) return;
            auto candidate = std::make_shared<QrFinderPattern>();
            candidate->Bounds.emplace(QrFinderPatternFinder::BoundsOfHits(cluster));
            candidate->RowHits.assign(cluster.begin(), cluster.end());
            take(std::move(candidate));
        },
        stopped);
}

}  // namespace

std::vector<QrFinderPatternPtr> QrFinderPatternFinder::BuildCandidates(QrHitList hits, const HitClusterParams& params,
                                                                       bool shapeChecked) {
    std::vector<QrFinderPatternPtr> candidates;
    ForEachCandidate(hits, params, shapeChecked,
                     [&](QrFinderPatternPtr&& candidate) { candidates.push_back(std::move(candidate)); });
    return candidates;
}

bool QrFinderPatternFinder::ShapeFits(const QrHitList& hits) {
    // The 3-module core crosses three rows at least: a single hit is noise.
    if (hits.size() < 2) return false;
    const Rectangle r = BoundsOfHits(hits).GetRectangle();
    if (r.Width < 45) return true;
    // The 3-module core alone gives hits over 3/7 of a finder's height: a
    // cluster less than a module tall is a line of data modules.
    if (int64_t{r.Height} * 7 < r.Width) return false;
    return Elongation(r) >= 0.1f && MaxQuality(hits) > 0.75f;
}

void QrFinderPatternFinder::RescanRows(QrFinderPattern& c, const GrayImage& image, const HitClusterParams& params) {
    const Rectangle r = c.BoundsRectangle();
    const int32_t b = SaturatingCast<int32_t>(static_cast<double>(static_cast<float>(r.Width) * 3 / 7) + 3.5);
    const int32_t d = std::max(SaturatingCast<int32_t>(static_cast<float>(r.Width) * 0.3f), 5);
    const int32_t cy = (2 * r.Y + r.Height) / 2;
    const Rectangle box = ImageOps::ClipToImage(image, {r.X - d, cy - b, r.Width + 2 * d, 2 * b});
    QrHitList hits = ScanRowsInBox(image, box);
    if (!TakeNearestCluster(hits, params, r, c.RowHits)) return;
    const QrHitList& chosen = c.RowHits;
    c.Bounds.emplace(BoundsOfHits(chosen));
    const PointF centre = CentreOfHits(chosen);
    c.CentreX = centre.X;
    c.CentreY = centre.Y;
    c.MeanRowWidth = MeanWidth(chosen);
}

bool QrFinderPatternFinder::PassesRowCheck(const QrFinderPattern& c) {
    if (c.RowHits.size() < 3) return false;
    if (Elongation(BoundsOfHits(c.RowHits).GetRectangle()) < 0.1f) return false;
    if (MaxQuality(c.RowHits) > 0.9f) return true;
    float sum = 0;
    for (const auto& h : c.RowHits) sum += h.Quality;
    return sum / static_cast<float>(c.RowHits.size()) > 0.65f;
}

void QrFinderPatternFinder::RescanRowsAll(const std::vector<QrFinderPatternPtr>& list, const GrayImage& image,
                                          const HitClusterParams& params, const std::atomic<bool>* expired) {
    for (const auto& c : list) {
        if (expired && expired->load(std::memory_order_relaxed)) return;
        RescanRows(*c, image, params);
    }
}

std::vector<QrFinderPatternPtr> QrFinderPatternFinder::RowCheckedCandidates(QrHitList hits, const GrayImage& image,
                                                                            const std::atomic<bool>* expired) {
    std::vector<QrFinderPatternPtr> candidates;
    // Out of time, the clustering stops before the next cluster is made.
    ForEachCandidate(
        hits, HitClusterParams{}, true,
        [&](QrFinderPatternPtr&& candidate) {
            RescanRows(*candidate, image, HitClusterParams{});
            if (PassesRowCheck(*candidate)) candidates.push_back(std::move(candidate));
        },
        [expired] { return expired && expired->load(std::memory_order_relaxed); });
    return candidates;
}

}  // namespace zelkar::recognition
