// The band-sampling paths of the locator: oriented blocks inside a
// candidate region, the whole-crop sweep and the row sweep of weak regions.
#include <algorithm>
#include <cmath>
#include <optional>

#include "recognition/core/image_ops.hpp"
#include "recognition/linear/location/line_sampling_tools.hpp"
#include "recognition/linear/location/linear_symbol_locator.hpp"
#include "recognition/linear/location/region_search.hpp"
#include "recognition/linear/scan_sources.hpp"
#include "recognition/pipeline/scan_context.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

// Both tolerances go to AxisOf with the candidate's angle. When it returns 0 for that tolerance,
// the path that asked makes no lines at all.
constexpr double kBlockAxisTolerance = 0.2617994;
constexpr double kWeakAxisTolerance = 0.31415927;
// Candidates of one picture that get the slope-peak sweep, and the fewest
// runs a part of such a line between wide gaps keeps.
constexpr int32_t kEdgeSweepCandidates = 4;
constexpr int32_t kLeastPartRuns = 9;

// Returns a mirrored copy and leaves the source alone. Only the values turn round: callers pass
// the same rectangle with reversed set, and MakeBandLine lets the step run backwards.
ElementValues Reversed(const ElementValues& v) { return ElementValues(v.rbegin(), v.rend()); }

}  // namespace

// Expects the band in the coordinates that map converts from, and stores geometry in mapped ones.
// The line runs along the middle of the band, whichever way the values were read; reversal shows
// only in the flag, the step and the value origin.
std::shared_ptr<LocatedScanLine> LinearSymbolLocator::MakeBandLine(std::span<const int32_t> values, QuietZone zone,
                                                                   const Rectangle& band, bool horizontal,
                                                                   const CropMapping& map, bool reversed) {
    const Rectangle r = map.MapRectangle(band);
    const int32_t x0 = r.X, y0 = r.Y, w = r.Width, h = r.Height;
    const Point start = horizontal ? Point{x0, WrappingAdd(y0, h / 2)} : Point{WrappingAdd(x0, w / 2), y0};
    const Point end = horizontal ? Point{WrappingAdd(x0, w), WrappingAdd(y0, h / 2)}
                                 : Point{WrappingAdd(x0, w / 2), WrappingAdd(y0, h)};
    auto line = std::make_shared<LocatedScanLine>(start.X, start.Y, end.X, end.Y, set_.Context(), set_.NewCollector(), &set_);
    const ElementValues padded = BandLineSampler::PadWithQuietZones(values, zone);
    // Each value is narrowed to a byte, so one outside 0 to 255 would wrap; callers must pass
    // binarised elements.
    std::vector<uint8_t> bytes(padded.begin(), padded.end());
    line->BuildRuns(bytes);
    line->TopLeft = {x0, y0};
    line->TopRight = {WrappingAdd(x0, w), y0};
    line->BottomLeft = {x0, WrappingAdd(y0, h)};
    line->BottomRight = {WrappingAdd(x0, w), WrappingAdd(y0, h)};
    line->Reversed = reversed;
    // Lines made under one value of family_ share an index, so callers raise family_ before the
    // first line of a new group, not between lines of the same group.
    line->Index = family_ + 1;
    // The values were trimmed to the band's dark extent, one or two a pixel
    // (stretched); they end at the band's far end (a variant without the
    // first bar starts later), or start there when reversed.
    const int32_t length = (horizontal ? w : h) - 1;
    // An empty line, or a band only one pixel long, keeps the default step and origin; a length of
    // zero would otherwise be a divisor.
    if (!values.empty() && length > 0) {
        // Values far fewer than the pixels would round to 0, and the lower bound of 1 keeps the
        // step finite. Example: x0 100, w 101 and 200 values give length 100, two values a pixel
        // and step 0.5.
        const double perPixel = std::max(1.0, std::round(static_cast<double>(values.size()) / length));
        const double step = (reversed ? -1 : 1) / perPixel, n = static_cast<double>(values.size());
        const double far = (horizontal ? x0 : y0) + static_cast<double>(length);
        // Gives the position of the first padded element, not of the first value. With far 200,
        // step 0.5, 200 values and 40 elements of padding, it is 200 - 100 - 20 = 80, so the first
        // value lies at 100. Reversed, the step is -0.5 and the result is 220, which puts the
        // first value at 200.
        const double first = (reversed ? far : far - n * step) - std::max(zone.Before, 0) * step;
        line->ValueStep = horizontal ? PointF{static_cast<float>(step), 0} : PointF{0, static_cast<float>(step)};
        line->ValueOrigin = horizontal ? PointF{static_cast<float>(first), static_cast<float>(start.Y)}
                                       : PointF{static_cast<float>(start.X), static_cast<float>(first)};
    }
    return line;
}

// Works in up to three stages: every block large enough is sampled in three ways, then the whole
// crop is swept, and only if no symbol has been read is the crop swept again at slope peaks. Each
// stage adds to cropSeen, so a later sweep skips what an earlier stage already gave.
LocatorOutput LinearSymbolLocator::LinesFromBlocks(const GrayImage& crop, const LinearCandidateRegion& candidate) {
    LocatorOutput out;
    const int32_t axis = LineSamplingTools::AxisOf(candidate.angle, kBlockAxisTolerance);
    if (axis == 0) return out;
    const bool horizontal = axis == 1;
    const CropMapping map{{candidate.x, candidate.y}, 1, 1};
    // The shorter side of the crop pads both ends: a crop of 400 by 120 gets 120 elements before
    // and after each line.
    const int32_t q = std::min(crop.Width, crop.Height);
    const QuietZone zone{q, q};
    SeenLineSet cropSeen;
    // Whether a symbol of the candidate was read: an add-on alone, read
    // beside bars that gave nothing, does not count.
    bool read = FoundSymbolSince(0);
    // Takes rect in crop coordinates but origin in picture coordinates. Decoding comes before the
    // append because the move empties the pointer, and because read must be current when the last
    // stage is decided.
    auto emit = [&](const ElementValues& values, const Rectangle& rect, bool reversed, Point origin, float height) {
        auto line = MakeBandLine(values, zone, rect, horizontal, map, reversed);
        line->Origin = origin;
        line->Height = height;
        Decode(*line);
        read = read || ReadsSymbol(*line);
        out.push_back(std::move(line));
    };
    // Fine modules are a property of the whole crop: tested once, at the
    // first block sampled.
    std::optional<bool> fineModules;
    for (const auto& block : BlockComponentSearch::Find(crop, 1, 5, 3)) {
        // On expiry the lines gathered so far are returned and both sweeps are left out.
        if (set_.Context().Expired.load()) return out;
        // The product is taken in 64 bits so that large blocks cannot overflow. A block of 29 by
        // 31 (899) is dropped, one of 30 by 30 (900) stays.
        if (static_cast<int64_t>(block.width) * block.height <= 899) continue;
        SeenLineSet blockSeen;
        const Rectangle blockRect{block.x, block.y, block.width, block.height};
        const GrayImage b = ImageOps::Crop(crop, blockRect);
        ++family_;
        if (!fineModules) fineModules = LineSamplingTools::HasFineModules(crop, horizontal);
        const bool fine = *fineModules;
        const GrayImage sampled = fine ? LineSamplingTools::Stretch(b, 2, horizontal) : b;
        // The rectangles are built from the unstretched block, so TrimAll needs the number of
        // elements that make up one pixel along the line.
        const int32_t divisor = fine ? 2 : 1;
        const Point origin{WrappingAdd(candidate.x, block.x), WrappingAdd(candidate.y, block.y)};
        // The block's extent across the lines (its height for rows, its
        // width for columns): the box of a result is that wide.
        const float height = static_cast<float>(horizontal ? block.height : block.width);
        // Lines and rectangles are parallel: entry i of one belongs to entry i of the other,
        // before and after trimming.
        auto family = [&](SampledBands bands, int32_t d, bool variants) {
            auto rects = BandLineSampler::BandRectangles(crop, {block.x, block.y}, {block.width, block.height},
                                                         horizontal, 1, bands.Positions);
            BandLineSampler::TrimAll(bands.Lines, rects, horizontal, d);
            for (size_t i = 0; i < bands.Lines.size(); ++i) {
                const ElementValues& line = bands.Lines[i];
                if (BandLineSampler::IsUniform(line)) continue;
                auto offer = [&](const ElementValues& values, bool reversed) {
                    // Only blockSeen filters here; cropSeen merely records. The same pattern in
                    // two blocks is therefore emitted for both, each with its own place, while the
                    // sweeps below will not repeat it.
                    if (blockSeen.AddLine(values)) return;
                    cropSeen.AddLine(values);
                    emit(values, rects[i], reversed, origin, height);
                };
                offer(line, false);
                if (variants) {
                    offer(BandLineSampler::DropFirstBar(line), false);
                    offer(Reversed(line), true);
                }
            }
        };
        // Only this pass samples the stretched picture, hence its divisor, and only it offers the
        // variants. The next two sample the plain block and skip patterns this one gave.
        family(BandLineSampler::SampleBands(sampled, horizontal, 8, 1, 7, BandBinarizer::Otsu), divisor, true);
        family(BandLineSampler::SampleBands(b, horizontal, 12, 1, 7, BandBinarizer::Adaptive), 1, false);
        family(BandLineSampler::SampleFilledBands(b, horizontal, 8, 1, 7, 5, BandBinarizer::Otsu), 1, false);
    }
    ++family_;
    SampledBands bands = BandLineSampler::SampleBands(crop, horizontal, 8, 1, 7, BandBinarizer::Otsu);
    auto rects = BandLineSampler::FullBandRectangles(crop, horizontal, 1, bands.Positions);
    BandLineSampler::TrimAll(bands.Lines, rects, horizontal, 1);
    for (size_t i = 0; i < bands.Lines.size(); ++i) {
        const ElementValues& line = bands.Lines[i];
        if (BandLineSampler::IsUniform(line) || BandLineSampler::HasWideGap(line, 4)) continue;
        const Point origin{WrappingAdd(candidate.x, rects[i].X), WrappingAdd(candidate.y, rects[i].Y)};
        const float height = static_cast<float>(horizontal ? candidate.height : candidate.width);
        // Here cropSeen filters as well as records. Both directions are tested separately, because
        // two of the block passes record forward lines only, so a reversed line can still be new.
        if (!cropSeen.AddLine(line)) emit(line, rects[i], false, origin, height);
        const ElementValues back = Reversed(line);
        if (!cropSeen.AddLine(back)) emit(back, rects[i], true, origin, height);
    }
    // The flag may have been true from the start through lines found earlier. The sweep count
    // belongs to the locator, so the limit spans its candidates.
    if (read || edgeSweeps_ >= kEdgeSweepCandidates || set_.Context().Expired.load()) return out;
    // Nothing of the candidate read: the sweep once more with rows thresholded
    // at their slope peaks (faint guards beside strong bars), each cut at its
    // wide gaps, so that a symbol beside dark surroundings is a line of its own.
    ++edgeSweeps_;
    ++family_;
    SampledBands edges = BandLineSampler::SampleEdgeBands(crop, horizontal, 8, 1, 7);
    auto edgeRects = BandLineSampler::FullBandRectangles(crop, horizontal, 1, edges.Positions);
    BandLineSampler::TrimAll(edges.Lines, edgeRects, horizontal, 1);
    for (size_t i = 0; i < edges.Lines.size(); ++i) {
        const ElementValues& line = edges.Lines[i];
        if (BandLineSampler::IsUniform(line)) continue;
        const Point origin{WrappingAdd(candidate.x, edgeRects[i].X), WrappingAdd(candidate.y, edgeRects[i].Y)};
        const float height = static_cast<float>(horizontal ? candidate.height : candidate.width);
        auto parts = BandLineSampler::PartsBetweenWideGaps(line, 4, kLeastPartRuns);
        // A line without wide gaps that yields no part is kept whole, however few its runs; one
        // with wide gaps and no part long enough is dropped.
        if (parts.empty() && !BandLineSampler::HasWideGap(line, 4))
            parts.emplace_back(0, static_cast<int32_t>(line.size()));
        for (const auto& [first, length] : parts) {
            // These bands hold one element a pixel, so offsets in the line are also pixel offsets.
            // A part starting at 120 with length 90, in a rectangle at X 20, gets X 140 and width
            // 90.
            const ElementValues part(line.begin() + first, line.begin() + first + length);
            Rectangle rect = edgeRects[i];
            (horizontal ? rect.X : rect.Y) += first;
            (horizontal ? rect.Width : rect.Height) = length;
            if (!cropSeen.AddLine(part)) emit(part, rect, false, origin, height);
            const ElementValues back = Reversed(part);
            if (!cropSeen.AddLine(back)) emit(back, rect, true, origin, height);
        }
    }
    return out;
}

// Samples the picture directly, so the mapping is the identity, and tries each line forwards and
// then backwards.
LocatorOutput LinearSymbolLocator::LinesAcrossRegion(const GrayImage& picture, const LinearCandidateRegion& candidate) {
    LocatorOutput out;
    const int32_t axis = LineSamplingTools::AxisOf(candidate.angle, kWeakAxisTolerance);
    if (axis == 0) return out;
    const bool horizontal = axis == 1;
    ++family_;
    const Point position{candidate.x, candidate.y};
    const Size size{candidate.width, candidate.height};
    SampledBands bands =
        BandLineSampler::SampleBandsInRectangle(picture, position, size, horizontal, 8, 1, 7, BandBinarizer::Otsu);
    // A region may reach past the picture's edge; the rectangles must start from the part that
    // lies inside it.
    const Rectangle clipped = ImageOps::ClipToImage(picture, {position.X, position.Y, size.Width, size.Height});
    auto rects = BandLineSampler::BandRectangles(picture, {clipped.X, clipped.Y}, {clipped.Width, clipped.Height},
                                                 horizontal, 1, bands.Positions);
    BandLineSampler::TrimAll(bands.Lines, rects, horizontal, 1);
    const int32_t q = std::min(picture.Width, picture.Height);
    const QuietZone zone{q, q};
    const CropMapping map{{0, 0}, 1, 1};
    SeenLineSet seen;
    for (size_t i = 0; i < bands.Lines.size(); ++i) {
        const ElementValues& line = bands.Lines[i];
        // Lines of fewer than five runs are not worth decoding.
        if (BandLineSampler::IsUniform(line) || LineSamplingTools::Runs(line).size() < 5) continue;
        for (const bool reversed : {false, true}) {
            const ElementValues values = reversed ? Reversed(line) : line;
            if (seen.AddLine(values)) continue;
            auto made = MakeBandLine(values, zone, rects[i], horizontal, map, reversed);
            Decode(*made);
            out.push_back(std::move(made));
        }
    }
    return out;
}

}  // namespace zelkar::recognition
