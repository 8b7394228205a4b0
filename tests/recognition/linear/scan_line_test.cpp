// Scan lines: the line walker, samples, thresholds and run lengths of plain,
// sampled, masked, located and indexed lines, and the placing, merging and
// angle of results reported on a line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <vector>

#include "../linear_test_support.hpp"
#include "recognition/linear/grid_line_source.hpp"
#include "recognition/linear/result_collector.hpp"
#include "recognition/linear/scan_line.hpp"
#include "recognition/linear/scan_sources.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "util/errors.hpp"
#include "util/grids.hpp"

namespace zelkar::recognition {
namespace {

using testing::GrayScene;
using R = std::vector<int32_t>;

std::vector<Point> Walk(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    LineWalker walker(x1, y1, x2, y2);
    std::vector<Point> points;
    while (walker.MoveNext()) points.push_back(walker.Current());
    return points;
}

std::shared_ptr<DecodedResult> Reading(const std::u16string& text, uint64_t type, int32_t first = 0, int32_t last = 0) {
    return std::make_shared<DecodedResult>(text, first, last, 0, 0, type);
}

constexpr uint64_t kCode39 = uint64_t{1} << 2;
constexpr uint64_t kCode128 = uint64_t{1} << 6;

TEST(LineWalker, StepsLikeBresenham) {
    EXPECT_EQ(Walk(0, 0, 4, 2), (std::vector<Point>{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}));
    EXPECT_EQ(Walk(3, -2, 3, -2), (std::vector<Point>{{3, -2}}));
    EXPECT_EQ(Walk(0, 0, 0, -3), (std::vector<Point>{{0, 0}, {0, -1}, {0, -2}, {0, -3}}));

    // Every octant: major + 1 positions from start to end, one step on the
    // major axis each time, and the minor coordinate within half a pixel of
    // the ideal line.
    std::mt19937 random(11);
    for (int trial = 0; trial < 400; ++trial) {
        const int32_t x1 = static_cast<int32_t>(random() % 61) - 30, y1 = static_cast<int32_t>(random() % 61) - 30;
        const int32_t x2 = static_cast<int32_t>(random() % 61) - 30, y2 = static_cast<int32_t>(random() % 61) - 30;
        const auto points = Walk(x1, y1, x2, y2);
        const int32_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
        const bool steep = dx < dy;
        ASSERT_EQ(points.size(), static_cast<size_t>(std::max(dx, dy) + 1));
        EXPECT_EQ(points.front(), (Point{x1, y1}));
        EXPECT_EQ(points.back(), (Point{x2, y2}));
        for (size_t i = 1; i < points.size(); ++i) {
            const int32_t mx = std::abs(points[i].X - points[i - 1].X), my = std::abs(points[i].Y - points[i - 1].Y);
            EXPECT_EQ(steep ? my : mx, 1);
            EXPECT_LE(steep ? mx : my, 1);
        }
        for (const Point& p : points) {
            if (dx == 0 && dy == 0) break;
            if (steep) {
                const double ideal = x1 + static_cast<double>(x2 - x1) * (p.Y - y1) / (y2 - y1);
                EXPECT_LE(std::fabs(p.X - ideal), 0.5 + 1e-9);
            } else {
                const double ideal = y1 + static_cast<double>(y2 - y1) * (p.X - x1) / (x2 - x1);
                EXPECT_LE(std::fabs(p.Y - ideal), 0.5 + 1e-9);
            }
        }
    }
    // Reset walks again from the start.
    LineWalker walker(0, 0, 2, 0);
    while (walker.MoveNext()) {
    }
    walker.Reset();
    ASSERT_TRUE(walker.MoveNext());
    EXPECT_EQ(walker.Current(), (Point{0, 0}));
}

TEST(ScanLine, RunLengthsOfRowsAndColumns) {
    GrayScene scene(GrayImage(6, 1, {200, 200, 10, 10, 10, 200}));
    ScanLine row(0, 0, 5, 0, scene.context);
    EXPECT_EQ(row.GetRunLengths(128), (R{2, 3, 1}));
    EXPECT_EQ(row.GetSamples().Kind(), LineSamples::Form::Row);
    EXPECT_EQ(row.GetSamples().Length(), 6);
    // Walked backwards the runs come reversed.
    ScanLine back(5, 0, 0, 0, scene.context);
    EXPECT_EQ(back.GetRunLengths(128), (R{1, 3, 2}));
    // Part of the row; positions past the row are skipped.
    ScanLine part(3, 0, 9, 0, scene.context);
    EXPECT_EQ(part.GetRunLengths(128), (R{2, 1}));
    // A start left of the picture counts as light: the dark first pixel
    // opens a second run after an empty light one.
    GrayScene dark(GrayImage(2, 1, {10, 200}));
    EXPECT_EQ(ScanLine(0, 0, 1, 0, dark.context).GetRunLengths(128), (R{1, 1}));
    EXPECT_EQ(ScanLine(-3, 0, 1, 0, dark.context).GetRunLengths(128), (R{0, 1, 1}));
    // A row outside the picture reads light.
    EXPECT_EQ(ScanLine(0, 5, 1, 5, dark.context).GetRunLengths(128), (R{2}));

    // Columns and a point line read the column view.
    GrayScene column(GrayImage(1, 5, {10, 10, 250, 10, 250}));
    ScanLine down(0, 0, 0, 4, column.context);
    EXPECT_EQ(down.GetSamples().Kind(), LineSamples::Form::Column);
    EXPECT_EQ(down.GetRunLengths(100), (R{2, 1, 1, 1}));
    EXPECT_EQ(ScanLine(0, 4, 0, 1, column.context).GetRunLengths(100), (R{1, 1, 1, 1}));
    EXPECT_EQ(ScanLine(0, 2, 0, 2, column.context).GetRunLengths(100), (R{1}));
}

TEST(ScanLine, BarRowsAtSeveralAngles) {
    // A shallow line visits every column once and a steep one every row
    // once, so across upright bars the runs are the bar widths at any angle
    // up to 45 degrees.
    const R bars = {3, 2, 5, 1, 1, 4, 2, 6, 3, 2};
    const int32_t left = 10, total = 29;
    GrayScene upright(testing::VerticalBars(60, 60, left, bars));
    GrayScene lying(testing::HorizontalBars(60, 60, left, bars));
    for (int32_t rise : {0, 1, 5, 12, 20, 28, -7, -28}) {
        const int32_t y1 = 30 - rise / 2, y2 = y1 + rise;
        ScanLine across(left, y1, left + total - 1, y2, upright.context);
        EXPECT_EQ(across.GetRunLengths(128), bars) << rise;
        ScanLine reverse(left + total - 1, y2, left, y1, upright.context);
        EXPECT_EQ(reverse.GetRunLengths(128), R(bars.rbegin(), bars.rend())) << rise;
        ScanLine steep(y1, left, y2, left + total - 1, lying.context);
        EXPECT_EQ(steep.GetRunLengths(128), bars) << rise;
        SampledScanLine sampled(left, y1, left + total - 1, y2, upright.context);
        EXPECT_EQ(sampled.GetRunLengths(128), bars) << rise;
    }
    // With light margins on both sides the first run is light; the last
    // (light) element joins the right margin.
    ScanLine wide(0, 10, 59, 40, upright.context);
    R expected = {left};
    expected.insert(expected.end(), bars.begin(), bars.end());
    expected.back() += 60 - left - total;
    EXPECT_EQ(wide.GetRunLengths(128), expected);
    EXPECT_EQ(wide.GetSamples().Kind(), LineSamples::Form::Array);
    EXPECT_EQ(wide.GetSamples().Length(), 60);
}

TEST(ScanLine, RunsMatchAPixelByPixelWalk) {
    // Random pictures and lines, some leaving the picture: the runs equal
    // those of a plain walk over the line's pixels, and
    // the threshold is that of the whole row, column or sample array.
    std::mt19937 random(5);
    for (int trial = 0; trial < 300; ++trial) {
        const int32_t w = 1 + static_cast<int32_t>(random() % 20), h = 1 + static_cast<int32_t>(random() % 20);
        GrayImage image(w, h, 255);
        for (auto& p : image.Pixels) p = static_cast<uint8_t>(random() % 3 == 0 ? 30 : 220);
        GrayScene scene(std::move(image));
        auto coord = [&](int32_t size) { return static_cast<int32_t>(random() % static_cast<uint32_t>(size + 6)) - 3; };
        int32_t x1 = coord(w), y1 = coord(h), x2 = coord(w), y2 = coord(h);
        if (trial % 3 == 0) y2 = y1;
        if (trial % 3 == 1) x2 = x1;
        ScanLine line(x1, y1, x2, y2, scene.context);
        const int32_t t = 1 + static_cast<int32_t>(random() % 254);

        std::vector<uint8_t> along;  // values of the positions inside the picture
        bool firstInside = true;
        LineWalker walker(x1, y1, x2, y2);
        for (bool first = true; walker.MoveNext(); first = false) {
            const Point p = walker.Current();
            // Axis lines skip positions past the ends of their row or
            // column; a row or column beside the picture reads light.
            const bool inside = x1 == x2 ? p.Y >= 0 && p.Y < h : p.X >= 0 && p.X < w;
            const bool axis = x1 == x2 || y1 == y2;
            if (first) firstInside = inside || !axis;
            if (inside || !axis) along.push_back(GrayPixelAccess::GetValueAtPoint(scene.Image(), p));
        }
        R expected{0};
        bool light = !firstInside || along.empty() || along[0] >= t;
        for (uint8_t v : along) {
            if ((v >= t) != light) {
                expected.push_back(0);
                light = !light;
            }
            ++expected.back();
        }
        EXPECT_EQ(line.GetRunLengths(t), expected) << x1 << "," << y1 << " " << x2 << "," << y2;

        std::vector<uint8_t> all;
        if (x1 == x2)
            for (int32_t y = 0; y < h; ++y) all.push_back(GrayPixelAccess::GetPixel(scene.Image(), x1, y));
        else if (y1 == y2)
            for (int32_t x = 0; x < w; ++x) all.push_back(GrayPixelAccess::GetPixel(scene.Image(), x, y1));
        else
            all = line.GetSamples().Array();
        EXPECT_EQ(line.GetThreshold(), ScanContext::ScanLineThreshold(all));
    }
}

TEST(ScanLine, ThresholdAndCachesPerThreshold) {
    GrayScene scene(GrayImage(8, 1, {10, 12, 200, 210, 11, 205, 10, 220}));
    ScanSourceSet sink(scene.context);
    ScanLine line(0, 0, 7, 0, scene.context, nullptr, &sink);
    const int32_t t = line.GetThreshold();
    EXPECT_EQ(t, ScanContext::ScanLineThreshold(scene.Image().Pixels));
    EXPECT_GT(t, 12);
    EXPECT_LE(t, 200);
    scene.Set(0, 0, 255);  // thresholds are computed once
    EXPECT_EQ(line.GetThreshold(), t);
    scene.Set(0, 0, 10);

    const R& runs = line.GetRunLengths(t);
    EXPECT_EQ(runs, (R{2, 2, 1, 1, 1, 1}));
    EXPECT_EQ(&line.GetRunLengths(t), &runs);  // shared, not rebuilt
    EXPECT_EQ(line.GetRunLengths(215), (R{7, 1}));
    EXPECT_EQ(line.GetRunLengths(5), (R{8}));
    // The sink saw the samples of the first build only.
    int32_t seen = 0;
    for (int32_t c : sink.Histogram()) seen += c;
    EXPECT_EQ(seen, 8);
    EXPECT_EQ(sink.Histogram()[10], 2);
    EXPECT_EQ(sink.Histogram()[220], 1);

    // Sampled lines feed nothing and read 255 outside the picture.
    ScanSourceSet other(scene.context);
    SampledScanLine sampled(6, 0, 9, 0, scene.context, nullptr, &other);
    EXPECT_EQ(sampled.GetRunLengths(128), (R{1, 3}));
    EXPECT_EQ(sampled.GetSamples().Array(), (std::vector<uint8_t>{10, 220, 255, 255}));
    for (int32_t c : other.Histogram()) EXPECT_EQ(c, 0);
    // A light first sample starts light.
    EXPECT_EQ(SampledScanLine(7, 0, 9, 0, scene.context).GetRunLengths(128), (R{3}));
}

TEST(GridScanLine, BackwardLinesGiveThePlainLinesThresholdRunsAndSamples) {
    // A line read backwards takes its twin's threshold and reversed runs:
    // every grid line gives what a plain line between its ends gives, at its
    // own threshold and at one its twin has no runs for, and the sink counts
    // the same values.
    GrayScene scene(23, 17);
    for (int32_t y = 0; y < 17; ++y)
        for (int32_t x = 0; x < 23; ++x) scene.Set(x, y, static_cast<uint8_t>((x * 37 + y * 91 + x * y * 7) % 256));
    ScanSourceSet set(scene.context), plainSink(scene.context);
    GridLineSource::Fill(set);
    ASSERT_EQ(set.Sources().size(), 2u);
    std::vector<std::shared_ptr<ScanLine>> lines, plain;
    for (const auto& source : set.Sources())
        for (const auto& line : source->Lines()) {
            lines.push_back(line);
            plain.push_back(std::make_shared<ScanLine>(line->GetStart().X, line->GetStart().Y, line->GetEnd().X,
                                                       line->GetEnd().Y, scene.context, nullptr, &plainSink));
        }
    ASSERT_EQ(lines.size(), 2u * (17 + 23));
    // In reading order (each twin before its backward line), then backwards
    // at another threshold (the twin's runs are at its own then).
    for (size_t i = 0; i < lines.size(); ++i) {
        const int32_t t = lines[i]->GetThreshold();
        EXPECT_EQ(t, plain[i]->GetThreshold());
        EXPECT_EQ(lines[i]->GetRunLengths(t), plain[i]->GetRunLengths(t)) << i;
    }
    for (size_t i = lines.size(); i-- > 0;) {
        const int32_t t = lines[i]->GetThreshold() + 17;
        EXPECT_EQ(lines[i]->GetRunLengths(t), plain[i]->GetRunLengths(t)) << i;
    }
    EXPECT_EQ(set.Histogram(), plainSink.Histogram());
}

TEST(MaskedScanLine, MaskedPixelsJoinTheCurrentRun) {
    GrayScene scene(GrayImage(6, 2, {10, 10, 200, 10, 200, 200,  //
                                     10, 200, 10, 200, 10, 200}));
    auto mask = std::make_shared<std::vector<bool>>(12, false);
    (*mask)[2] = true;   // (2, 0)
    (*mask)[3] = true;   // (3, 0)
    (*mask)[10] = true;  // (4, 1)
    MaskedScanLine line(0, 0, 5, 0, scene.context, mask, 6, true, true);
    EXPECT_EQ(line.GetRunLengths(128), (R{4, 2}));
    EXPECT_EQ(line.GetRunLengths(5), (R{4, 2}));  // built once for every threshold
    ASSERT_TRUE(line.Positions().has_value());
    EXPECT_EQ(line.Positions()->size(), 6u);
    EXPECT_EQ(line.Positions()->back(), (Point{5, 0}));
    EXPECT_EQ(line.Index, 6);

    MaskedScanLine plain(0, 0, 5, 0, scene.context, mask, 6, false);
    EXPECT_EQ(plain.GetRunLengths(128), (R{2, 1, 1, 2}));
    EXPECT_FALSE(plain.Positions().has_value());
    // The mask bit is x + y * width on a diagonal too; bits past the mask
    // are not set.
    MaskedScanLine diagonal(1, 0, 5, 1, scene.context, mask, 6, true);
    EXPECT_EQ(diagonal.GetSamples().Array(), (std::vector<uint8_t>{10, 200, 10, 10, 200}));
    EXPECT_EQ(diagonal.GetRunLengths(128), (R{4, 1}));
    EXPECT_EQ(MaskedScanLine(1, 0, 5, 1, scene.context, mask, 6, false).GetRunLengths(128), (R{1, 1, 2, 1}));
    MaskedScanLine outside(4, 1, 9, 1, scene.context, mask, 6, true);
    EXPECT_EQ(outside.GetRunLengths(128), (R{1, 5}));
}

TEST(LocatedScanLine, BuildsPaddedRuns) {
    GrayScene scene(4, 4);
    LocatedScanLine line(0, 0, 5, 0, scene.context);
    EXPECT_TRUE(line.GetRunLengths(50).empty());
    const std::vector<uint8_t> pixels = {0, 0, 255, 255, 255, 0};
    EXPECT_EQ(line.BuildRuns(pixels), (R{15, 2, 3, 75}));
    EXPECT_EQ(line.GetThreshold(), 127);
    for (int32_t t : {0, 127, 300}) EXPECT_EQ(line.GetRunLengths(t), (R{15, 2, 3, 75}));

    const struct {
        std::vector<uint8_t> pixels;
        R runs;
    } cases[] = {
        {{255, 255, 255}, {3}},                      // no change: one run
        {{0, 0, 0}, {3}},                            // dark without change: not padded
        {{}, {0}},
        {{255, 0, 0, 255, 255, 255}, {1, 2, 3}},     // light first, odd count
        {{255, 0, 255, 0}, {1, 1, 1, 5}},            // even: last = 5 x max(1, 1, 1)
        {{0, 255, 0, 0, 255}, {10, 1, 1, 2, 1}},     // padded: 5 x max of runs 1..4
        {{0, 255}, {5, 1, 1}},                       // padded, three runs
        {{255, 255, 0, 0, 0, 255, 0}, {2, 3, 1, 15}},
        {{255, 255, 255, 255, 0, 255, 0, 255, 0, 0}, {4, 1, 1, 1, 1, 5}},  // window of runs 1..4
    };
    for (const auto& c : cases) {
        LocatedScanLine l(0, 0, 1, 0, scene.context);
        EXPECT_EQ(l.BuildRuns(c.pixels), c.runs);
    }
}

// The corners of a reading are the walker positions of the first and the
// last pixel of its element range, whichever way the line runs.
TEST(ScanLine, ResultCornersFollowTheWalk) {
    const GrayImage columns = testing::VerticalBars(100, 60, 30, {30});  // dark columns 30..59
    GrayImage rows(100, 60, 255);
    for (int32_t y = 20; y < 30; ++y)
        for (int32_t x = 0; x < 100; ++x) rows.Pixels[static_cast<size_t>(x + y * 100)] = 20;
    struct Case {
        const char* name;
        const GrayImage* image;
        bool sampled;
        int32_t x1, y1, x2, y2;
        Point start, end;
    };
    const Case cases[] = {
        {"left to right", &columns, false, 0, 40, 99, 40, {30, 40}, {59, 40}},
        {"right to left", &columns, false, 99, 40, 0, 40, {59, 40}, {30, 40}},
        {"starting left of the picture", &columns, false, -20, 40, 99, 40, {30, 40}, {59, 40}},
        {"right to left from past the picture", &columns, false, 130, 40, 0, 40, {59, 40}, {30, 40}},
        {"downwards", &rows, false, 10, 0, 10, 59, {10, 20}, {10, 29}},
        {"upwards", &rows, false, 10, 59, 10, 0, {10, 29}, {10, 20}},
        {"slanted", &columns, false, 0, 0, 99, 30, {30, 9}, {59, 18}},
        {"slanted backwards, sampled", &columns, true, 99, 30, 0, 0, {59, 18}, {30, 9}},
        {"right to left, sampled", &columns, true, 99, 40, 0, 40, {59, 40}, {30, 40}},
    };
    for (const Case& c : cases) {
        GrayScene scene(*c.image);
        auto collector = std::make_shared<ResultCollector>(std::make_shared<ResultsByType>());
        std::unique_ptr<ScanLine> line =
            c.sampled ? std::make_unique<SampledScanLine>(c.x1, c.y1, c.x2, c.y2, scene.context, collector)
                      : std::make_unique<ScanLine>(c.x1, c.y1, c.x2, c.y2, scene.context, collector);
        ASSERT_EQ(line->GetRunLengths(128).size(), 3u) << c.name;
        auto r = Reading(u"ABC", kCode128, 1, 1);  // the dark run
        ASSERT_NO_THROW(line->AddResult(r)) << c.name;
        EXPECT_EQ(r->Points(), (std::vector<Point>{c.start, c.end, c.end, c.start})) << c.name;
    }
}

TEST(ScanLine, AddResultPlacesAndVotes) {
    GrayScene scene(100, 60);
    auto results = std::make_shared<ResultsByType>();
    auto collector = std::make_shared<ResultCollector>(results);

    // Runs summing 20 before the element range, 30 inside it.
    scene.Image() = testing::VerticalBars(100, 60, 30, {10, 5, 15});
    for (int32_t x = 10; x < 20; ++x) scene.Set(x, 40, 20);
    ScanLine line(10, 40, 99, 40, scene.context, collector);
    ASSERT_EQ(line.GetRunLengths(128), (R{10, 10, 10, 5, 15, 40}));
    auto r = Reading(u"ABC", kCode39, 2, 4);
    line.AddResult(r);
    EXPECT_EQ(r->Points(), (std::vector<Point>{{30, 40}, {59, 40}, {59, 40}, {30, 40}}));
    EXPECT_EQ(r->Angle, 0.0f);  // a flat box along a row
    ASSERT_EQ(line.Results().size(), 1u);
    ASSERT_NE(results->Find(kCode39), nullptr);
    EXPECT_EQ(results->Find(kCode39)->front(), r);

    // An element range past the runs keeps inside them.
    auto tail = Reading(u"T", kCode128, 5, 9);
    line.AddResult(tail);
    EXPECT_EQ(tail->Points(), (std::vector<Point>{{60, 40}, {99, 40}, {99, 40}, {60, 40}}));

    // Vertical line.
    ScanLine column(10, 5, 10, 50, scene.context, collector);
    column.GetRunLengths(128);
    auto v = Reading(u"V", kCode128, 1, 1);
    column.AddResult(v);
    EXPECT_EQ(v->Points(), (std::vector<Point>{{10, 40}, {10, 40}, {10, 40}, {10, 40}}));

    // No observer: ignored. No runs: corners kept.
    ScanLine silent(0, 0, 99, 0, scene.context);
    silent.GetRunLengths(128);
    auto s = Reading(u"S", kCode128, 0, 0);
    silent.AddResult(s);
    EXPECT_TRUE(s->Points().empty());
    EXPECT_TRUE(silent.Results().empty());
    ScanLine fresh(0, 0, 99, 0, scene.context, collector);
    auto f = Reading(u"F", kCode128, 0, 0);
    f->GetPoints() = {{1, 2}, {3, 4}};
    fresh.AddResult(f);
    EXPECT_EQ(f->Points(), (std::vector<Point>{{1, 2}, {3, 4}}));

    // Ten readings of one text and type fold into one entry with ten votes.
    auto votes = std::make_shared<ResultsByType>();
    auto sink = std::make_shared<ResultCollector>(votes);
    ScanLine repeat(0, 20, 99, 20, scene.context, sink);
    repeat.GetRunLengths(128);
    for (int i = 0; i < 10; ++i) repeat.AddResult(Reading(u"12345", kCode128, 1, 3));
    repeat.AddResult(Reading(u"12346", kCode128, 1, 3));
    repeat.AddResult(Reading(u"12345", kCode39, 1, 3));
    ASSERT_EQ(votes->Count(), 2u);
    EXPECT_EQ(votes->begin()->first, kCode128);  // insertion order of the types
    const ResultLog& list = *votes->Find(kCode128);
    ASSERT_EQ(list.size(), 2u);
    ASSERT_TRUE(list[0]->Vote);
    EXPECT_EQ(list[0]->Vote->GetWinner(), u"12345");
    EXPECT_EQ(list[0]->Vote->BestCount(), 10);
    EXPECT_FALSE(list[1]->Vote);
    EXPECT_EQ(repeat.Results().size(), 12u);  // the line keeps every reading
}

TEST(ResultCollector, MergesByGroupAndBox) {
    auto box = [](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        return std::vector<Point>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    };
    ResultLog list;
    auto a = Reading(u"X", kCode128);
    a->GroupNumber = 3;
    ResultCollector::MergeInto(list, a);
    auto b = Reading(u"X", kCode128);
    b->GroupNumber = 4;  // another group: a new entry
    ResultCollector::MergeInto(list, b);
    auto c = Reading(u"X", kCode128);
    c->GroupNumber = 0;  // no group: joins the first
    ResultCollector::MergeInto(list, c);
    ASSERT_EQ(list.size(), 2u);
    ASSERT_TRUE(list[0]->Vote);
    list[0]->Vote->GetWinner();
    EXPECT_EQ(list[0]->Vote->BestCount(), 2);
    EXPECT_FALSE(list[1]->Vote);

    // An ungrouped entry takes the group of a later reading.
    ResultLog second;
    auto d = Reading(u"Y", kCode128);
    ResultCollector::MergeInto(second, d);
    auto e = Reading(u"Y", kCode128);
    e->GroupNumber = 7;
    ResultCollector::MergeInto(second, e);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(d->GroupNumber, 7);

    // Ungrouped, unlocated and overlapping: the entry takes the union box.
    ResultLog third;
    auto g = Reading(u"Z", kCode128);
    g->GetPoints() = box(10, 10, 50, 30);
    ResultCollector::MergeInto(third, g);
    auto h = Reading(u"Z", kCode128);
    h->GetPoints() = box(30, 5, 70, 28);
    ResultCollector::MergeInto(third, h);
    EXPECT_EQ(g->Points(), box(10, 5, 70, 30));

    // A located reading replaces the flat corners of an unlocated entry.
    ResultLog fourth;
    auto flat = Reading(u"W", kCode128);
    flat->GetPoints() = {{10, 40}, {60, 40}, {60, 40}, {10, 40}};
    ResultCollector::MergeInto(fourth, flat);
    auto located = Reading(u"W", kCode128);
    located->Located = true;
    located->GroupNumber = 2;
    located->GetPoints() = box(12, 20, 58, 60);
    ResultCollector::MergeInto(fourth, located);
    EXPECT_EQ(flat->Points(), box(12, 20, 58, 60));
    EXPECT_EQ(flat->GroupNumber, 2);
}

TEST(ScanLine, ResultAngles) {
    GrayScene scene(200, 200);
    auto results = std::make_shared<ResultsByType>();
    auto collector = std::make_shared<ResultCollector>(results);

    LocatedScanLine line(20, 50, 120, 50, scene.context, collector);
    line.TopLeft = {20, 40};
    line.TopRight = {120, 40};
    line.BottomLeft = {20, 60};
    line.BottomRight = {120, 60};
    auto wide = Reading(u"A", kCode128);
    line.AddResult(wide);
    EXPECT_EQ(wide->Points(), (std::vector<Point>{{20, 40}, {120, 40}, {120, 60}, {20, 60}}));
    EXPECT_EQ(wide->Angle, 0.0f);
    line.Reversed = true;
    auto back = Reading(u"B", kCode128);
    line.AddResult(back);
    EXPECT_EQ(back->Angle, 180.0f);
    // The angle is the direction of the line's values, whatever the box:
    // quarter turns both ways, slanted lines, and a line of one point.
    const struct { Point from, to; bool reversed; float angle; } directions[] = {
        {{30, 40}, {30, 160}, false, 90},   {{30, 40}, {30, 160}, true, 270},
        {{30, 160}, {30, 40}, false, 270},  {{30, 160}, {30, 40}, true, 90},
        {{120, 50}, {20, 50}, false, 180},  {{120, 50}, {20, 50}, true, 0},
        {{0, 0}, {100, 100}, false, 45},    {{0, 0}, {100, 100}, true, 225},
        {{100, 0}, {0, 100}, false, 135},   {{0, 100}, {100, 0}, false, 315},
        {{7, 7}, {7, 7}, true, 0},
    };
    for (const auto& d : directions) {
        LocatedScanLine turned(d.from.X, d.from.Y, d.to.X, d.to.Y, scene.context, collector);
        turned.TopLeft = {20, 40};  // an upright box that says nothing of the direction
        turned.TopRight = {40, 40};
        turned.BottomRight = {40, 160};
        turned.BottomLeft = {20, 160};
        turned.Reversed = d.reversed;
        auto r = Reading(u"C", kCode128);
        turned.AddResult(r);
        EXPECT_FLOAT_EQ(r->Angle, d.angle) << d.from.X << "," << d.from.Y << " " << d.reversed;
    }
    LocatedScanLine slanted(0, 0, 100, 58, scene.context, collector);
    auto thirty = Reading(u"D", kCode128);
    slanted.AddResult(thirty);
    EXPECT_NEAR(thirty->Angle, 30.1, 0.1);

    // A subclass of a located line is not reversed by its flag.
    struct Derived : LocatedScanLine {
        using LocatedScanLine::LocatedScanLine;
    } derived(20, 50, 120, 50, scene.context, collector);
    derived.Reversed = true;
    derived.TopLeft = {20, 40};
    derived.TopRight = {120, 40};
    derived.BottomLeft = {20, 60};
    derived.BottomRight = {120, 60};
    auto plain = Reading(u"E", kCode128);
    derived.AddResult(plain);
    EXPECT_EQ(plain->Angle, 0.0f);

    // Two corners give 0; a Patch code keeps its angle.
    auto two = Reading(u"F", kCode128);
    two->GetPoints() = {{0, 0}, {10, 10}};
    two->Angle = 33;
    line.SetResultAngle(*two);
    EXPECT_EQ(two->Angle, 0.0f);
    auto patch = Reading(u"G", static_cast<uint64_t>(ToBits(BarCodeReadType::PatchCode)));
    patch->Angle = 33;
    line.AddResult(patch);
    EXPECT_EQ(patch->Angle, 33.0f);

    // A box turned by 30 degrees: its left edge runs 30 degrees from upright.
    const double c30 = std::cos(std::numbers::pi / 6), s30 = std::sin(std::numbers::pi / 6);
    auto turn = [&](double x, double y) {
        return Point{static_cast<int32_t>(std::lround(100 + x * c30 - y * s30)),
                     static_cast<int32_t>(std::lround(100 + x * s30 + y * c30))};
    };
    const std::vector<Point> tilted = {turn(-40, -15), turn(40, -15), turn(40, 15), turn(-40, 15)};
    const float angle = ScanLine::ComputeAngle(tilted, false);
    EXPECT_NEAR(angle, 30.0, 1.0);
    EXPECT_NEAR(ScanLine::ComputeAngle(tilted, true), 210.0, 1.0);
    // Thin in one direction: 0.
    EXPECT_EQ(ScanLine::ComputeAngle({{0, 0}, {50, 3}, {50, 5}, {0, 2}}, false), 0.0f);
    EXPECT_EQ(ScanLine::ComputeAngle({{0, 0}, {1, 1}}, false), 0.0f);
}

TEST(ScanLine, OrderCorners) {
    // A tilted box given in a shuffled order comes back around it.
    const Point top{50, 10}, right{90, 40}, bottom{60, 80}, left{20, 50};
    const std::vector<Point> shuffled = {right, top, left, bottom};
    // d = top, e = bottom, f = left (x <= 55 and <= 60), g = right.
    EXPECT_EQ(ScanLine::OrderCorners(shuffled, false), (std::vector<Point>{left, top, right, bottom}));
    EXPECT_EQ(ScanLine::OrderCorners(shuffled, true), (std::vector<Point>{right, bottom, left, top}));
    // Nearer to the left corner the order starts at the top.
    const Point top2{30, 10}, right2{90, 30}, bottom2{70, 60}, left2{25, 20};
    EXPECT_EQ(ScanLine::OrderCorners({top2, right2, bottom2, left2}, false),
              (std::vector<Point>{top2, right2, bottom2, left2}));
    // No corner fits: unchanged.
    const std::vector<Point> odd = {{0, 0}, {50, 10}, {50, 20}, {100, 100}};
    EXPECT_EQ(ScanLine::OrderCorners(odd, false), odd);
    const std::vector<Point> flat = {{0, 5}, {10, 5}, {20, 5}, {30, 5}};
    EXPECT_EQ(ScanLine::OrderCorners(flat, false), flat);
}

TEST(IndexedScanLine, RunsDiffer) {
    // Rows of 10 dark pixels followed by 10, 11, 13 and 10 light ones.
    GrayImage image(30, 6, 255);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 10; ++x) image.Pixels[static_cast<size_t>(x + y * 30)] = 0;
    GrayScene scene(std::move(image));
    for (int32_t x = 4; x < 14; ++x) scene.Set(x, 4, 0);  // row 4: dark 14, light 6
    for (int32_t x = 10; x < 20; ++x) scene.Set(x, 5, 0);  // row 5: dark 20
    ScanLine base(0, 0, 19, 0, scene.context);
    IndexedScanLine centre(base, -1, -1, -1);
    EXPECT_EQ(centre.GetStart(), (Point{0, 0}));
    EXPECT_EQ(centre.GetEnd(), (Point{19, 0}));
    EXPECT_EQ(centre.Index, -1);
    EXPECT_FALSE(centre.Observer());

    auto other = [&](int32_t y, int32_t end) { return IndexedScanLine(ScanLine(0, y, end, y, scene.context), -1, -1, -1); };
    IndexedScanLine same = other(3, 19), eleven = other(1, 20), thirteen = other(2, 22), shifted = other(4, 19);
    EXPECT_FALSE(centre.RunsDiffer(same));
    EXPECT_EQ(centre.Index, 0);
    EXPECT_EQ(centre.Counter1, 2);
    EXPECT_FALSE(centre.RunsDiffer(eleven));   // 0.05
    EXPECT_TRUE(centre.RunsDiffer(thirteen));  // 0.15
    EXPECT_TRUE(centre.RunsDiffer(shifted));   // 14 and 6 against 10 and 10: 0.4
    // One run of 20 against 10 and 10: the first run finds no partner (the
    // 20 passes its end by as much as it starts before it), the second 20.
    IndexedScanLine solid = other(5, 19);
    IndexedScanLine centre2(base, -1, -1, -1);
    EXPECT_TRUE(centre2.RunsDiffer(solid));
}

}  // namespace
}  // namespace zelkar::recognition
