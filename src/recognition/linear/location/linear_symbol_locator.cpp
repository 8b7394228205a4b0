#include "recognition/linear/location/linear_symbol_locator.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "graphics/image.hpp"
#include "recognition/core/binarizer.hpp"
#include "recognition/core/document_binarizer.hpp"
#include "recognition/core/histogram_analysis.hpp"
#include "recognition/core/geometry_2d.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/core/image_resampler.hpp"
#include "recognition/core/min_max_filter.hpp"
#include "recognition/core/scan_picture.hpp"
#include "recognition/linear/location/column_profile_patterns.hpp"
#include "recognition/linear/location/edge_segment_tracker.hpp"
#include "recognition/linear/location/line_sampling_tools.hpp"
#include "recognition/linear/location/quiet_zone_meter.hpp"
#include "recognition/linear/location/region_search.hpp"
#include "recognition/linear/oriented_box.hpp"
#include "recognition/linear/reader_registry.hpp"
#include "recognition/linear/scan_sources.hpp"
#include "recognition/pipeline/scan_context.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = kPi / 2;

int32_t Round(double v) { return RoundToInt32(v); }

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

Point CropMapping::MapPoint(Point p) const {
    return {WrappingAdd(Origin.X, Round(p.X * Sx)), WrappingAdd(Origin.Y, Round(p.Y * Sy))};
}

int32_t CropMapping::MidX(int32_t a, int32_t b) const {
    return WrappingAdd(Origin.X, Round((static_cast<double>(a) + b) * Sx) / 2);
}

int32_t CropMapping::MidY(int32_t a, int32_t b) const {
    return WrappingAdd(Origin.Y, Round((static_cast<double>(a) + b) * Sy) / 2);
}

Rectangle CropMapping::MapRectangle(const Rectangle& r) const {
    const int32_t x0 = WrappingAdd(Origin.X, Round(r.X * Sx));
    const int32_t y0 = WrappingAdd(Origin.Y, Round(r.Y * Sy));
    const int32_t x1 = WrappingAdd(Origin.X, Round((static_cast<double>(r.X) + r.Width) * Sx));
    const int32_t y1 = WrappingAdd(Origin.Y, Round((static_cast<double>(r.Y) + r.Height) * Sy));
    return {x0, y0, WrappingAdd(WrappingSub(x1, x0), 1), WrappingAdd(WrappingSub(y1, y0), 1)};
}

LinearSymbolLocator::LinearSymbolLocator(ScanSourceSet& set, ReaderHost* host) : set_(set), host_(host) {}

void LinearSymbolLocator::Run(ScanSourceSet& set, ReaderHost* host) {
    ScanContext& context = set.Context();
    if (!context.Gray) return;
    LinearSymbolLocator locator(set, host);
    if (context.Picture && !context.Picture->IsEmpty()) {
        locator.HorizontalResolution = context.Picture->HorizontalResolution();
        locator.VerticalResolution = context.Picture->VerticalResolution();
    }
    for (auto& line : locator.Locate(*context.Gray)) set.Sources().push_back(ScanSource::ForLocatedLine(std::move(line)));
}

void LinearSymbolLocator::AppendOutput(LocatorOutput& back, LocatorOutput front) {
    front.insert(front.end(), std::make_move_iterator(back.begin()), std::make_move_iterator(back.end()));
    back = std::move(front);
}

void LinearSymbolLocator::Decode(ScanLine& line) {
    if (!host_ || host_->Composite().Empty()) return;
    ReaderJob job{*host_, line};
    host_->Composite().DecodeAll(job);
    if (!line.Results().empty()) decoded_ = true;
}

bool LinearSymbolLocator::RepeatsKnownResult(const ScanLine& line) const {
    for (const auto& result : line.Results())
        for (const auto& probe : found_)
            for (const auto& known : probe->Results())
                if (result && known && result->ReadType == known->ReadType && result->GetText() == known->GetText())
                    return true;
    return false;
}

LocatorOutput LinearSymbolLocator::Locate(const GrayImage& picture) {
    const LinearRegionSearch search(picture);
    family_ = 1;
    edgeSweeps_ = 0;
    decoded_ = false;
    LocatorOutput output = LocateCandidates(picture, search.Candidates());
    // Nothing read on any line: a picture cut tight around a symbol may hold
    // bars that its candidates left out (tiles the edge-density or strength
    // mask took away); such candidates are read again across the picture,
    // unless several lie side by side (texture).
    if (!decoded_ && !set_.Context().Expired.load()) {
        const auto widened = LinearRegionSearch::TightPictureCandidates(search.Candidates(), picture);
        if (!widened.empty()) AppendOutput(output, LocateCandidates(picture, widened));
    }
    return output;
}

LocatorOutput LinearSymbolLocator::LocateCandidates(const GrayImage& picture,
                                                    const std::vector<LinearCandidateRegion>& candidates) {
    LocatorOutput output;
    ScanContext& context = set_.Context();
    const float hres = HorizontalResolution, vres = VerticalResolution;
    for (const auto& candidate : candidates) {
        if (context.Expired.load()) break;
        // A failure inside one candidate ends that candidate only.
        try {
            if (candidate.weak) {
                AppendOutput(output, LinesAcrossRegion(picture, candidate));
                continue;
            }
            found_.clear();
            const double dev = std::min(Geometry2D::AngleDifference(candidate.angle, 0), Geometry2D::AngleDifference(candidate.angle, kHalfPi));
            const Rectangle rect = ImageOps::ClipToImage(picture, {candidate.x, candidate.y, candidate.width, candidate.height});
            if (rect.Width <= 0 || rect.Height <= 0) continue;
            const GrayImage crop = ImageOps::Crop(picture, rect);
            CropMapping map{{candidate.x, candidate.y}, 1, 1};
            if (hres != vres && hres != 0 && vres != 0 && dev > 0.15707963267948966) {
                const double m = std::min(hres, vres);
                const GrayImage square = ImageResampler::ResizeNearest(
                    crop, Round(crop.Width * static_cast<double>(vres) / m), Round(crop.Height * static_cast<double>(hres) / m));
                map.Sx = m / vres;
                map.Sy = m / hres;
                AppendOutput(output, LocateByEdges(square, map));
            } else {
                AppendOutput(output, LocateByEdges(crop, map));
            }
            LocatorOutput blocks = LinesFromBlocks(crop, candidate);
            std::erase_if(blocks, [&](const std::shared_ptr<LocatedScanLine>& line) { return RepeatsKnownResult(*line); });
            AppendOutput(output, std::move(blocks));
        } catch (const std::exception&) {
        }
    }
    found_.clear();
    return output;
}

LocatorOutput LinearSymbolLocator::LocateByEdges(const GrayImage& picture, const CropMapping& map) {
    if (HistogramAnalysis::HasNoDominantLevels(picture)) {
        const GrayImage flat = HistogramAnalysis::FlattenBackground(picture);
        return LinesFromBarRegions(Binarizer::BinarizeLocalContrast(flat, 5), flat, map);
    }
    return LinesFromBarRegions(DocumentBinarizer::BinarizeMultiScale(picture, 30, 1, 2, 3, 0.52f, 0.1f), picture, map);
}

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
        // leaning bars.
        const QuietZone zone = MeasureZone(region.Crop, binary);
        std::array<GrayImageRegion, 2> stretched;
        std::array<const GrayImageRegion*, 2> sampled{};
        size_t crops = 0;
        for (const GrayImageRegion* crop : {&region.Crop, &region.BarCrop}) {
            if (crop == &region.BarCrop && crop->Width <= 1) break;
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
    use([&] { return DocumentBinarizer::BinarizeMultiScale(l, 30, 1, 2, 3, 0.52f, 0.1f); });
    if (crop.Height <= 500) use([&] { return Binarizer::ApplyThreshold(l, Binarizer::OtsuThresholdOfImage(l)); });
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
