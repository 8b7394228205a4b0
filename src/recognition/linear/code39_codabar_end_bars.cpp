// The end bars of a narrow/wide reading on a located row, followed along
// their length in the picture: beside the middle of a symbol's true end
// bar lies its quiet zone. A row that enters or leaves a tilted or short
// symbol through its top or bottom edge crosses its last bar near the tip,
// and beside that bar's middle the symbol goes on.
#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/linear/code39_codabar_widths.hpp"
#include "recognition/linear/scan_line.hpp"
#include "recognition/pipeline/scan_context.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

constexpr double kStep = 0.5;
// Bars are followed this far (pixels) each way; a dark run wider than
// kWidestBar narrow widths across the bar is no bar (a bearer, a border).
constexpr double kFollowMost = 400;
constexpr double kWidestBar = 6;
// The bar is judged at these fractions of its length; it fails when most
// of them have bars beside it.
constexpr double kFractions[] = {0.25, 0.5, 0.75};
// Shorter bars (in narrow widths) are not judged, nor bars of narrow
// widths below kFinestNarrow pixels, where a bar followed along its length
// strays into its neighbours.
constexpr double kShortestBar = 4;
constexpr double kFinestNarrow = 1.5;
// Wide elements of these symbologies, in narrow widths.
constexpr double kWideMost = 3;

struct Picture {
    const GrayImage& Gray;
    int Level = 128;
    bool Dark(double x, double y) const {
        return GrayPixelAccess::GetPixel(Gray, static_cast<int32_t>(RoundHalfAway(x)), static_cast<int32_t>(RoundHalfAway(y))) <
               Level;
    }
    bool Inside(double x, double y) const {
        const long px = RoundHalfAway(x), py = RoundHalfAway(y);
        return px >= 0 && py >= 0 && px < Gray.Width && py < Gray.Height;
    }
};

struct Vec {
    double X = 0, Y = 0;
};

// The dark run along u through p, at most widest long: its middle and
// width; false when p is light or the run is wider.
bool DarkRun(const Picture& pic, Vec p, Vec u, double widest, Vec& middle, double& width) {
    if (!pic.Dark(p.X, p.Y)) return false;
    double lo = 0, hi = 0;
    while (lo > -widest && pic.Dark(p.X + u.X * (lo - kStep), p.Y + u.Y * (lo - kStep))) lo -= kStep;
    while (hi < widest && pic.Dark(p.X + u.X * (hi + kStep), p.Y + u.Y * (hi + kStep))) hi += kStep;
    if (hi - lo >= widest) return false;
    middle = {p.X + u.X * (lo + hi) / 2, p.Y + u.Y * (lo + hi) / 2};
    width = hi - lo;
    return true;
}

bool DarkMiddle(const Picture& pic, Vec p, Vec u, double widest, Vec& middle) {
    double width = 0;
    return DarkRun(pic, p, u, widest, middle, width);
}

// The bar's middle points, one a pixel along n from start, each way. Where
// blur joins the bar to a neighbour (a run wider than the bar by more than
// a pixel and a half) the middle is not taken: the bar goes on at its lean.
std::vector<Vec> FollowBar(const Picture& pic, Vec start, Vec u, Vec n, double narrow) {
    const double widest = kWidestBar * narrow;
    Vec ignored;
    double own = 0;
    if (!DarkRun(pic, start, u, widest, ignored, own)) return {start};
    const double joined = own + std::max(1.5, 0.5 * narrow);
    std::vector<Vec> up, down;
    for (int side : {1, -1}) {
        std::vector<Vec>& out = side > 0 ? up : down;
        Vec at = start;
        double lean = 0;  // along u a pixel along n
        for (double t = 1; t <= kFollowMost; t += 1) {
            const Vec next{at.X + n.X * side + u.X * lean, at.Y + n.Y * side + u.Y * lean};
            Vec middle;
            double width = 0;
            bool found = false;
            // The bar may lean against n: look half a pixel to either side.
            for (double s : {0.0, -kStep, kStep})
                if (DarkRun(pic, {next.X + u.X * s, next.Y + u.Y * s}, u, widest, middle, width)) {
                    found = true;
                    break;
                }
            if (!found) break;
            if (width <= joined) {
                const double shift = (middle.X - at.X) * u.X + (middle.Y - at.Y) * u.Y;
                lean = std::clamp(0.8 * lean + 0.2 * shift, -0.5, 0.5);
                at = middle;
            } else {
                at = next;
            }
            out.push_back(at);
        }
    }
    std::vector<Vec> bar(down.rbegin(), down.rend());
    bar.push_back(start);
    bar.insert(bar.end(), up.begin(), up.end());
    return bar;
}

// The light beyond the bar at p going along o, up to need: true when it
// reaches need or the picture's edge.
bool LightBeside(const Picture& pic, Vec p, Vec o, double narrow, double need) {
    // p is the bar's middle, which may round to a light pixel beside a thin
    // bar: onto the bar, then over it.
    double t = 0;
    while (t < narrow + 1 && !pic.Dark(p.X + o.X * t, p.Y + o.Y * t)) t += kStep;
    while (t < 2 * kWidestBar * narrow && pic.Dark(p.X + o.X * t, p.Y + o.Y * t)) t += kStep;
    const double from = t;
    for (; t - from < need; t += kStep) {
        const double x = p.X + o.X * t, y = p.Y + o.Y * t;
        if (!pic.Inside(x, y)) return true;
        if (pic.Dark(x, y)) return false;
    }
    return true;
}

}  // namespace

bool NarrowWideReading::EndBarsStandAlone(ScanLine& line, const DecodedResult& reading) {
    if (typeid(line) != typeid(LocatedScanLine)) return true;
    const GrayImage* gray = line.Context().Gray.get();
    if (!gray) return true;
    const auto& located = static_cast<const LocatedScanLine&>(line);
    const std::vector<int32_t>& runs = line.GetRunLengths(line.GetThreshold());
    const std::vector<PointF> edges = located.RunEdges();
    if (runs.size() < 3 || edges.size() != runs.size() + 1) return true;
    // A reading of a candidate begins at the row's first bar and holds its
    // element count in its last element.
    const bool guessed = reading.FirstElement < 0;
    const int64_t first = guessed ? 1 : reading.FirstElement;
    const int64_t last = guessed ? std::min<int64_t>(reading.LastElement, static_cast<int64_t>(runs.size()) - 2)
                                 : reading.LastElement;
    if (first < 1 || last < first + 2 || last + 1 >= static_cast<int64_t>(edges.size())) return true;

    const PointF a = edges[static_cast<size_t>(first)], b = edges[static_cast<size_t>(last + 1)];
    const double length = std::hypot(static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y);
    if (!(length > 0)) return true;
    const Vec u{(b.X - a.X) / length, (b.Y - a.Y) / length}, n{-u.Y, u.X};
    // Narrow width and widest space in pixels, from the reading's runs.
    std::vector<int32_t> widths(runs.begin() + first, runs.begin() + last + 1);
    double values = 0, widestSpace = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        values += widths[i];
        if (i % 2 == 1) widestSpace = std::max(widestSpace, static_cast<double>(widths[i]));
    }
    if (!(values > 0)) return true;
    const double scale = length / values;
    // Most elements are narrow: the mean of the narrower half.
    std::sort(widths.begin(), widths.end());
    double lower = 0;
    for (size_t i = 0; i < (widths.size() + 1) / 2; ++i) lower += widths[i];
    const double narrow = lower / static_cast<double>((widths.size() + 1) / 2) * scale;
    widestSpace *= scale;
    if (!(narrow >= kFinestNarrow)) return true;
    // The level halfway between the reading's dark and light samples.
    std::vector<int> own;
    for (double t = 0; t <= length; t += kStep)
        own.push_back(GrayPixelAccess::GetPixel(*gray, static_cast<int32_t>(RoundHalfAway(a.X + u.X * t)),
                                                static_cast<int32_t>(RoundHalfAway(a.Y + u.Y * t))));
    if (own.size() < 8) return true;
    std::sort(own.begin(), own.end());
    const int dark = own[own.size() / 10], light = own[own.size() * 9 / 10];
    if (light - dark < 32) return true;
    const Picture pic{*gray, (dark + light) / 2};
    // Light beside a true end bar: more than any space of the reading, and
    // than a wide space (a short reading may hold none).
    const double widest = std::max(widestSpace, kWideMost * narrow);
    const double need = widest + std::max(1.0, 0.15 * widest);

    auto endStandsAlone = [&](PointF end, Vec o) {
        // The end bar: the first dark met coming in from just outside the
        // row's edge up to a narrow width and a half inside.
        Vec start;
        bool found = false;
        for (double t = -0.25 * narrow; t <= 1.5 * narrow + 1 && !found; t += kStep)
            found = DarkMiddle(pic, {end.X - o.X * t, end.Y - o.Y * t}, u, kWidestBar * narrow, start);
        if (!found) return true;
        const std::vector<Vec> bar = FollowBar(pic, start, u, n, narrow);
        if (static_cast<double>(bar.size()) < kShortestBar * narrow) return true;
        int32_t beside = 0;
        for (double f : kFractions) {
            const Vec p = bar[static_cast<size_t>(f * static_cast<double>(bar.size() - 1))];
            if (!LightBeside(pic, p, o, narrow, need)) ++beside;
        }
        return 2 * beside < static_cast<int32_t>(std::size(kFractions));
    };
    return endStandsAlone(a, {-u.X, -u.Y}) && endStandsAlone(b, u);
}

}  // namespace zelkar::recognition
