/*
 * Turns a row of pixels beside a scan line into alternating light and dark run lengths, and asks a
 * caller's test whether such rows agree. BothSidesAgree has RunsAt walk one row on either side.
 * RunsAt samples the pixels between the shifted ends and leaves the counting to RunsOf.
 */
#include "recognition/linear/parallel_rows.hpp"

#include <cmath>

#include "recognition/linear/scan_line.hpp"
#include "recognition/pipeline/scan_context.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

std::vector<int32_t> ParallelRows::RunsAt(ScanLine& line, double offset, int32_t extra) {
    const GrayImage& image = line.Image();
    const Point s = line.GetStart(), e = line.GetEnd();
    const double dx = static_cast<double>(int64_t{e.X} - s.X), dy = static_cast<double>(int64_t{e.Y} - s.Y);
    const double length = std::hypot(dx, dy);
    if (!(length > 0)) return {};
    // (ux, uy) points along the line and (-uy, ux) across it, so the sign of the offset picks the
    // side.
    const double ux = dx / length, uy = dy / length;
    auto at = [&](Point p, double along) {
        return Point{static_cast<int32_t>(RoundHalfAway(p.X + ux * along - uy * offset)),
                     static_cast<int32_t>(RoundHalfAway(p.Y + uy * along + ux * offset))};
    };
    std::vector<uint8_t> values;
    LineWalker walker;
    walker.Start(at(s, -extra), at(e, extra));
    while (walker.MoveNext()) values.push_back(GrayPixelAccess::GetValueAtPoint(image, walker.Current()));
    return RunsOf(values, ScanContext::ScanLineThreshold(values), true);
}

std::vector<int32_t> ParallelRows::RunsOf(std::span<const uint8_t> values, int32_t threshold, bool lightFirst) {
    std::vector<int32_t> runs;
    if (values.empty()) return runs;
    // With lightFirst, a dark start ends a light run of 0 at once: dark, dark, light gives 0, 2,
    // 1, so light runs stand at even places.
    bool dark = !lightFirst && values[0] < threshold;
    // The run being counted is kept apart and stored when it ends.
    int32_t run = 0;
    for (uint8_t v : values) {
        if ((v < threshold) != dark) {
            runs.push_back(run);
            run = 0;
            dark = !dark;
        }
        ++run;
    }
    runs.push_back(run);
    return runs;
}

bool ParallelRows::BothSidesAgree(ScanLine& line, int32_t reach, int32_t extra,
                                  const std::function<bool(const std::vector<int32_t>&)>& same) {
    for (const double offset : {-static_cast<double>(reach), static_cast<double>(reach)}) {
        const std::vector<int32_t> runs = RunsAt(line, offset, extra);
        // A row without runs counts as disagreement.
        if (runs.empty() || !same(runs)) return false;
    }
    return true;
}

}  // namespace zelkar::recognition
