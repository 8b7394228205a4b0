#include "recognition/linear/location/edge_segment_tracker.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "recognition/core/component_runs.hpp"
#include "recognition/core/fixed_divisor.hpp"
#include "recognition/core/scratch_buffer.hpp"
#include "recognition/linear/bar_geometry.hpp"
#include "recognition/core/geometry_2d.hpp"
#include "recognition/core/point_bounds.hpp"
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
    // Sixteen bytes to spare: the run starts beside a run are found sixteen
    // marks a step, the last step reading past the bottom border row.
    uint8_t* marks = markBuffer.Take<uint8_t>(stride * (static_cast<size_t>(h) + 2) + 16);
    std::fill_n(marks, stride, uint8_t{1});
    std::fill_n(marks + stride * (static_cast<size_t>(h) + 1), stride + 16, uint8_t{1});
    for (size_t y = 0; y < static_cast<size_t>(h); ++y) {
        uint8_t* row = marks + (y + 1) * stride;
        const uint8_t* from = picture_.Pixels.data() + y * width;
        row[0] = 1;
        row[width + 1] = 1;
        for (size_t x = 0; x < width; ++x) row[x + 1] = from[x] == 0 ? 0 : 1;
    }
    // Pixel rows from mark indexes: below 2^31, by multiplication.
    const bool smallIndexes = stride * (static_cast<size_t>(h) + 2) < (size_t{1} << 31);
    const FixedDivisor rows(static_cast<int32_t>(smallIndexes ? stride : 2));
    const auto rowOf = [&](size_t at) {
        return smallIndexes ? static_cast<size_t>(rows.Quotient(static_cast<int32_t>(at))) : at / stride;
    };
    // Each component (8-connected) is filled run by run. Its pixels are
    // listed while fewer than kLimit (a component of kLimit pixels or more is
    // only marked); their order does not matter, as the bar test reads them
    // as a set.
    constexpr size_t kLimit = kAreaLimit / 4;
    std::vector<size_t> seeds;
    std::vector<Point> pixels;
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
            pixels.clear();
            const size_t count =
                FillComponentRuns(marks, stride, seed, uint8_t{1}, seeds, [&](size_t l, size_t length, size_t sum) {
                    if (sum >= kLimit) return;
                    const size_t row = rowOf(l);
                    const auto py = static_cast<int32_t>(row) - 1;
                    const auto px = static_cast<int32_t>(l - row * stride) - 1;
                    for (size_t k = 0; k < length; ++k) pixels.push_back({px + static_cast<int32_t>(k), py});
                });
            if (count >= kLimit) continue;
            // Specks fail the bar test's size check (a box of fewer than 8
            // pixels holds fewer than 8): dropped before a candidate is made.
            if (count < 8) {
                const Rectangle box = PointBounds(pixels).GetRectangle();
                if (FailsSize(box.Width, box.Height)) continue;
            }
            auto bar = std::make_shared<BarCandidate>();
            bar->PixelCount = static_cast<int32_t>(count);
            bar->Items.assign(pixels.begin(), pixels.end());
            if (!AnalyseComponent(*bar, picture_)) continue;
            // The graph served the bar test alone.
            bar->Graph.reset();
            bars_.push_back(std::move(bar));
        }
    }
}

bool EdgeSegmentTracker::FailsSize(int64_t width, int64_t height) {
    const int64_t area = width * height;
    return area >= kAreaLimit || (width < 4 && height < 4 && area < 8);
}

bool EdgeSegmentTracker::AnalyseComponent(BarCandidate& bar, const GrayImage& picture) {
    const ComponentBounds b = BarGeometry::ComputeBounds(bar, picture.Width, picture.Height);
    bar.Bounds = b;
    if (FailsSize(b.Width, b.Height)) return false;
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
