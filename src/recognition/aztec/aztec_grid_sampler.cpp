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

// Pixels per module around an offset, from the map.
float LocalModule(const AztecModuleMapping& map, double dx, double dy) {
    const PointF a = map.Map(dx - 0.5, dy), b = map.Map(dx + 0.5, dy);
    const PointF c = map.Map(dx, dy - 0.5), d = map.Map(dx, dy + 0.5);
    return static_cast<float>(0.5 * (std::hypot(b.X - a.X, b.Y - a.Y) + std::hypot(d.X - c.X, d.Y - c.Y)));
}

// Half the sum of the darkest and lightest pixels on the row through the
// centre, over the bull's eye's width.
float LocalThreshold(PointF centre, float reach, const AztecScanImage& image) {
    const int32_t y = ToInt32Saturating(static_cast<double>(centre.Y) + 0.5);
    const int32_t x0 = ToInt32Saturating(static_cast<double>(centre.X - reach)),
                  x1 = ToInt32Saturating(static_cast<double>(centre.X + reach));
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
    const ModuleWindow core = SampleWindow(map, 2 * r + 3, threshold, image);
    const ModuleWindow upright = AztecSymbolGrid::Turned(core, AztecSymbolGrid::OrientationTurn(core, fullRange));
    const auto mode = AztecSymbolGrid::DecodeModeMessage(AztecSymbolGrid::ModeMessageBits(upright, fullRange), fullRange);
    if (!mode) return std::nullopt;
    const int32_t n = AztecCapacityTable::SymbolSize(fullRange, mode->first);
    if (n < 0) return std::nullopt;
    return n;
}

std::optional<PointF> AztecGridSampler::LocateDarkModule(PointF p, float module, float threshold,
                                                         const AztecScanImage& image) {
    if (!(module > 0)) return std::nullopt;
    const int32_t cx = ToInt32Saturating(static_cast<double>(p.X) + 0.5),
                  cy = ToInt32Saturating(static_cast<double>(p.Y) + 0.5);
    const int32_t search = std::max(1, static_cast<int32_t>(module * 0.5f));
    Point seed{cx, cy};
    int32_t darkest = 256;
    for (int32_t y = cy - search; y <= cy + search; ++y)
        for (int32_t x = cx - search; x <= cx + search; ++x)
            if (image.Pixel(x, y) < darkest) darkest = image.Pixel(x, y), seed = {x, y};
    if (static_cast<float>(darkest) >= threshold) return std::nullopt;
    // Four-connected dark pixels, at most a little more than one module,
    // inside a box around the point.
    const int32_t limit = static_cast<int32_t>(1.6f * module) + 1;
    const size_t maxCount = static_cast<size_t>(3.0f * module * module + 4.0f);
    const int32_t side = 2 * limit + 1;
    std::vector<uint8_t> seen(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
    auto mark = [&](Point q) {
        const int32_t bx = q.X - cx + limit, by = q.Y - cy + limit;
        if (bx < 0 || by < 0 || bx >= side || by >= side) return false;
        uint8_t& cell = seen[static_cast<size_t>(bx) + static_cast<size_t>(by) * static_cast<size_t>(side)];
        if (cell != 0) return false;
        cell = 1;
        return true;
    };
    if (!mark(seed)) return std::nullopt;
    std::vector<Point> stack{seed};
    size_t count = 0;
    double sx = 0, sy = 0;
    while (!stack.empty()) {
        const Point q = stack.back();
        stack.pop_back();
        ++count;
        sx += q.X, sy += q.Y;
        if (count > maxCount) return std::nullopt;
        for (const Point& d : {Point{1, 0}, Point{-1, 0}, Point{0, 1}, Point{0, -1}}) {
            const Point nq{q.X + d.X, q.Y + d.Y};
            if (static_cast<float>(image.Pixel(nq.X, nq.Y)) >= threshold) continue;
            const int32_t bx = nq.X - cx + limit, by = nq.Y - cy + limit;
            if (bx < 0 || by < 0 || bx >= side || by >= side) return std::nullopt;  // larger than a module
            if (mark(nq)) stack.push_back(nq);
        }
    }
    if (static_cast<float>(count) < 0.2f * module * module) return std::nullopt;
    return PointF{static_cast<float>(sx / static_cast<double>(count)), static_cast<float>(sy / static_cast<double>(count))};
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
                    if (std::max(std::abs(a), std::abs(b)) != k) continue;
                    const float m = LocalModule(*map, a, b);
                    if (const auto p = LocateDarkModule(map->Map(a, b), m, threshold, image))
                        matches.push_back({static_cast<double>(a), static_cast<double>(b), p->X, p->Y});
                }
            if (auto refined = AztecModuleMapping::Fit(matches)) map = refined;
        }

    AztecSampledSymbol symbol;
    symbol.Window = SampleWindow(*map, *n, threshold, image);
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
