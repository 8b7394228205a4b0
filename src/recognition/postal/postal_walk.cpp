// The walk across a postal symbol: from the first pixel of a bar to the
// line's far end (across the bar's direction), the runs of dark and light
// pixels with their first and last pixels.
#include <algorithm>
#include <cmath>

#include "recognition/core/run_tracer.hpp"
#include "recognition/linear/scan_line.hpp"
#include "recognition/postal/postal_walk.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition::postal {

namespace {

// FindSymbolEnd as the runs come: each run is tested once two more follow
// it (FindSymbolEnd tests runs up to the third last), so the end it finds in
// a walk's first runs is the end of the whole walk.
class SymbolEndWatch {
public:
    // After each new run; true once the end is fixed.
    bool Settled(const std::vector<int32_t>& runs) {
        const int32_t count = static_cast<int32_t>(runs.size());
        while (i_ < count - 2) {
            // Run 1, the first gap, is whole once two runs follow it.
            if (!started_) {
                mean_ = static_cast<float>(runs[1]);
                started_ = true;
            }
            const float w = static_cast<float>(runs[static_cast<size_t>(i_)]);
            if (std::fabs(w - mean_) > 1.25f * 0.5f * std::min(w, mean_)) return true;
            sum_ += w;
            ++accepted_;
            mean_ = static_cast<float>(sum_ / accepted_);
            i_ += 2;
        }
        return false;
    }

private:
    bool started_ = false;
    float mean_ = 0;
    double sum_ = 0;
    int32_t accepted_ = 0;
    int32_t i_ = 1;
};

}  // namespace

std::optional<Walk> WalkBetween(ScanContext& context, Orientation direction, int32_t threshold, Point p, Point e,
                                bool toSymbolEnd) {
    const GrayImage& image = *context.Gray;
    if (GrayPixelAccess::GetValueAtPoint(image, p) > threshold) return std::nullopt;
    Walk walk;
    walk.Context = &context;
    walk.Direction = direction;
    walk.Threshold = threshold;
    LineWalker walker(p.X, p.Y, e.X, e.Y);
    walker.MoveNext();
    bool dark = GrayPixelAccess::GetValueAtPoint(image, p) < threshold;
    walk.Runs.push_back(1);
    walk.Starts.push_back(p);
    walk.Lasts.push_back(p);
    SymbolEndWatch watch;
    while (walker.MoveNext()) {
        const Point q = walker.Current();
        const bool d = GrayPixelAccess::GetValueAtPoint(image, q) < threshold;
        if (d == dark) {
            ++walk.Runs.back();
            walk.Lasts.back() = q;
        } else {
            walk.Runs.push_back(1);
            walk.Starts.push_back(q);
            walk.Lasts.push_back(q);
            dark = d;
            if (toSymbolEnd && watch.Settled(walk.Runs)) break;
        }
    }
    return walk;
}

std::optional<Point> WalkEnd(const GrayImage& image, Orientation direction, int32_t threshold, Point p) {
    const bool rows = direction == Orientation::East || direction == Orientation::West;
    auto trace = [&](int32_t step) {
        return rows ? RunTracer::FollowVertical(p, step, image, threshold)
                    : RunTracer::FollowHorizontal(p, step, image, threshold);
    };
    const Point a = trace(-1), b = trace(+1);
    const int32_t w = image.Width, h = image.Height;
    if (rows && a.X == b.X) return Point{direction == Orientation::East ? w - 1 : 0, p.Y};
    if (!rows && a.Y == b.Y) return Point{p.X, direction == Orientation::South ? h - 1 : 0};
    if (b.X == a.X || b.Y == a.Y) return std::nullopt;
    const double k = -static_cast<double>(int64_t{b.X} - a.X) / static_cast<double>(int64_t{b.Y} - a.Y);
    const double c = p.Y - k * p.X;
    const double right = w - 1, bottom = h - 1;
    double x = 0, y = 0;
    switch (direction) {
        case Orientation::East:
            x = right;
            y = k * right + c;
            if (Rnd(y) < 0) {
                y = 0;
                x = Rnd((0 - c) / k) < w ? (0 - c) / k : right;
            } else if (Rnd(y) > h - 1) {
                y = bottom;
                x = Rnd((bottom - c) / k) < w ? (bottom - c) / k : right;
            }
            break;
        case Orientation::West:
            x = 0;
            y = c;
            if (Rnd(y) < 0) {
                y = 0;
                x = std::max(0.0, (0 - c) / k);
            } else if (Rnd(y) > h - 1) {
                y = bottom;
                x = std::max(0.0, (bottom - c) / k);
            }
            break;
        case Orientation::South:
            y = bottom;
            x = (bottom - c) / k;
            if (Rnd(x) < 0) {
                x = 0;
                y = Rnd(c) < h ? c : bottom;
            } else if (Rnd(x) > w - 1) {
                x = right;
                y = Rnd(k * right + c) < h ? k * right + c : bottom;
            }
            break;
        case Orientation::North:
            y = 0;
            x = (0 - c) / k;
            if (Rnd(x) < 0) {
                x = 0;
                y = std::max(0.0, c);
            } else if (Rnd(x) > w - 1) {
                x = right;
                y = std::max(0.0, k * right + c);
            }
            break;
    }
    return Point{Rnd(x), Rnd(y)};
}

int32_t Rnd(double x) { return ToInt32Saturating(x + 0.5); }

}  // namespace zelkar::recognition::postal
