// The rows at a reading's place: rows of the reading's families, rows whose
// box holds the middle of one of the reading's spans and (asked for) rows
// whose middle one of the reading's boxes holds, read the reading's way.
// Random rows of turned boxes, as many readings on a row as off it, against
// the plain test of every middle with every box.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "linear_reading_support.hpp"
#include "recognition/linear/linear_merge_passes.hpp"
#include "recognition/linear/result_collector.hpp"
#include "recognition/linear/scan_line.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition::testing {
namespace {

Point Rounded(PointF p) { return {static_cast<int32_t>(RoundHalfAway(p.X)), static_cast<int32_t>(RoundHalfAway(p.Y))}; }

// The rule spelt out: every middle against every box.
std::vector<bool> Plain(const RowLog& log, const std::vector<const RowLog::Reading*>& readings, bool inItsBoxes) {
    std::vector<bool> at(log.Rows().size(), false);
    auto box = [](const RowLog::Row& r) { return std::vector<Point>(r.Box.begin(), r.Box.end()); };
    auto direction = [](const RowLog::Row& r) -> std::pair<double, double> {
        if (r.Edges.size() < 2) return {0, 0};
        return {r.Edges.back().X - r.Edges.front().X, r.Edges.back().Y - r.Edges.front().Y};
    };
    const auto [ux, uy] = direction(log.Rows()[readings.front()->Row]);
    for (size_t i = 0; i < log.Rows().size(); ++i) {
        const RowLog::Row& row = log.Rows()[i];
        const auto [vx, vy] = direction(row);
        if (ux * vx + uy * vy <= 0) continue;
        for (const RowLog::Reading* r : readings) {
            const RowLog::Row& own = log.Rows()[r->Row];
            if (own.Group == row.Group || PolygonOps::PointInPolygon(Rounded(own.Middle(r->First, r->Last)), box(row)) ||
                (inItsBoxes &&
                 PolygonOps::PointInPolygon(Rounded(row.Middle(1, static_cast<int32_t>(row.Runs.size()) - 2)), box(own))))
                at[i] = true;
        }
    }
    return at;
}

TEST(RowsAtPlace, AsEveryMiddleAgainstEveryBox) {
    GrayScene scene(200, 200);
    std::mt19937 random(3);
    std::uniform_int_distribution<int32_t> place(0, 160), size(4, 40), group(0, 5), skew(-6, 6), coin(0, 3);
    int32_t held = 0, total = 0;
    for (int round = 0; round < 60; ++round) {
        auto results = std::make_shared<ResultsByType>();
        auto collector = std::make_shared<ResultCollector>(results);
        RowLog& log = results->Rows();
        std::vector<std::unique_ptr<LocatedScanLine>> lines;  // alive: a row is known by its line's address
        for (int k = 0; k < 24; ++k) {
            const int32_t x = place(random), y = place(random), w = size(random) + 20, h = size(random) / 4 + 1;
            const int32_t dx = skew(random), dy = skew(random);
            auto line = std::make_unique<LocatedScanLine>(x, y, x + w, y + dy, scene.context, collector);
            line->Index = group(random);
            line->TopLeft = {x + dx, y - h};
            line->TopRight = {x + w + dx, y - h + dy};
            line->BottomRight = {x + w - dx, y + h + dy};
            line->BottomLeft = {x - dx, y + h};
            const bool backwards = coin(random) == 0;
            line->ValueOrigin = {static_cast<float>(backwards ? x + w : x), static_cast<float>(y)};
            line->ValueStep = {backwards ? -1.0f : 1.0f, static_cast<float>(dy) / static_cast<float>(w)};
            std::vector<uint8_t> values(static_cast<size_t>(w));
            for (int32_t i = 0; i < w; ++i) values[static_cast<size_t>(i)] = (i / 3) % 2 == 0 ? 0 : 255;
            line->BuildRuns(values);
            ASSERT_EQ(log.RowOf(*line), static_cast<size_t>(k));
            lines.push_back(std::move(line));
        }
        // Readings on a few rows, some on one row twice.
        std::vector<RowLog::Reading> kept;
        for (int k = 0; k < 1 + round % 5; ++k) {
            const auto row = static_cast<size_t>(place(random) % 24);
            const auto runs = static_cast<int32_t>(log.Rows()[row].Runs.size());
            kept.push_back({nullptr, row, 1, std::max(1, runs - 2 - k % 3), runs - 2, false});
            if (k % 2 == 1) kept.push_back(kept.back());
        }
        std::vector<const RowLog::Reading*> readings;
        for (const auto& r : kept) readings.push_back(&r);
        for (const bool inItsBoxes : {false, true}) {
            const std::vector<bool> expected = Plain(log, readings, inItsBoxes);
            EXPECT_EQ(LinearMergePasses::RowsAtPlace(log, readings, inItsBoxes), expected) << round;
            for (bool b : expected) held += b ? 1 : 0;
            total += static_cast<int32_t>(expected.size());
        }
    }
    // Both verdicts are common.
    EXPECT_GT(held, total / 10);
    EXPECT_LT(held, total * 9 / 10);
}

}  // namespace
}  // namespace zelkar::recognition::testing
