/*
 * Finds lines of bars in the gray picture and adds them to the scan sources. Run sets the
 * resolution and calls Locate, which searches the candidate regions and, if no line could be
 * decoded, tries widened ones. Each strong candidate is cropped and searched by edges first, then
 * by blocks, and block lines that repeat a known result are dropped. Coordinates from a crop go
 * back to the picture through the mapping. The list of found lines is kept per candidate, while
 * the flag for a decoded line spans the whole search.
 */
#include "recognition/linear/location/linear_symbol_locator.hpp"

#include <algorithm>
#include <cmath>

#include "graphics/image.hpp"
#include "recognition/core/binarizer.hpp"
#include "recognition/core/document_binarizer.hpp"
#include "recognition/core/histogram_analysis.hpp"
#include "recognition/core/geometry_2d.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/core/image_resampler.hpp"
#include "recognition/core/scan_picture.hpp"
#include "recognition/linear/location/region_search.hpp"
#include "recognition/linear/reader_registry.hpp"
#include "recognition/linear/scan_sources.hpp"
#include "recognition/pipeline/scan_context.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = kPi / 2;

int32_t Round(double v) { return RoundToInt32(v); }

}  // namespace

// Scales first, then shifts by the crop's origin. With origin 100 and scale 0.5, an x of 30
// becomes 115.
Point CropMapping::MapPoint(Point p) const {
    return {WrappingAdd(Origin.X, Round(p.X * Sx)), WrappingAdd(Origin.Y, Round(p.Y * Sy))};
}

// Sums in double so that two large coordinates cannot overflow. The halving is an integer
// division: 10 and 21 at scale 1 give 31 / 2 = 15, to which the origin is added.
int32_t CropMapping::MidX(int32_t a, int32_t b) const {
    return WrappingAdd(Origin.X, Round((static_cast<double>(a) + b) * Sx) / 2);
}

int32_t CropMapping::MidY(int32_t a, int32_t b) const {
    return WrappingAdd(Origin.Y, Round((static_cast<double>(a) + b) * Sy) / 2);
}

// Both corners are mapped and rounded separately, so the far edge agrees with MapPoint. The size
// then counts the far position too: x = 10 and width 20 at scale 1 give a width of 21.
Rectangle CropMapping::MapRectangle(const Rectangle& r) const {
    const int32_t x0 = WrappingAdd(Origin.X, Round(r.X * Sx));
    const int32_t y0 = WrappingAdd(Origin.Y, Round(r.Y * Sy));
    const int32_t x1 = WrappingAdd(Origin.X, Round((static_cast<double>(r.X) + r.Width) * Sx));
    const int32_t y1 = WrappingAdd(Origin.Y, Round((static_cast<double>(r.Y) + r.Height) * Sy));
    return {x0, y0, WrappingAdd(WrappingSub(x1, x0), 1), WrappingAdd(WrappingSub(y1, y0), 1)};
}

LinearSymbolLocator::LinearSymbolLocator(ScanSourceSet& set, ReaderHost* host) : set_(set), host_(host) {}

// Does nothing without a gray picture. If the context has no usable picture, the locator's
// resolution fields keep their defaults.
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

// Puts the new lines before those already there: A, B with C added becomes C, A, B. Lines found
// later therefore reach the scan sources first.
void LinearSymbolLocator::AppendOutput(LocatorOutput& back, LocatorOutput front) {
    front.insert(front.end(), std::make_move_iterator(back.begin()), std::make_move_iterator(back.end()));
    back = std::move(front);
}

// Without a host or readers the line is left undecoded and decoded_ is not touched. Once set, the
// flag holds until the next Locate and suppresses the second pass there.
void LinearSymbolLocator::Decode(ScanLine& line) {
    if (!host_ || host_->Composite().Empty()) return;
    ReaderJob job{*host_, line};
    host_->Composite().DecodeAll(job);
    if (!line.Results().empty()) decoded_ = true;
}

// A match needs both the same type and the same text. A line without results repeats nothing and
// is therefore kept.
bool LinearSymbolLocator::RepeatsKnownResult(const ScanLine& line) const {
    for (const auto& result : line.Results())
        for (const auto& probe : found_)
            for (const auto& known : probe->Results())
                if (result && known && result->ReadType == known->ReadType && result->GetText() == known->GetText())
                    return true;
    return false;
}

// A supplement on its own does not count as a symbol.
bool LinearSymbolLocator::ReadsSymbol(const ScanLine& line) {
    return std::any_of(line.Results().begin(), line.Results().end(), [](const auto& r) {
        return r && r->ReadType != static_cast<uint64_t>(ToBits(BarCodeReadType::Supplement));
    });
}

// Looks only at lines added after the list had the given size. The clamp keeps the starting
// iterator valid if the list has been cleared or shortened since.
bool LinearSymbolLocator::FoundSymbolSince(size_t from) const {
    return std::any_of(found_.begin() + static_cast<std::ptrdiff_t>(std::min(from, found_.size())), found_.end(),
                       [](const auto& probe) { return ReadsSymbol(*probe); });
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
    // When time runs out, or a candidate fails, the lines already gathered here are still
    // returned.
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
            // Results are compared within one candidate only, so the same symbol printed twice in
            // a picture can be reported from both places.
            found_.clear();
            const double dev = std::min(Geometry2D::AngleDifference(candidate.angle, 0), Geometry2D::AngleDifference(candidate.angle, kHalfPi));
            const Rectangle rect = ImageOps::ClipToImage(picture, {candidate.x, candidate.y, candidate.width, candidate.height});
            if (rect.Width <= 0 || rect.Height <= 0) continue;
            const GrayImage crop = ImageOps::Crop(picture, rect);
            CropMapping map{{candidate.x, candidate.y}, 1, 1};
            // Unequal resolutions distort the angle of slanted bars but not of upright or level
            // ones, so resampling waits for a tilt above pi / 20, or 9 degrees.
            if (hres != vres && hres != 0 && vres != 0 && dev > 0.15707963267948966) {
                const double m = std::min(hres, vres);
                // Brings both axes to the same scale by enlarging the one with the lower
                // resolution. At 200 by 100, the width stays and the height doubles; Sx = 1 and Sy
                // = 0.5 undo this when coordinates are mapped back.
                const GrayImage square = ImageResampler::ResizeNearest(
                    crop, Round(crop.Width * static_cast<double>(vres) / m), Round(crop.Height * static_cast<double>(hres) / m));
                map.Sx = m / vres;
                map.Sy = m / hres;
                AppendOutput(output, LocateByEdges(square, map));
            } else {
                AppendOutput(output, LocateByEdges(crop, map));
            }
            // Works on the unscaled crop even when the edge search used the resampled one.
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
    // Without dominant levels the background is flattened first, and the flattened picture also
    // goes along as the gray one, so the binary and gray pixels belong together. Neither branch
    // changes the mapping.
    if (HistogramAnalysis::HasNoDominantLevels(picture)) {
        const GrayImage flat = HistogramAnalysis::FlattenBackground(picture);
        return LinesFromBarRegions(Binarizer::BinarizeLocalContrast(flat, 5), flat, map);
    }
    return LinesFromBarRegions(DocumentBinarizer::BinarizeMultiScale(picture, 30, 1, 2, 3, 0.52f, 0.1f), picture, map);
}

}  // namespace zelkar::recognition
