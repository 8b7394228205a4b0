/*
 * Grows a region ring by ring from the seeds, with the grid's own marks as the only record of what
 * was reached. Each pass counts the frontier, hands it to the collector and the observer, and
 * gathers the open neighbours for the next pass; growth ends when a pass finds none.
 */
#include "recognition/core/seed_fill.hpp"

#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

int32_t SeedFill::Grow(SByteGrid& grid, const std::vector<Point>& seeds, int32_t /*unused*/, bool fourNeighbours,
                       std::vector<Point>* collector, int32_t collectorLimit, SeedFillObserver* observer) {
    const int32_t width = grid.Width;
    const int32_t height = grid.Height;
    for (const Point& p : seeds) {
        if (p.X < 0 || p.Y < 0 || p.X >= width || p.Y >= height) {
            ThrowArgumentOutOfRange("seeds", "A seed lies outside the grid.");
        }
    }

    // Two frontier buffers, swapped after each pass.
    std::vector<Point> frontier = seeds, next;
    int8_t* cells = grid.Cells.data();
    const size_t stride = static_cast<size_t>(width);
    int32_t visited = 0;
    while (!frontier.empty()) {
        visited = WrappingAdd(visited, static_cast<int32_t>(frontier.size()));
        // Tested before the append, so the last frontier may overshoot: with a limit of 10, 9
        // points held and 5 in the frontier, the collector ends at 14.
        if (collector && static_cast<int64_t>(collector->size()) <= collectorLimit) {
            collector->insert(collector->end(), frontier.begin(), frontier.end());
        }
        if (observer) observer->BeforePass(frontier);

        next.clear();
        for (const Point& p : frontier) {
            const int32_t j0 = p.Y > 0 ? -1 : 0;
            const int32_t j1 = p.Y + 1 < height ? 1 : 0;
            const int32_t k0 = p.X > 0 ? -1 : 0;
            const int32_t k1 = p.X + 1 < width ? 1 : 0;
            for (int32_t j = j0; j <= j1; ++j) {
                int8_t* row = cells + static_cast<size_t>(p.Y + j) * stride;
                for (int32_t k = k0; k <= k1; ++k) {
                    // Skips the centre as well as the diagonals, since j == k also holds at 0, 0.
                    if (fourNeighbours && (j == k || j == -k)) continue;
                    int8_t& cell = row[p.X + k];
                    if (cell == 0) {
                        // Marked on discovery, not when visited, so two frontier cells that share
                        // a neighbour queue it once.
                        cell = 1;
                        next.push_back({p.X + k, p.Y + j});
                    }
                }
            }
        }

        if (observer) observer->AfterPass(next);
        frontier.swap(next);
    }
    return visited;
}

}  // namespace zelkar::recognition
