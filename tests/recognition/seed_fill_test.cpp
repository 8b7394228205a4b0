// Breadth-first region growth over a mark grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "recognition/core/seed_fill.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {
namespace {

// '#' taken (2), '.' open, 'S' a seed already marked, 's' a seed left open.
struct Picture {
    // Holds 0 for open cells, 1 for marked ones and 2 for taken ones.
    SByteGrid grid;
    // Listed row by row from the top, in the order in which Parse meets them.
    std::vector<Point> seeds;
};

// The first row sets the width, so there must be at least one row and none may be shorter than the
// first.
Picture Parse(const std::vector<std::string>& rows) {
    Picture p{SByteGrid(static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size())), {}};
    for (int32_t y = 0; y < p.grid.Height; ++y) {
        for (int32_t x = 0; x < p.grid.Width; ++x) {
            const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            if (c == '#') p.grid.At(x, y) = 2;
            if (c == 'S') p.grid.At(x, y) = 1;
            // Both letters become seeds, but only 'S' marks its cell; under 's' the cell stays 0
            // and can still be grown into.
            if (c == 'S' || c == 's') p.seeds.push_back({x, y});
        }
    }
    return p;
}

std::vector<std::string> Render(const SByteGrid& g) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < g.Height; ++y) {
        std::string row;
        // Any value other than 0 and 1 is drawn as '#', so a taken cell that was overwritten with
        // 1 would show up as 'o'.
        for (int32_t x = 0; x < g.Width; ++x) row += g.At(x, y) == 0 ? '.' : g.At(x, y) == 1 ? 'o' : '#';
        rows.push_back(row);
    }
    return rows;
}

TEST(SeedFill, FillsSmallPictures) {
    struct Case {
        std::vector<std::string> picture;
        bool four;
        int32_t visited;
        std::vector<std::string> filled;
    };
    // The visited count includes the seeds. In the first picture 5 of 24 cells are taken and the
    // fill reaches the other 19; with four neighbours it stays in the 2 by 2 corner and returns 4.
    const std::vector<Case> cases = {
        // Eight neighbours leak through the diagonal gap, four do not.
        {{"S.#...", "..#...", "##....", "...#.."}, false, 19, {"oo#ooo", "oo#ooo", "##oooo", "ooo#oo"}},
        {{"S.#...", "..#...", "##....", "...#.."}, true, 4, {"oo#...", "oo#...", "##....", "...#.."}},
        // Two seeds in separate rooms.
        {{"S#.", "##.", "..S"}, false, 6, {"o#o", "##o", "ooo"}},
        {{"S#.", "##.", "..S"}, true, 6, {"o#o", "##o", "ooo"}},
        // A closed room: the seed alone.
        {{".#.", "#S#", ".#."}, true, 1, {".#.", "#o#", ".#."}},
        {{".#.", "#S#", ".#."}, false, 5, {"o#o", "#o#", "o#o"}},
        // One row and one column.
        {{"..S..#."}, false, 5, {"ooooo#."}},
        {{"."}, false, 0, {"."}},
    };
    for (const auto& c : cases) {
        Picture p = Parse(c.picture);
        std::vector<Point> collected;
        // The limit is far above any cell count here, so the collector has to receive every visit
        // and its size must equal the return value.
        const int32_t visited = SeedFill::Grow(p.grid, p.seeds, 0, c.four, &collected, 1 << 20);
        EXPECT_EQ(visited, c.visited) << c.picture[0] << " four=" << c.four;
        EXPECT_EQ(Render(p.grid), c.filled) << c.picture[0] << " four=" << c.four;
        EXPECT_EQ(static_cast<int32_t>(collected.size()), visited);
    }
}

TEST(SeedFill, AnOpenSeedIsReachedAgainAsItsOwnNeighbour) {
    // The room has three cells but the result is 4, because the unmarked seed is counted once as a
    // seed and once more when growth reaches it. A caller that wants each cell once has to mark
    // its seeds first.
    Picture p = Parse({"#####", "#s..#", "#####"});
    std::vector<Point> collected;
    EXPECT_EQ(SeedFill::Grow(p.grid, p.seeds, 0, false, &collected, 100), 4);
    // With eight neighbours the scan around a cell includes the cell itself, so the seed comes up
    // again in the first pass, ahead of {2, 1}.
    EXPECT_EQ(collected, (std::vector<Point>{{1, 1}, {1, 1}, {2, 1}, {3, 1}}));
    // Under four neighbours the cell itself is skipped, but the seed is
    // reached back from its neighbour in the next pass.
    Picture q = Parse({"#####", "#s..#", "#####"});
    collected.clear();
    EXPECT_EQ(SeedFill::Grow(q.grid, q.seeds, 0, true, &collected, 100), 4);
    EXPECT_EQ(collected, (std::vector<Point>{{1, 1}, {2, 1}, {1, 1}, {3, 1}}));
}

TEST(SeedFill, CollectorTakesWholePassesUntilPastItsLimit) {
    // A corridor grown from its left end: one cell per pass.
    Picture p = Parse({"S......"});
    std::vector<Point> collected;
    // The return value still counts all 7 cells; the limit holds back only the collector, not the
    // growth.
    EXPECT_EQ(SeedFill::Grow(p.grid, p.seeds, 0, false, &collected, 2), 7);
    EXPECT_EQ(collected.size(), 3u);  // checked before each append: sizes 0, 1, 2 take a pass

    // A pass larger than the room left is appended whole.
    Picture q = Parse({".....", ".....", "..S..", ".....", "....."});
    collected.clear();
    // With limit 0 the empty collector still takes the first pass, the seed alone. It then holds
    // 1, which is past the limit, so the 8 and 16 cells of the later passes are left out.
    EXPECT_EQ(SeedFill::Grow(q.grid, q.seeds, 0, false, &collected, 0), 25);
    EXPECT_EQ(collected.size(), 1u);
    // Entries already in the collector are kept and count towards the limit.
    collected = {{9, 9}};
    Picture r = Parse({".....", ".....", "..S..", ".....", "....."});
    SeedFill::Grow(r.grid, r.seeds, 0, false, &collected, 2);
    EXPECT_EQ(collected.size(), 1u + 1u + 8u);  // sizes 1 and 2 took a pass; 10 is past the limit
}

class RecordingObserver : public SeedFillObserver {
public:
    // Only the sizes are kept, which is enough to show how the frontier grows from pass to pass.
    void BeforePass(const std::vector<Point>& frontier) override { before.push_back(frontier.size()); }
    void AfterPass(const std::vector<Point>& next) override { after.push_back(next.size()); }
    std::vector<size_t> before, after;
};

TEST(SeedFill, ObserverSeesEveryPass) {
    Picture p = Parse({".....", ".....", "..S..", ".....", "....."});
    RecordingObserver observer;
    // Growth is observed without a collector, so the null pointer must be accepted.
    EXPECT_EQ(SeedFill::Grow(p.grid, p.seeds, 0, false, nullptr, 0, &observer), 25);
    // The rings around the centre hold 1, 8 and 16 cells, which add up to the 25 returned.
    EXPECT_EQ(observer.before, (std::vector<size_t>{1, 8, 16}));
    // Each pass hands its result to the following one, so this is the list above moved by one. The
    // last pass finds nothing, and the observer is still told so with an empty list.
    EXPECT_EQ(observer.after, (std::vector<size_t>{8, 16, 0}));
}

TEST(SeedFill, SeedOutsideTheGridFailsBeforeAnyChange) {
    for (const Point& outside : std::vector<Point>{{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {100, 100}}) {
        SByteGrid grid(4, 3);
        // The valid seed {1, 1} comes first in the list. The grid must still be all zero
        // afterwards, so every seed has to be checked before any cell is marked.
        EXPECT_THROW(SeedFill::Grow(grid, {{1, 1}, outside}, 0, false, nullptr, 0), ArgumentOutOfRangeException)
            << outside.X << "," << outside.Y;
        EXPECT_TRUE(std::all_of(grid.Cells.begin(), grid.Cells.end(), [](int8_t c) { return c == 0; }));
    }
    SByteGrid empty(0, 0);
    EXPECT_THROW(SeedFill::Grow(empty, {{0, 0}}, 0, false, nullptr, 0), ArgumentOutOfRangeException);
    // Without seeds there is nothing to check or to grow, so even a grid with no cells gives 0.
    EXPECT_EQ(SeedFill::Grow(empty, {}, 0, false, nullptr, 0), 0);
}

// Component size by a plain depth-first walk.
int32_t ComponentSize(SByteGrid grid, Point seed, bool four) {
    std::vector<Point> stack = {seed};
    // Cells are marked when pushed, not when popped. Otherwise two neighbours could push the same
    // cell and it would be counted twice. The grid is a copy, so the caller's cells stay open.
    grid.At(seed.X, seed.Y) = 1;
    int32_t count = 0;
    while (!stack.empty()) {
        const Point p = stack.back();
        stack.pop_back();
        ++count;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                // Skips the cell itself and, with four neighbours, the diagonals, where both
                // offsets differ from zero.
                if ((dx == 0 && dy == 0) || (four && dx != 0 && dy != 0)) continue;
                const int x = p.X + dx, y = p.Y + dy;
                // The bounds are tested before At, so a neighbour beyond the border is never read.
                if (x < 0 || y < 0 || x >= grid.Width || y >= grid.Height || grid.At(x, y) != 0) continue;
                grid.At(x, y) = 1;
                stack.push_back({x, y});
            }
        }
    }
    return count;
}

TEST(SeedFill, MatchesADepthFirstWalkOnRandomGrids) {
    std::mt19937 rng(11);
    for (int round = 0; round < 200; ++round) {
        const int32_t w = 1 + static_cast<int32_t>(rng() % 24), h = 1 + static_cast<int32_t>(rng() % 24);
        SByteGrid grid(w, h);
        // About 40 in 100 cells are blocked, here with -1 where the drawn pictures use 2.
        for (auto& c : grid.Cells) c = rng() % 100 < 40 ? int8_t(-1) : int8_t(0);
        const Point seed{static_cast<int32_t>(rng() % static_cast<uint32_t>(w)),
                         static_cast<int32_t>(rng() % static_cast<uint32_t>(h))};
        // The seed may have landed on a blocked cell, so it is opened before the component is
        // measured.
        grid.At(seed.X, seed.Y) = 0;
        const bool four = round % 2 == 0;
        const int32_t expected = ComponentSize(grid, seed, four);
        // Marks the seed so that Grow counts it once, as the walk does; an open seed would be
        // visited twice and the totals would differ.
        grid.At(seed.X, seed.Y) = 1;
        const SByteGrid before = grid;
        ASSERT_EQ(SeedFill::Grow(grid, {seed}, 0, four, nullptr, 0), expected) << round;
        // Exactly the component's cells became 1; every other cell is as it was.
        int32_t marked = 0;
        for (size_t i = 0; i < grid.Cells.size(); ++i) {
            // Counts the cells that changed from 0 to 1. The seed was already 1 in the snapshot,
            // which is why the total expected below is one less than the component.
            if (before.Cells[i] == 0 && grid.Cells[i] == 1) ++marked;
            if (before.Cells[i] != 0) {
                ASSERT_EQ(grid.Cells[i], before.Cells[i]);
            }
        }
        ASSERT_EQ(marked, expected - 1) << round;
    }
}

}  // namespace
}  // namespace zelkar::recognition
