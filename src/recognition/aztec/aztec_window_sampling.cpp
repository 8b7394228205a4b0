// Two samplings of an Aztec extent box: module centres through the
// perspective map of its corners, and module rows from the run lengths of
// every pixel row.
#include <algorithm>
#include <cmath>
#include <memory>

#include "recognition/aztec/aztec_reader.hpp"
#include "recognition/core/projective_transform.hpp"

namespace zelkar::recognition {

namespace {

// Rounds up only from a fraction above 0.5001; otherwise truncates.
int32_t ToPixel(float v) {
    // 3.6 becomes 4, while 3.5 stays 3. Without the 0.4999 limit, exact halves would follow the
    // rounding to even, sending 3.5 up to 4 but 4.5 down to 4.
    const double r = std::nearbyint(static_cast<double>(v));
    if (r > v && r - v <= 0.4999) return static_cast<int32_t>(r);
    return static_cast<int32_t>(v);
}

}  // namespace

BitGrid AztecReader::SampleByPerspective(const Quadrilateral& q, int32_t n, int32_t threshold,
                                         const AztecScanImage& image) {
    BitGrid grid(n, n);
    if (n <= 0) return grid;
    auto f = [](int32_t v) { return static_cast<float>(v); };
    // The corners are passed in order around the shape, hence P4 before P3. Matched with the
    // module square below, P1 is module corner (0, 0), P2 is (n, 0), P4 is (n, n) and P3 is (0,
    // n).
    const PerspectiveTransform toImage =
        PerspectiveTransform::SquareToQuadrilateral(f(q.P1.X), f(q.P1.Y), f(q.P2.X), f(q.P2.Y), f(q.P4.X), f(q.P4.Y),
                                                    f(q.P3.X), f(q.P3.Y));
    // Maps the n by n module square back to the unit square. The adjoint serves as the inverse
    // because a perspective map is unchanged by a common scale factor.
    const PerspectiveTransform fromModules =
        PerspectiveTransform::SquareToQuadrilateral(0, 0, f(n), 0, f(n), f(n), 0, f(n)).BuildAdjoint();
    const ClampingPointTransform transform(std::make_shared<PerspectiveTransform>(toImage.Times(fromModules)),
                                           f(image.Width()), f(image.Height()));
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
            // Half a module is added to hit the centres: the first module is sampled at (0.5,
            // 0.5).
            const PointF p = PointTransformHelper::TransformPoint(transform, static_cast<float>(j) + 0.5f,
                                                                  static_cast<float>(i) + 0.5f);
            if (image.Pixel(ToPixel(p.X), ToPixel(p.Y)) < threshold) grid.Set(j, i, true);
        }
    return grid;
}

// Rewrites the list in place and returns the same list. The unit u must be above zero. With u = 4,
// a run of 3 becomes 1, 6 (exactly one and a half) becomes 1, and 7 becomes 2; no run drops to
// zero, so the colours keep alternating.
std::vector<int32_t>& AztecReader::RunsToModules(std::vector<int32_t>& runs, int32_t u) {
    for (int32_t& run : runs) {
        const float t = static_cast<float>(run) / static_cast<float>(u);
        if (t < 1.0f) {
            run = 1;
            continue;
        }
        const int32_t whole = static_cast<int32_t>(t);
        run = whole + (t - static_cast<float>(whole) > 0.5f ? 1 : 0);
    }
    return runs;
}

// Compares run lengths alone; the colour a row starts with plays no part.
int32_t AztecReader::CountEqualRows(const std::vector<std::vector<int32_t>>& rows, const std::vector<int32_t>& row) {
    int32_t count = 0;
    for (const auto& r : rows) count += r == row;
    return count;
}

std::optional<ModuleWindow> AztecReader::SampleByRunLengthRows(Point topLeft, Point bottomRight, float moduleSize,
                                                               int32_t u, bool fullRange, int32_t quietColour,
                                                               AztecScanImage& image) {
    if (u <= 0) return std::nullopt;
    std::vector<std::vector<int32_t>> rows;
    std::vector<bool> lightFirst;  // row colour 255
    for (int32_t y = topLeft.Y; y <= bottomRight.Y; ++y) {
        std::vector<int32_t> runs = RunLengthsBetween({topLeft.X, y}, {bottomRight.X, y}, -1, image);
        const bool dark = image.Dark(topLeft.X, y);
        // quietColour is 1 for dark and 0 for light. A row of one run in the other colour is kept
        // as a real row.
        if (runs.size() == 1 && (dark ? 1 : 0) == quietColour) continue;  // quiet zone
        rows.push_back(std::move(RunsToModules(runs, u)));
        lightFirst.push_back(!dark);
    }

    // Rows seen too rarely are noise.
    int32_t minimum = std::max(static_cast<int32_t>(moduleSize) - 2, 2);
    if (moduleSize <= 1.0f) minimum = 1;
    for (size_t i = 0; i < rows.size();) {
        if (CountEqualRows(rows, rows[i]) < minimum) {
            // Both lists are cut together, as they share their index. Each removal lowers the
            // count of the row's remaining copies, so these go as well.
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
            lightFirst.erase(lightFirst.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }

    // Distinct rows; reference-grid rows may repeat every 16 module rows.
    std::vector<std::vector<int32_t>> moduleRows;
    std::vector<bool> moduleLight;
    int64_t firstAlternating = -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        const bool alternating = std::all_of(row.begin(), row.end(), [](int32_t v) { return v == 1; });
        const int64_t position = static_cast<int64_t>(moduleRows.size());
        const bool seen = CountEqualRows(moduleRows, row) > 0;
        // A repeat is kept only where a reference line is due. If the first alternating row is
        // module row 3, another is accepted at 19; its further pixel rows would be at 20 and are
        // dropped.
        if (seen && !(fullRange && alternating && firstAlternating >= 0 && (position - firstAlternating) % 16 == 0))
            continue;
        if (alternating && firstAlternating < 0) firstAlternating = position;
        moduleRows.push_back(row);
        moduleLight.push_back(lightFirst[i]);
    }

    const int32_t n = static_cast<int32_t>(moduleRows.size());
    // An Aztec symbol has an odd side; finding no rows at all also ends here.
    if (n % 2 == 0) return std::nullopt;
    for (const auto& row : moduleRows) {
        int64_t total = 0;
        for (int32_t v : row) total += v;
        // Each row must be as wide as the window is high. This rejects a box where a distinct row
        // was lost or gained, and it keeps the column index below within n.
        if (total != n) return std::nullopt;
    }
    ModuleWindow window(n, n);
    for (int32_t r = 0; r < n; ++r) {
        int32_t col = 0;
        const auto& row = moduleRows[static_cast<size_t>(r)];
        for (size_t k = 0; k < row.size(); ++k) {
            // Even runs have the row's first colour and odd runs the other one.
            const bool dark = (k % 2 == 0) != moduleLight[static_cast<size_t>(r)];
            for (int32_t m = 0; m < row[k]; ++m) window.At(col++, r) = dark ? 1 : 0;
        }
    }
    return window;
}

}  // namespace zelkar::recognition
