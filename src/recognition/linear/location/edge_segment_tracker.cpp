#include "recognition/linear/location/edge_segment_tracker.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "recognition/core/fixed_divisor.hpp"
#include "recognition/core/scratch_buffer.hpp"
#include "recognition/linear/bar_geometry.hpp"
#include "recognition/core/geometry_2d.hpp"
#include "recognition/linear/location/bar_grouper.hpp"
#include "recognition/linear/location/bar_verifier.hpp"
#include "recognition/linear/location/group_geometry.hpp"
#include "recognition/linear/location/outline_graph.hpp"
#include "recognition/linear/location/region_edge_fitter.hpp"
#include "recognition/linear/oriented_crop.hpp"
#include "util/grids.hpp"

namespace zelkar::recognition {

EdgeSegmentTracker::EdgeSegmentTracker(const GrayImage& picture) : picture_(picture), cropSource_(nullptr) { Track(); }

EdgeSegmentTracker::EdgeSegmentTracker(const GrayImage& picture, const GrayImage& cropSource)
    : picture_(picture), cropSource_(&cropSource) {
    Track();
}

EdgeSegmentTracker::EdgeSegmentTracker(const GrayImage& picture, const GrayImage& cropSource,
                                       const TrackerLimits& limits)
    : picture_(picture), cropSource_(&cropSource), limits_(limits) {
    Track();
}

void EdgeSegmentTracker::Track() {
    LabelComponents();
    BuildRegions();
    FinishRegions();
}

void EdgeSegmentTracker::LabelComponents() {
    const int32_t w = picture_.Width, h = picture_.Height;
    if (w <= 0 || h <= 0 || picture_.Pixels.size() < static_cast<size_t>(w) * static_cast<size_t>(h)) return;
    // Marks bordered by one taken cell a side: 0 open (a dark pixel not yet
    // labelled), 1 taken.
    const size_t width = static_cast<size_t>(w), stride = width + 2;
    ScratchBuffer markBuffer;
    uint8_t* marks = markBuffer.Take<uint8_t>(stride * (static_cast<size_t>(h) + 2));
    std::fill_n(marks, stride, uint8_t{1});
    std::fill_n(marks + stride * (static_cast<size_t>(h) + 1), stride, uint8_t{1});
    for (size_t y = 0; y < static_cast<size_t>(h); ++y) {
        uint8_t* row = marks + (y + 1) * stride;
        const uint8_t* from = picture_.Pixels.data() + y * width;
        row[0] = 1;
        row[width + 1] = 1;
        for (size_t x = 0; x < width; ++x) row[x + 1] = from[x] == 0 ? 0 : 1;
    }
    const size_t around[4] = {1, stride - 1, stride, stride + 1};
    // Pixel positions from mark indexes: below 2^31, rows by multiplication.
    const bool smallIndexes = stride * (static_cast<size_t>(h) + 2) < (size_t{1} << 31);
    const FixedDivisor rows(static_cast<int32_t>(smallIndexes ? stride : 2));
    // A component is kept when it has fewer than kLimit pixels; the queue
    // of its pixels doubles as their list. Each neighbour is written to the
    // queue's next place and counted only when open (no branch on the
    // marks, which neighbouring bars and spaces make unpredictable): the
    // same pixels in the same order.
    constexpr size_t kLimit = kAreaLimit / 4;
    std::vector<size_t> queue(64), frontier, next;
    for (int32_t y = 0; y < h; ++y) {
        if (bars_.size() >= limits_.MaxBars || (limits_.Expired && limits_.Expired->load())) return;
        const size_t rowStart = (static_cast<size_t>(y) + 1) * stride + 1;
        for (int32_t x = 0; x < w && bars_.size() < limits_.MaxBars; ++x) {
            // The next open pixel of the row, by a byte search.
            const auto* open = static_cast<const uint8_t*>(
                std::memchr(marks + rowStart + static_cast<size_t>(x), 0, width - static_cast<size_t>(x)));
            if (!open) break;
            const size_t seed = static_cast<size_t>(open - marks);
            x = static_cast<int32_t>(seed - rowStart);
            marks[seed] = 1;
            queue[0] = seed;
            size_t count = 1, taken = 0;
            while (taken < count && count < kLimit) {
                if (queue.size() < count + 8) queue.resize(2 * queue.size());
                size_t* q = queue.data();
                const size_t at = q[taken++];
                for (const size_t d : around) {
                    uint8_t* before = marks + (at - d);
                    q[count] = at - d;
                    count += *before == 0;
                    *before = 1;
                    uint8_t* after = marks + (at + d);
                    q[count] = at + d;
                    count += *after == 0;
                    *after = 1;
                }
            }
            if (count >= kLimit) {
                // Too large to keep: only marked, the rest from its open edge.
                frontier.assign(queue.begin() + static_cast<std::ptrdiff_t>(taken),
                                queue.begin() + static_cast<std::ptrdiff_t>(count));
                while (!frontier.empty()) {
                    next.clear();
                    for (const size_t at : frontier)
                        for (const size_t d : around) {
                            if (marks[at - d] == 0) {
                                marks[at - d] = 1;
                                next.push_back(at - d);
                            }
                            if (marks[at + d] == 0) {
                                marks[at + d] = 1;
                                next.push_back(at + d);
                            }
                        }
                    frontier.swap(next);
                }
                continue;
            }
            auto bar = std::make_shared<BarCandidate>();
            bar->PixelCount = static_cast<int32_t>(count);
            bar->Items.resize(count);
            Point* items = bar->Items.data();
            if (smallIndexes) {
                for (size_t k = 0; k < count; ++k) {
                    const auto at = static_cast<int32_t>(queue[k]);
                    const int32_t row = rows.Quotient(at);
                    items[k] = {at - row * static_cast<int32_t>(stride) - 1, row - 1};
                }
            } else {
                for (size_t k = 0; k < count; ++k)
                    items[k] = {static_cast<int32_t>(queue[k] % stride) - 1, static_cast<int32_t>(queue[k] / stride) - 1};
            }
            if (!AnalyseComponent(*bar, picture_)) continue;
            // The graph served the bar test alone.
            bar->Graph.reset();
            bars_.push_back(std::move(bar));
        }
    }
}

bool EdgeSegmentTracker::AnalyseComponent(BarCandidate& bar, const GrayImage& picture) {
    const ComponentBounds b = BarGeometry::ComputeBounds(bar, picture.Width, picture.Height);
    bar.Bounds = b;
    const int64_t area = static_cast<int64_t>(b.Width) * b.Height;
    if (area >= kAreaLimit || (b.Width < 4 && b.Height < 4 && area < 8)) return false;
    const GrayImage rendering = std::max(b.Width, b.Height) > 16 && bar.PixelCount > 48 ? BarGeometry::RenderSmoothed(bar, 1)
                                                                                        : BarGeometry::Render(bar, 1);
    OutlineTracer tracer(BarGeometry::ExtractOutline(bar, rendering, 1));
    tracer.Trace();
    std::shared_ptr<VertexGraph> graph = tracer.CopyGraph();
    OutlineCleanup::PruneSpurs(*graph);
    OutlineCleanup::MergeStraightVertices(*graph);
    OutlineCleanup::ShiftVertices(*graph, bar);
    bar.Graph = std::move(graph);
    bar.Extremes.FromOutline(bar.Items);
    return BarVerifier::Verify(bar, picture);
}

void EdgeSegmentTracker::BuildRegions() {
    BarGroupList groups = BarGrouper::Group(bars_, picture_, true, BarGrouper::kTolerance);
    GroupGeometry::RefineAll(groups, picture_.Width, picture_.Height);
    for (const auto& g : groups) {
        BarRegion region;
        static_cast<OrientedBox&>(region) = static_cast<const OrientedBox&>(*g);
        region.Angle = g->Angle;
        region.Items = g->Items;
        RegionEdgeFitter::Summarise(region);
        regions_.push_back(std::move(region));
    }
    std::stable_sort(regions_.begin(), regions_.end(),
                     [](const BarRegion& a, const BarRegion& b) { return a.StripeTotal > b.StripeTotal; });
    if (regions_.size() > limits_.MaxRegions) regions_.resize(limits_.MaxRegions);
}

double EdgeSegmentTracker::RowDifference(const GrayImage& crop) {
    const int32_t w = crop.Width, h = crop.Height;
    if (w <= 0 || h < 2 || crop.Pixels.size() < static_cast<size_t>(w) * static_cast<size_t>(h)) return 0;
    const size_t k = static_cast<size_t>(std::max(h / 4, 1)), stride = static_cast<size_t>(w);
    int64_t sum = 0;
    for (size_t i = 0; i + k < static_cast<size_t>(h); ++i) {
        const uint8_t* a = crop.Pixels.data() + i * stride;
        const uint8_t* b = a + k * stride;
        for (size_t j = 0; j < stride; ++j) sum += std::abs(int32_t{a[j]} - int32_t{b[j]});
    }
    return static_cast<double>(sum) / (static_cast<double>(h - static_cast<int32_t>(k)) * static_cast<double>(w));
}

double EdgeSegmentTracker::BarAngle(const BarRegion& region) {
    BarGroup bars;
    bars.Items = region.Items;
    GroupGeometry::WeightedAngle(bars);
    return bars.Angle;
}

void EdgeSegmentTracker::CutCrop(BarRegion& region, const GrayImage& source) {
    region.Crop = OrientedCrop::Cut(region, source, 1, 255);
    // The ends of the bars fix the region's angle; on a sheared label they
    // run level while the bars lean, and the upright crop blurs its columns.
    // Where the bars' own angle differs by more than kLeanTest, a crop along
    // the bars is cut too and kept when its rows agree clearly better.
    if (region.Items.size() < 2) return;
    const double bars = BarAngle(region);
    if (!(Geometry2D::AngleDifference(bars, region.Angle) > kLeanTest)) return;
    GrayImageRegion along = OrientedCrop::CutAlongBars(region, source, 1, 255, bars);
    if (RowDifference(along) < kLeanGain * RowDifference(region.Crop)) region.BarCrop = std::move(along);
}

void EdgeSegmentTracker::FinishRegions() {
    const GrayImage& source = cropSource_ ? *cropSource_ : picture_;
    for (auto& region : regions_) {
        RegionEdgeFitter::Fit(region, picture_.Width, picture_.Height);
        CutCrop(region, source);
        for (const auto& m : region.Items) std::vector<Point>().swap(m->Items);
    }
    // The outline points of the bars served the grouping alone: their
    // storage goes before the regions are read (a page of stripes keeps
    // thousands of bars).
    for (const auto& bar : bars_) std::vector<Point>().swap(bar->Items);
}

}  // namespace zelkar::recognition
