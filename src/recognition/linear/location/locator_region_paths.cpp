// The edge path of the locator past the region search: the bar regions the
// tracker finds in a binarised candidate, each cut upright (and along its
// bars), binarised and read row by row.
#include <array>

#include "recognition/core/binarizer.hpp"
#include "recognition/core/document_binarizer.hpp"
#include "recognition/core/histogram_analysis.hpp"
#include "recognition/core/min_max_filter.hpp"
#include "recognition/linear/location/column_profile_patterns.hpp"
#include "recognition/linear/location/edge_segment_tracker.hpp"
#include "recognition/linear/location/line_sampling_tools.hpp"
#include "recognition/linear/location/linear_symbol_locator.hpp"
#include "recognition/linear/location/quiet_zone_meter.hpp"
#include "recognition/linear/oriented_box.hpp"
#include "recognition/linear/scan_sources.hpp"
#include "recognition/pipeline/scan_context.hpp"

namespace zelkar::recognition {

namespace {

// Work bounds of the edge path of one candidate: real pictures give a few
// regions of at most some hundred bars; periodic texture gives thousands.
constexpr size_t kMaxBars = 4096;
constexpr size_t kMaxRegions = 64;
// Regions of one candidate, none of whose binarised rows read, that also get
// rows thresholded at their slope peaks.
constexpr int32_t kEdgeRowRegions = 4;
// Sharpened rows such a region gets: blur spreads unevenly along a label, so
// a few rows are not enough.
constexpr int32_t kSharpenedRows = 12;

}  // namespace

LocatorOutput LinearSymbolLocator::LinesFromBarRegions(const GrayImage& binary, const GrayImage& gray,
                                                       const CropMapping& map) {
    LocatorOutput out;
    const EdgeSegmentTracker tracker(binary, gray, {kMaxBars, kMaxRegions, &set_.Context().Expired});
    int32_t edgeRowRegions = 0;
    for (const auto& region : tracker.Regions()) {
        if (set_.Context().Expired.load()) break;
        SeenLineSet seen;
        ++family_;
        const size_t foundBefore = found_.size();
        // The upright crop, then (bars leaning against the region's angle)
        // the crop along the bars: one symbol, one family of lines. The quiet
        // zones are measured beside the upright crop, which holds the
        // leaning bars. The crop along the bars holds the same bars: once a
        // line of the upright crop read their symbol it could only read it
        // again, and is not cut (what this could lose: a second symbol among
        // the bars of one region, which groups bars of similar length side
        // by side).
        const QuietZone zone = MeasureZone(region.Crop, binary);
        std::array<GrayImageRegion, 2> stretched;
        std::array<const GrayImageRegion*, 2> sampled{};
        size_t crops = 0;
        for (const GrayImageRegion* crop : {&region.Crop, &region.BarCrop}) {
            if (crop == &region.BarCrop && (crop->Width <= 1 || FoundSymbolSince(foundBefore))) break;
            sampled[crops] = &LinesFromRegionCrop(*crop, zone, map, seen, out, stretched[crops]);
            ++crops;
        }
        if (found_.size() == foundBefore && edgeRowRegions < kEdgeRowRegions) {
            ++edgeRowRegions;
            for (size_t i = 0; i < crops; ++i) LinesFromEdgeRows(*sampled[i], zone, map, seen, out);
        }
    }
    return out;
}

QuietZone LinearSymbolLocator::MeasureZone(const GrayImageRegion& r, const GrayImage& binary) {
    if (r.Height >= 300 && r.Width > 0 && static_cast<double>(r.Height) / r.Width >= 2) return {r.Height, r.Height};
    return QuietZoneMeter::Measure(r, binary);
}

const GrayImageRegion& LinearSymbolLocator::LinesFromRegionCrop(const GrayImageRegion& crop, QuietZone zone,
                                                                const CropMapping& map, SeenLineSet& seen,
                                                                LocatorOutput& out, GrayImageRegion& stretched) {
    const bool stretch = LineSamplingTools::HasFineModules(crop, true) &&
                         HistogramAnalysis::DominantBinShare(MinMaxFilter::Histogram(crop), 1, 0.05f) <= 0.45f;
    if (stretch) stretched = LineSamplingTools::StretchRegion(crop, 2, true);
    const GrayImageRegion& l = stretch ? stretched : crop;
    // Each binarisation takes the place of the pixels of one region picture
    // that keeps the sampled picture's angle and corners.
    GrayImageRegion target;
    target.Angle = l.Angle;
    target.Corners = l.Corners;
    auto use = [&](auto binarise) {
        GrayImage binarised = binarise();
        if (seen.AddImage(binarised)) return;
        static_cast<GrayImage&>(target) = std::move(binarised);
        LinesFromRegionRows(target, zone, map, seen, out);
    };
    // The local-contrast binarisation serves crops whose lighting the others
    // cannot follow; once a line of the multi-scale or the global one read
    // a symbol, it shows the same bars and could only read that symbol
    // again, and is skipped. What this could lose: a second symbol in one
    // region that only local contrast separates, but a region is one group
    // of neighbouring parallel bars of similar length.
    const size_t foundBefore = found_.size();
    use([&] { return DocumentBinarizer::BinarizeMultiScale(l, 30, 1, 2, 3, 0.52f, 0.1f); });
    if (crop.Height <= 500) use([&] { return Binarizer::ApplyThreshold(l, Binarizer::OtsuThresholdOfImage(l)); });
    if (FoundSymbolSince(foundBefore)) return l;
    use([&] { return Binarizer::BinarizeLocalContrast(l, 5); });
    return l;
}

void LinearSymbolLocator::LinesFromRegionRows(const GrayImageRegion& picture, QuietZone zone, const CropMapping& map,
                                              SeenLineSet& seen, LocatorOutput& out) {
    const auto patterns = ColumnProfilePatterns::Extract(picture);
    for (size_t i = 0; i < patterns.size(); ++i) {
        if (seen.AddLine(patterns[i])) continue;
        const bool reversed = patterns.size() > 1 && i + 1 == patterns.size();
        AddRegionLine(patterns[i], zone, picture, map, reversed, out);
    }
}

void LinearSymbolLocator::AddRegionLine(std::span<const int32_t> values, QuietZone zone, const GrayImageRegion& picture,
                                        const CropMapping& map, bool reversed, LocatorOutput& out) {
    // Decoded at once with a short quiet zone (its results mark the region
    // as read), handed on with the measured one.
    const int32_t probeSize = std::min(picture.Height, 200);
    auto probe = MakeRegionLine(values, QuietZone{probeSize, probeSize}, picture, map, reversed);
    Decode(*probe);
    if (!probe->Results().empty()) found_.push_back(probe);
    out.push_back(MakeRegionLine(values, zone, picture, map, reversed));
}

void LinearSymbolLocator::LinesFromEdgeRows(const GrayImageRegion& picture, QuietZone zone, const CropMapping& map,
                                            SeenLineSet& seen, LocatorOutput& out) {
    auto add = [&](const SampledBands& bands) {
        for (const auto& pattern : bands.Lines) {
            if (BandLineSampler::IsUniform(pattern) || seen.AddLine(pattern)) continue;
            AddRegionLine(pattern, zone, picture, map, false, out);
        }
    };
    add(BandLineSampler::SampleEdgeBands(picture, true, 4, 1, 7));
    add(BandLineSampler::SampleSharpenedBands(picture, true, kSharpenedRows, 1, 7));
}

std::shared_ptr<LocatedScanLine> LinearSymbolLocator::MakeRegionLine(std::span<const int32_t> values, QuietZone zone,
                                                                     const GrayImageRegion& region,
                                                                     const CropMapping& map, bool reversed) {
    const auto& c = region.Corners;  // top-left, top-right, bottom-left, bottom-right
    // The line runs from the side of the crop's first column to that of its
    // last: left to right in a steep region, top to bottom in a shallow one
    // with a negative angle, bottom to top otherwise (as the crop is cut);
    // k holds the corners of the first side, then those of the last.
    std::array<size_t, 4> k{0, 2, 1, 3};
    if (!OrientedBox::IsSteepAngle(region.Angle)) k = region.Angle < 0 ? std::array<size_t, 4>{0, 1, 2, 3}
                                                                        : std::array<size_t, 4>{2, 3, 0, 1};
    const Point start{map.MidX(c[k[0]].X, c[k[1]].X), map.MidY(c[k[0]].Y, c[k[1]].Y)};
    const Point end{map.MidX(c[k[2]].X, c[k[3]].X), map.MidY(c[k[2]].Y, c[k[3]].Y)};
    auto line = std::make_shared<LocatedScanLine>(start.X, start.Y, end.X, end.Y, set_.Context(), set_.NewCollector(), &set_);
    const ElementValues padded = BandLineSampler::PadWithQuietZones(values, zone);
    std::vector<uint8_t> bytes(padded.begin(), padded.end());
    line->BuildRuns(bytes);
    line->TopLeft = map.MapPoint(c[0]);
    line->TopRight = map.MapPoint(c[1]);
    line->BottomLeft = map.MapPoint(c[2]);
    line->BottomRight = map.MapPoint(c[3]);
    line->Reversed = reversed;
    line->Index = family_ + 1;
    // The values run across the crop from its first column's side to its
    // last one's (the other way when reversed), after the padding.
    if (!values.empty()) {
        const double n = static_cast<double>(values.size()), b = std::max(zone.Before, 0);
        const Point from = reversed ? end : start, to = reversed ? start : end;
        line->ValueStep = {static_cast<float>((to.X - from.X) / n), static_cast<float>((to.Y - from.Y) / n)};
        line->ValueOrigin = {static_cast<float>(from.X - b * line->ValueStep.X),
                             static_cast<float>(from.Y - b * line->ValueStep.Y)};
    }
    return line;
}

}  // namespace zelkar::recognition
