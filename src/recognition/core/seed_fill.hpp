#pragma once
// Breadth-first region growth over a mark grid: a cell value 0 is open, any
// other value taken. Each pass marks the open neighbours of the frontier with
// 1 and makes them the next frontier.

#include <cstdint>
#include <vector>

#include "util/grids.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

// Sees every frontier before and after its pass.
class SeedFillObserver {
public:
    virtual ~SeedFillObserver() = default;
    virtual void BeforePass(const std::vector<Point>& frontier) = 0;
    virtual void AfterPass(const std::vector<Point>& nextFrontier) = 0;
};

struct SeedFill {
    // Returns the number of cells visited, the seeds included. The seeds are
    // not marked here (callers mark them first); a seed left open is reached
    // again as its own neighbour under eight-neighbour growth. While the
    // collector holds at most collectorLimit points, each whole frontier is
    // appended to it. A seed outside the grid is an out-of-range failure,
    // raised before anything is changed.
    static int32_t Grow(SByteGrid& grid, const std::vector<Point>& seeds, int32_t unused, bool fourNeighbours,
                        std::vector<Point>* collector, int32_t collectorLimit, SeedFillObserver* observer = nullptr);
};

}  // namespace zelkar::recognition
