#include "recognition/linear/location/edge_segment_tracker.hpp"

#include <algorithm>
#include <cstdlib>

#include "recognition/core/seed_fill.hpp"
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
    SByteGrid marks(w, h, 255);
    for (size_t i = 0; i < marks.Cells.size(); ++i)
        if (picture_.Pixels[i] == 0) marks.Cells[i] = 0;
    constexpr int32_t kLimit = kAreaLimit / 4;
    for (int32_t y = 0; y < h; ++y) {
        if (bars_.size() >= limits_.MaxBars || (limits_.Expired && limits_.Expired->load())) return;
        for (int32_t x = 0; x < w && bars_.size() < limits_.MaxBars; ++x) {
            if (marks.At(x, y) != 0) continue;
            marks.At(x, y) = 1;
            auto bar = std::make_shared<BarCandidate>();
            std::vector<Point> points;
            SeedFill::Grow(marks, {{x, y}}, 0, false, &points, kLimit);
            if (points.size() >= static_cast<size_t>(kLimit)) continue;
            bar->PixelCount = static_cast<int32_t>(points.size());
            bar->Items = std::move(points);
            if (AnalyseComponent(*bar, picture_)) bars_.push_back(std::move(bar));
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
        for (const auto& m : region.Items) m->Items.clear();
    }
    for (const auto& bar : bars_) bar->Items.clear();
}

}  // namespace zelkar::recognition
