/*
 * Finds a symbol's size and reads its modules as dark or light, given only a rough centre and
 * module size. Sample drives the rest: LocalThreshold supplies a provisional level for
 * AztecBullsEye::Measure, whose own dark and light levels then set the threshold for every later
 * reading. ProbeSize has to succeed before a crossing is sought, since the size decides how far
 * out the crossings reach. Positions are module offsets from the centre module, so whole numbers
 * fall on module centres.
 */
#include "recognition/aztec/aztec_grid_sampler.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

Point Round(PointF p) {
    return {ToInt32Saturating(static_cast<double>(p.X) + 0.5), ToInt32Saturating(static_cast<double>(p.Y) + 0.5)};
}

// Half the sum of the darkest and lightest pixels on the row through the
// centre, over the bull's eye's width.
float LocalThreshold(PointF centre, float reach, const AztecScanImage& image) {
    const int32_t y = ToInt32Saturating(static_cast<double>(centre.Y) + 0.5);
    const int32_t x0 = ToInt32Saturating(static_cast<double>(centre.X - reach)),
                  x1 = ToInt32Saturating(static_cast<double>(centre.X + reach));
    // The extremes start crosswise so that the first pixel sets both. When no column of the row
    // lies inside the picture they stand, and the result is 127.5.
    int32_t lo = 255, hi = 0;
    for (int32_t x = std::max(x0, 0); x <= std::min(x1, image.Width() - 1); ++x) {
        lo = std::min(lo, image.Pixel(x, y));
        hi = std::max(hi, image.Pixel(x, y));
    }
    return 0.5f * static_cast<float>(lo + hi);
}

}  // namespace

ModuleWindow AztecGridSampler::SampleWindow(const AztecModuleMapping& map, int32_t n, float threshold,
                                            const AztecScanImage& image) {
    ModuleWindow w(n, n);
    // Turns window indices into centred offsets: for n = 15, c is 7 and columns 0 to 14 become -7
    // to 7. Only an odd n has a middle module at offset 0.
    const int32_t c = (n - 1) / 2;
    for (int32_t row = 0; row < n; ++row)
        for (int32_t col = 0; col < n; ++col) {
            const PointF p = map.Map(col - c, row - c);
            w.At(col, row) = image.Sample(p.X, p.Y) < threshold ? 1 : 0;
        }
    return w;
}

std::optional<int32_t> AztecGridSampler::ProbeSize(const AztecModuleMapping& map, bool fullRange, float threshold,
                                                   const AztecScanImage& image) {
    const int32_t r = fullRange ? 6 : 4;
    // One module beyond the bull's eye on each side takes in the ring of the mode message: 15
    // modules across for full range, 11 for compact.
    const ModuleWindow core = SampleWindow(map, 2 * r + 3, threshold, image);
    // The map fixes the symbol's axes only up to a quarter turn, so the core is turned by its
    // orientation marks before the mode bits are read in order.
    const ModuleWindow upright = AztecSymbolGrid::Turned(core, AztecSymbolGrid::OrientationTurn(core, fullRange));
    const auto mode = AztecSymbolGrid::DecodeModeMessage(AztecSymbolGrid::ModeMessageBits(upright, fullRange), fullRange);
    if (!mode) return std::nullopt;
    const int32_t n = AztecCapacityTable::SymbolSize(fullRange, mode->first);
    if (n < 0) return std::nullopt;
    return n;
}

std::optional<PointF> AztecGridSampler::LocateCrossing(const AztecModuleMapping& map, int32_t a, int32_t b,
                                                       float threshold, const AztecScanImage& image) {
    // Modules along both lines: dark at even distances from the crossing.
    constexpr int32_t kReach = 3;
    auto score = [&](double du, double dv) {
        double sum = 0, worst = 1e9;
        for (int32_t i = -kReach; i <= kReach; ++i)
            for (int32_t axis = 0; axis < 2; ++axis) {
                if (axis == 1 && i == 0) continue;  // the crossing counts once
                const double x = a + du + (axis == 0 ? i : 0), y = b + dv + (axis == 1 ? i : 0);
                const PointF p = map.Map(x, y);
                // Positive when the module has its expected colour. With a threshold of 120, a
                // sample of 50 at an even distance gives 70 and one of 200 at an odd distance
                // gives 80.
                const double v = (threshold - image.Sample(p.X, p.Y)) * (i % 2 == 0 ? 1.0 : -1.0);
                sum += v;
                worst = std::min(worst, v);
            }
        return std::make_pair(sum, worst);
    };
    double best = -1e18, bu = 0, bv = 0, bestWorst = 0;
    for (int32_t iu = -6; iu <= 6; ++iu)
        for (int32_t iv = -6; iv <= 6; ++iv) {
            const auto [sum, worst] = score(iu * 0.1, iv * 0.1);
            // The worst module kept is that of the shift with the best sum, so one wrong module
            // there rejects the crossing however high the sum.
            if (sum > best) best = sum, bestWorst = worst, bu = iu * 0.1, bv = iv * 0.1;
        }
    // Every module of the pattern on its side of the threshold.
    if (!(bestWorst > 0)) return std::nullopt;
    return map.Map(a + bu, b + bv);
}

std::optional<AztecSampledSymbol> AztecGridSampler::Sample(PointF centre, float module, bool fullRange,
                                                           AztecScanImage& image) {
    const int32_t r = fullRange ? 6 : 4;
    const float first = LocalThreshold(centre, static_cast<float>(r + 1) * module * 1.5f, image);
    const auto eye = AztecBullsEye::Measure(centre, module, fullRange, first, image);
    if (!eye) return std::nullopt;
    const float threshold = 0.5f * (eye->DarkLevel + eye->LightLevel);
    std::vector<AztecModuleMapping::Match> matches = eye->Matches;
    auto map = AztecModuleMapping::Fit(matches);
    if (!map) return std::nullopt;
    const auto n = ProbeSize(*map, fullRange, threshold, image);
    if (!n) return std::nullopt;
    const int32_t c = (*n - 1) / 2;

    // The reference grid's crossings, nearest first, each located through
    // the map fitted so far.
    if (fullRange)
        for (int32_t k = 16; k <= c; k += 16) {
            for (int32_t a = -k; a <= k; a += 16)
                for (int32_t b = -k; b <= k; b += 16) {
                    // Keeps only the square ring at distance k: 8 crossings for k = 16, 16 more
                    // for k = 32. Inner ones were tried in earlier rounds, and (0, 0) is the
                    // bull's eye itself.
                    if (std::max(std::abs(a), std::abs(b)) != k) continue;
                    if (const auto p = LocateCrossing(*map, a, b, threshold, image))
                        matches.push_back({static_cast<double>(a), static_cast<double>(b), p->X, p->Y});
                }
            // Refitting after a whole ring lets the next one, 16 modules further out, be predicted
            // from nearer points. A failed fit keeps the previous map.
            if (auto refined = AztecModuleMapping::Fit(matches)) map = refined;
        }

    AztecSampledSymbol symbol;
    symbol.Window = SampleWindow(*map, *n, threshold, image);
    // Offsets name module centres, so the outer edge is half a module further: n = 15 gives 7.5.
    const double e = c + 0.5;
    symbol.Corners.P1 = Round(map->Map(-e, -e));
    symbol.Corners.P2 = Round(map->Map(e, -e));
    symbol.Corners.P3 = Round(map->Map(-e, e));
    symbol.Corners.P4 = Round(map->Map(e, e));
    // The symbol's x axis through the centre, as the final map gives it.
    const PointF left = map->Map(-e, 0), right = map->Map(e, 0);
    symbol.FrameAngle = std::atan2(right.Y - left.Y, right.X - left.X) * 180.0 / 3.141592653589793;
    return symbol;
}

}  // namespace zelkar::recognition
