// The clustering of finder hits through the grid of centres gives the
// clusters of the plain rule: each hit of a cluster in turn takes every free
// hit of about the cluster's mean width within its radius, met cell by cell
// over a reach twice the radius.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "recognition/core/geometry_2d.hpp"
#include "recognition/qr/qr_finder_pattern.hpp"
#include "recognition/qr/qr_finder_pattern_finder.hpp"

namespace zelkar::recognition {
namespace {

using F = QrFinderPatternFinder;

std::vector<QrHitList> PlainClusters(QrHitList hits, const HitClusterParams& params) {
    int32_t extentX = 0, extentY = 0;
    for (auto& h : hits) {
        h.Assigned = false;
        extentX = std::max(extentX, h.CentreX + 1);
        extentY = std::max(extentY, h.CentreY + 1);
    }
    SpatialGrid grid(extentX, extentY);
    for (size_t i = 0; i < hits.size(); ++i) grid.Add(static_cast<int32_t>(i), {hits[i].CentreX, hits[i].CentreY});
    std::vector<QrHitList> clusters;
    std::vector<int32_t> listed;
    for (size_t start = 0; start < hits.size(); ++start) {
        if (hits[start].Assigned) continue;
        hits[start].Assigned = true;
        QrHitList cluster{hits[start]};
        float sum = hits[start].Width, mean = sum;
        std::vector<size_t> frontier{start};
        while (!frontier.empty()) {
            std::vector<size_t> next;
            for (size_t f : frontier) {
                const float r = std::clamp(mean * params.RadiusFactor, params.SmallestRadius, params.LargestRadius);
                const Point fc{hits[f].CentreX, hits[f].CentreY};
                grid.QueryRadius(fc, 2.0 * r, listed);
                for (int32_t o : listed) {
                    QrFinderRowHit& hit = hits[static_cast<size_t>(o)];
                    if (hit.Assigned || std::fabs(hit.Width - mean) / mean > params.WidthTolerance) continue;
                    if (Geometry2D::Distance(fc, {hit.CentreX, hit.CentreY}) > r) continue;
                    hit.Assigned = true;
                    cluster.push_back(hit);
                    sum += hit.Width;
                    mean = sum / static_cast<float>(cluster.size());
                    next.push_back(static_cast<size_t>(o));
                }
            }
            frontier = std::move(next);
        }
        clusters.push_back(std::move(cluster));
    }
    return clusters;
}

TEST(QrHitClusters, GridClustersAreThoseOfThePlainRule) {
    std::mt19937 random(29);
    size_t joined = 0;
    // Small and large pictures (cells of 16 pixels and wider ones), hits
    // narrow enough for the smallest radius and wide enough for the largest,
    // packed so that clusters touch and their widths differ.
    for (const int32_t side : {120, 400, 3000}) {
        for (int trial = 0; trial < 6; ++trial) {
            QrHitList hits;
            const int groups = 5 + static_cast<int>(random() % 40);
            for (int g = 0; g < groups; ++g) {
                const int32_t cx = static_cast<int32_t>(random() % static_cast<uint32_t>(side));
                const int32_t cy = static_cast<int32_t>(random() % static_cast<uint32_t>(side));
                const int32_t width = 6 + static_cast<int32_t>(random() % 140);
                for (int n = 1 + static_cast<int>(random() % 30); n > 0; --n) {
                    const int32_t w = std::max(2, width + static_cast<int32_t>(random() % 9) - 4);
                    const int32_t y = cy + static_cast<int32_t>(random() % 41) - 20;
                    const int32_t x0 = cx - w / 2 + static_cast<int32_t>(random() % 9) - 4;
                    if (x0 < 0 || y < 0) continue;
                    hits.push_back(QrFinderRowHit::Make(0.8f, {x0, y}, {x0 + w - 1, y}));
                }
            }
            std::shuffle(hits.begin(), hits.end(), random);
            for (const HitClusterParams& params : {HitClusterParams{}, HitClusterParams{0.3f, 0.5f, 40.0f, 3.0f}}) {
                const std::vector<QrHitList> expected = PlainClusters(hits, params);
                const std::vector<QrHitList> got = F::ClusterHits(hits, params, true);
                ASSERT_EQ(got.size(), expected.size()) << side << " " << trial;
                for (size_t c = 0; c < got.size(); ++c) {
                    ASSERT_EQ(got[c].size(), expected[c].size()) << side << " " << trial << " " << c;
                    for (size_t i = 0; i < got[c].size(); ++i) {
                        EXPECT_EQ(got[c][i].Start(), expected[c][i].Start());
                        EXPECT_EQ(got[c][i].End(), expected[c][i].End());
                    }
                    joined += got[c].size() > 1 ? 1 : 0;
                }
            }
        }
    }
    EXPECT_GT(joined, 100u);  // clusters of several hits to compare
}

}  // namespace
}  // namespace zelkar::recognition
