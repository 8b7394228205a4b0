// The bar tracker: outline graphs, the bar test, grouping and regions of
// binarised pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <vector>

#include "recognition/linear/bar_geometry.hpp"
#include "recognition/linear/location/bar_verifier.hpp"
#include "recognition/linear/location/edge_segment_tracker.hpp"
#include "recognition/linear/location/outline_graph.hpp"

namespace zelkar::recognition {
namespace {

GrayImage Light(int32_t w, int32_t h) { return GrayImage(w, h, 255); }

void Fill(GrayImage& image, int32_t x0, int32_t y0, int32_t w, int32_t h) {
    for (int32_t y = y0; y < y0 + h; ++y)
        for (int32_t x = x0; x < x0 + w; ++x) image.Pixels[static_cast<size_t>(x + y * image.Width)] = 0;
}

// Bars of the given widths (pixels, alternating dark and light, dark first).
void Bars(GrayImage& image, int32_t x, int32_t y, int32_t height, const std::vector<int32_t>& widths) {
    for (size_t i = 0; i < widths.size(); ++i) {
        if (i % 2 == 0) Fill(image, x, y, widths[i], height);
        x += widths[i];
    }
}

std::vector<Point> Positions(const VertexGraph& graph) {
    std::vector<Point> out;
    for (size_t i = 0; i < graph.Count(); ++i) out.push_back(graph.At(i)->Position);
    return out;
}

TEST(OutlineGraph, StraightLineTracesIntoOneEdge) {
    GrayImage line = Light(20, 1);
    Fill(line, 0, 0, 20, 1);
    OutlineTracer tracer(line);
    tracer.Trace();
    EXPECT_EQ(Positions(tracer.Graph()), (std::vector<Point>{{0, 0}, {9, 0}, {18, 0}, {19, 0}}));
    auto graph = tracer.CopyGraph();
    for (size_t i = 0; i < graph->Count(); ++i) EXPECT_EQ(graph->At(i)->Id, tracer.Graph().At(i)->Id);
    OutlineCleanup::MergeStraightVertices(*graph);
    ASSERT_EQ(graph->Count(), 2u);
    EXPECT_EQ(graph->At(0)->Position, (Point{0, 0}));
    EXPECT_EQ(graph->At(1)->Position, (Point{19, 0}));
    EXPECT_EQ(graph->At(0)->Neighbours.size(), 1u);
}

// Digital lines in several directions (steep, shallow, both leanings, at
// and off the diagonals) trace into pieces that run the whole way the
// deviation test allows (ends up to 8 apart), every vertex on the line.
TEST(OutlineGraph, SlantedLinesTraceIntoLongPieces) {
    const std::array<Point, 9> directions{{{1, 0}, {0, 1}, {1, 1}, {2, 1}, {1, 2}, {-1, 3}, {3, -1}, {5, -2}, {-4, 7}}};
    for (const Point d : directions) {
        GrayImage picture = Light(60, 60);
        const Point from{30 - 12 * d.X / std::max(std::abs(d.X), std::abs(d.Y)),
                         30 - 12 * d.Y / std::max(std::abs(d.X), std::abs(d.Y))};
        const int32_t steps = 24;
        const double length = std::hypot(d.X, d.Y);
        std::vector<Point> pixels;
        for (int32_t k = 0; k <= steps; ++k) {
            const double t = static_cast<double>(k) / std::max(std::abs(d.X), std::abs(d.Y));
            pixels.push_back({from.X + static_cast<int32_t>(std::lround(t * d.X)), from.Y + static_cast<int32_t>(std::lround(t * d.Y))});
        }
        for (const Point& p : pixels) picture.Pixels[static_cast<size_t>(p.X + p.Y * picture.Width)] = 0;
        OutlineTracer tracer(picture);
        tracer.Trace();
        const VertexGraph& graph = tracer.Graph();
        // 25 pixels: pieces of about 8, so a few vertices, not one a pixel or two.
        EXPECT_LE(graph.Count(), 6u) << d.X << "," << d.Y;
        for (size_t i = 0; i < graph.Count(); ++i) {
            const Point v = graph.At(i)->Position;
            const double off = std::fabs((v.X - from.X) * d.Y - (v.Y - from.Y) * d.X) / length;
            EXPECT_LE(off, 1.0) << d.X << "," << d.Y << " vertex " << v.X << "," << v.Y;
            EXPECT_LE(graph.At(i)->Neighbours.size(), 2u) << d.X << "," << d.Y;
        }
    }
}

TEST(OutlineGraph, IsolatedPixelKeepsOneEdgeAndRemovalUnlinks) {
    GrayImage dot = Light(3, 3);
    Fill(dot, 1, 1, 1, 1);
    OutlineTracer tracer(dot);
    tracer.Trace();
    ASSERT_EQ(tracer.Graph().Count(), 2u);
    EXPECT_EQ(tracer.Graph().At(0)->Neighbours.size(), 1u);

    VertexGraph g;
    OutlineVertex* a = g.CreateVertex({0, 0});
    OutlineVertex* b = g.CreateVertex({5, 0});
    OutlineVertex* c = g.CreateVertex({10, 0});
    OutlineVertex::Link(a, b);
    OutlineVertex::Link(b, c);
    OutlineVertex::Link(b, b);
    EXPECT_EQ(b->Neighbours.size(), 2u);
    g.RemoveVertex(b);
    EXPECT_TRUE(a->Neighbours.empty());
    EXPECT_TRUE(c->Neighbours.empty());
    EXPECT_EQ(g.IndexOfVertex(2), -1);
    EXPECT_EQ(g.IndexOfVertex(3), 1);
}

TEST(OutlineGraph, PixelsStartVerticesInRowOrderAndTheLastPixelIsLeftUntraced) {
    // Pixels are taken in row order, each traced before the next; a vertex
    // on the very last pixel is created and not traced.
    GrayImage corners = Light(4, 3);
    Fill(corners, 3, 0, 1, 1);
    Fill(corners, 0, 1, 1, 1);
    Fill(corners, 3, 2, 1, 1);
    OutlineTracer tracer(corners);
    tracer.Trace();
    EXPECT_EQ(Positions(tracer.Graph()), (std::vector<Point>{{3, 0}, {3, 0}, {0, 1}, {0, 1}, {3, 2}}));
    EXPECT_EQ(tracer.Graph().At(0)->Neighbours.size(), 1u);
    EXPECT_TRUE(tracer.Graph().At(4)->Neighbours.empty());
}

TEST(OutlineGraph, ManyNeighboursKeepTheirOrderThroughLinksAndRemovals) {
    // A hub of seven spokes: its list grows past the entries held in place
    // and shrinks back, in link order; a copy links the same neighbours.
    VertexGraph g;
    OutlineVertex* hub = g.CreateVertex({0, 0});
    std::vector<OutlineVertex*> spokes;
    for (int32_t i = 1; i <= 7; ++i) {
        spokes.push_back(g.CreateVertex({i, i}));
        OutlineVertex::Link(hub, spokes.back());
        OutlineVertex::Link(hub, spokes.back());
    }
    const auto ids = [](const OutlineVertex* v) {
        std::vector<int32_t> out;
        for (const OutlineVertex* n : v->Neighbours) out.push_back(n->Id);
        return out;
    };
    EXPECT_EQ(ids(hub), (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8}));
    g.RemoveVertex(spokes[1]);
    g.RemoveVertex(spokes[5]);
    EXPECT_EQ(ids(hub), (std::vector<int32_t>{2, 4, 5, 6, 8}));
    g.RemoveVertex(spokes[0]);
    EXPECT_EQ(ids(hub), (std::vector<int32_t>{4, 5, 6, 8}));
    OutlineVertex::Link(hub, g.CreateVertex({9, 9}));
    EXPECT_EQ(ids(hub), (std::vector<int32_t>{4, 5, 6, 8, 9}));
    const auto copy = VertexGraph::CopyOf(g);
    ASSERT_EQ(copy->Count(), g.Count());
    EXPECT_EQ(ids(copy->At(0)), ids(hub));
    VertexGraph::DissolveInPlace(hub, spokes[2]);
    EXPECT_TRUE(hub->Neighbours.empty());
    EXPECT_EQ(ids(spokes[2]), (std::vector<int32_t>{5, 6, 8, 9}));
}

TEST(BarVerifier, SolidBarPassesAndEdgelessGraphFails) {
    GrayImage picture = Light(20, 60);
    Fill(picture, 5, 5, 4, 40);
    EdgeSegmentTracker tracker(picture);
    ASSERT_EQ(tracker.Bars().size(), 1u);
    const auto& bar = *tracker.Bars()[0];
    EXPECT_EQ(bar.StripeCount, 1);
    // The traced outline leans a little at the bar's ends: the box is not
    // quite upright, so a few crop pixels fall beside the bar.
    EXPECT_GT(bar.Fill, 0.8);
    EXPECT_NEAR(bar.Angle, 1.5707963, 0.06);
    EXPECT_NEAR(bar.Length, 39, 1.0);
    EXPECT_NEAR(bar.Width, 3, 1.0);

    BarCandidate lone;
    lone.Graph = std::make_shared<VertexGraph>();
    lone.Graph->CreateVertex({1, 1});
    EXPECT_FALSE(BarVerifier::Verify(lone, picture));
}

TEST(BarTracker, ComponentSizeTest) {
    struct Case {
        int32_t w, h;
        bool reachesVerifier;
    } cases[] = {{1, 7, true}, {2, 3, false}, {3, 3, true}};
    for (const auto& c : cases) {
        GrayImage picture = Light(20, 20);
        Fill(picture, 5, 5, c.w, c.h);
        BarCandidate bar;
        for (int32_t y = 5; y < 5 + c.h; ++y)
            for (int32_t x = 5; x < 5 + c.w; ++x) bar.Items.push_back({x, y});
        bar.PixelCount = c.w * c.h;
        EdgeSegmentTracker::AnalyseComponent(bar, picture);
        EXPECT_EQ(bar.Graph != nullptr, c.reachesVerifier) << c.w << "x" << c.h;
    }
}

// Labelling drops specks before a candidate is made: it keeps exactly the
// components the bar test keeps when handed their pixels.
// Shapes at the size bounds, solid and of runs of several extents, at the
// picture's edges and inside.
TEST(BarTracker, LabellingKeepsWhatTheBarTestKeeps) {
    struct Shape {
        const char* name;
        std::vector<std::array<int32_t, 4>> blocks;  // x, y, w, h from the shape's corner
    };
    const std::vector<Shape> shapes = {
        {"1x4", {{0, 0, 1, 4}}},
        {"4x1", {{0, 0, 4, 1}}},
        {"3x3", {{0, 0, 3, 3}}},
        {"2x3", {{0, 0, 2, 3}}},
        {"3x2", {{0, 0, 3, 2}}},
        {"1x3", {{0, 0, 1, 3}}},
        {"stair", {{0, 0, 1, 1}, {1, 1, 1, 1}, {2, 2, 1, 1}}},
        {"wide below", {{1, 0, 1, 2}, {0, 2, 3, 1}}},
        {"hook", {{2, 0, 1, 3}, {0, 3, 3, 1}, {0, 1, 1, 2}}},
        {"bar 2x12", {{0, 0, 2, 12}}},
        {"bar 3x30", {{0, 0, 3, 30}}},
        {"leaning", {{0, 0, 2, 6}, {1, 6, 2, 6}, {2, 12, 2, 6}}},
    };
    int32_t kept = 0;
    for (const Shape& shape : shapes)
        for (const Point at : {Point{0, 0}, Point{9, 7}}) {
            GrayImage picture = Light(40, 50);
            BarCandidate bar;
            for (const auto& b : shape.blocks) {
                Fill(picture, at.X + b[0], at.Y + b[1], b[2], b[3]);
                for (int32_t y = 0; y < b[3]; ++y)
                    for (int32_t x = 0; x < b[2]; ++x) bar.Items.push_back({at.X + b[0] + x, at.Y + b[1] + y});
            }
            bar.PixelCount = static_cast<int32_t>(bar.Items.size());
            const bool passes = EdgeSegmentTracker::AnalyseComponent(bar, picture);
            EXPECT_EQ(EdgeSegmentTracker(picture).Bars().size(), passes ? 1u : 0u) << shape.name << " at " << at.X;
            kept += passes;
        }
    EXPECT_GT(kept, 0);
    for (const auto& [w, h, fails] : {std::tuple{3, 2, true}, {2, 3, true}, {3, 3, false}, {4, 1, false}, {1, 4, false},
                                      {1, 1, true}, {1449, 1448, true}, {1448, 1448, false}})
        EXPECT_EQ(EdgeSegmentTracker::FailsSize(w, h), fails) << w << "x" << h;
}

// Components are labelled whole, diagonal contacts included, whatever way
// their runs wind: a bar whose lower half is set off by a diagonal step, and
// a bar hanging from a hook that turns back up (runs met again from below).
TEST(BarTracker, ComponentsAreLabelledWholeAcrossDiagonalsAndTurns) {
    GrayImage picture = Light(120, 140);
    Fill(picture, 10, 10, 4, 50);
    Fill(picture, 14, 60, 4, 50);  // touches the bar above at one corner only
    Fill(picture, 60, 30, 4, 90);
    Fill(picture, 60, 26, 20, 4);
    Fill(picture, 76, 30, 4, 10);  // the hook's tip, below its top
    EdgeSegmentTracker tracker(picture);
    std::vector<int32_t> counts;
    for (const auto& bar : tracker.Bars()) counts.push_back(bar->PixelCount);
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (std::vector<int32_t>{400, 480}));
}

// Runs wider than the sixteen marks searched a step are followed into the
// rows beside them wherever they touch: a stub below a wide bar starting at
// each place of the step, a diagonal tail off its last corner, and bars
// whose upper and lower parts touch at one corner across the step.
TEST(BarTracker, WideRunsAreFollowedWhereverTheyTouch) {
    for (const int32_t offset : {0, 1, 14, 15, 16, 17, 31, 32, 33, 35}) {
        GrayImage picture = Light(140, 160);
        Fill(picture, 10, 10, 36, 100);                  // 3600
        Fill(picture, 10 + offset, 110, 1, 12);          // 12
        for (int32_t k = 0; k < 5; ++k) picture.Pixels[static_cast<size_t>(46 + k + (110 + k) * 140)] = 0;  // 5
        Fill(picture, 70, 10, 40, 60);                   // 2400
        Fill(picture, 70 + 40 + offset % 3, 70, 4, 60);  // 240, touching at one corner when offset % 3 == 0
        EdgeSegmentTracker tracker(picture);
        std::vector<int32_t> counts;
        for (const auto& bar : tracker.Bars()) counts.push_back(bar->PixelCount);
        std::sort(counts.begin(), counts.end());
        if (offset % 3 == 0) {
            EXPECT_EQ(counts, (std::vector<int32_t>{2640, 3617})) << offset;
        } else {
            EXPECT_TRUE(std::find(counts.begin(), counts.end(), 3617) != counts.end()) << offset;
            EXPECT_TRUE(std::find(counts.begin(), counts.end(), 2640) == counts.end()) << offset;
        }
    }
}

// A component of kAreaLimit / 4 pixels or more is no bar (only marked); one
// pixel fewer is tested, and a solid block passes.
TEST(BarTracker, ComponentsFromAQuarterOfTheAreaLimitAreDropped) {
    constexpr int32_t limit = EdgeSegmentTracker::kAreaLimit / 4;  // 524287 pixels
    for (const int32_t pixels : {limit - 1, limit}) {
        // A block 200 pixels wide, its last row partial.
        const int32_t rows = (pixels + 199) / 200;
        GrayImage picture = Light(204, rows + 4);
        Fill(picture, 2, 2, 200, rows - 1);
        Fill(picture, 2, rows + 1, pixels - 200 * (rows - 1), 1);
        EdgeSegmentTracker tracker(picture);
        if (pixels < limit) {
            ASSERT_EQ(tracker.Bars().size(), 1u);
            EXPECT_EQ(tracker.Bars()[0]->PixelCount, pixels);
        } else {
            EXPECT_TRUE(tracker.Bars().empty());
        }
    }
    // A web of diagonal contacts across the picture (a checkerboard) is one
    // component past the limit.
    GrayImage web = Light(1100, 1000);
    for (int32_t y = 0; y < web.Height; ++y)
        for (int32_t x = y % 2; x < web.Width; x += 2) web.Pixels[static_cast<size_t>(x + y * web.Width)] = 0;
    EXPECT_TRUE(EdgeSegmentTracker(web).Bars().empty());
}

TEST(BarTracker, NoDarkPixelsNoRegions) {
    EdgeSegmentTracker tracker(Light(50, 50));
    EXPECT_TRUE(tracker.Bars().empty());
    EXPECT_TRUE(tracker.Regions().empty());
}

TEST(BarTracker, TwoSymbolsGiveTwoRegionsLargerFirst) {
    GrayImage picture = Light(400, 200);
    std::vector<int32_t> small, large;
    for (int i = 0; i < 11; ++i) small.push_back(i % 4 == 0 ? 6 : 3);
    for (int i = 0; i < 31; ++i) large.push_back(i % 3 == 0 ? 6 : 3);
    Bars(picture, 20, 30, 60, small);
    Bars(picture, 200, 100, 60, large);
    EdgeSegmentTracker tracker(picture);
    ASSERT_EQ(tracker.Regions().size(), 2u);
    const auto& first = tracker.Regions()[0];
    const auto& second = tracker.Regions()[1];
    EXPECT_GT(first.StripeTotal, second.StripeTotal);
    EXPECT_GE(first.Crop.Corners[0].X, 195);  // the larger symbol on the right
    // The crop holds the bars upright: every column is all dark or all light.
    EXPECT_EQ(first.Crop.Height, static_cast<int32_t>(std::lround(first.Length)));
    for (const auto& m : first.Items) EXPECT_TRUE(m->Items.empty());
    // Once built, no bar holds outline points or its graph (their storage
    // included): the regions are read with the tracker alive.
    for (const auto& bar : tracker.Bars()) {
        EXPECT_EQ(bar->Items.capacity(), 0u);
        EXPECT_EQ(bar->Graph, nullptr);
    }
}

// Bars leaning by `lean` pixels per row, their ends level (a sheared label).
void LeaningBars(GrayImage& image, int32_t x, int32_t y, int32_t height, const std::vector<int32_t>& widths,
                 double lean) {
    for (int32_t row = 0; row < height; ++row) {
        int32_t left = x + static_cast<int32_t>(std::lround(row * lean));
        for (size_t i = 0; i < widths.size(); ++i) {
            if (i % 2 == 0) Fill(image, left, y + row, widths[i], 1);
            left += widths[i];
        }
    }
}

// The region's angle follows the level ends; bars that lean against it get
// a second crop along them, in which the bars stand upright. Upright bars get
// none, nor bars that lean too little to matter.
TEST(BarTracker, LeaningBarsGetACropAlongThem) {
    std::vector<int32_t> widths;
    for (int i = 0; i < 31; ++i) widths.push_back(i % 3 == 0 ? 6 : 3);
    const struct { double lean; bool cut; } cases[] = {{0.0, false}, {0.02, false}, {0.14, true}, {-0.17, true}};
    for (const auto& c : cases) {
        GrayImage picture = Light(300, 160);
        LeaningBars(picture, 60, 20, 110, widths, c.lean);
        EdgeSegmentTracker tracker(picture);
        ASSERT_EQ(tracker.Regions().size(), 1u) << c.lean;
        const BarRegion& region = tracker.Regions()[0];
        EXPECT_NEAR(std::fabs(region.Angle), 1.5708, 0.04) << c.lean;  // the ends' angle
        EXPECT_EQ(region.BarCrop.Width > 1, c.cut) << c.lean;
        if (!c.cut) continue;
        // The first bar's edge moves less from the top row to the bottom row
        // in the crop along the bars than in the upright crop (not 0: the
        // outlines of these stepped bars measure their lean short).
        auto drift = [](const GrayImage& crop) {
            auto edge = [&](int32_t y) {
                int32_t x = 0;
                while (x < crop.Width && crop.Pixels[static_cast<size_t>(x + y * crop.Width)] >= 128) ++x;
                return x;
            };
            return std::abs(edge(crop.Height - 3) - edge(2));
        };
        EXPECT_LT(drift(region.BarCrop), drift(region.Crop)) << c.lean;
    }
}

// The work bounds: labelling ends after the bar limit (rows from the top)
// or at once when the scan has expired; only the regions of the largest
// stripe totals are finished.
TEST(BarTracker, LimitsBoundTheWork) {
    GrayImage picture = Light(400, 200);
    std::vector<int32_t> small, large;
    for (int i = 0; i < 11; ++i) small.push_back(i % 4 == 0 ? 6 : 3);
    for (int i = 0; i < 31; ++i) large.push_back(i % 3 == 0 ? 6 : 3);
    Bars(picture, 20, 30, 60, small);   // 6 bars, above
    Bars(picture, 200, 100, 60, large);  // 16 bars, below
    const std::atomic<bool> expired{true}, running{false};
    const struct { TrackerLimits limits; size_t bars, regions; int32_t firstX; } cases[] = {
        {{}, 22, 2, 195},
        {{6, 10, &running}, 6, 1, 15},
        {{100, 1, &running}, 22, 1, 195},
        {{100, 10, &expired}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EdgeSegmentTracker tracker(picture, picture, c.limits);
        EXPECT_EQ(tracker.Bars().size(), c.bars) << c.limits.MaxBars << " " << c.limits.MaxRegions;
        ASSERT_EQ(tracker.Regions().size(), c.regions) << c.limits.MaxBars << " " << c.limits.MaxRegions;
        for (const auto& bar : tracker.Bars()) EXPECT_TRUE(bar->Items.empty());
        if (c.regions > 0) {
            EXPECT_GE(tracker.Regions()[0].Crop.Corners[0].X, c.firstX);
            EXPECT_LT(tracker.Regions()[0].Crop.Corners[0].X, c.firstX + 10);
        }
    }
}

TEST(BarTracker, CropSourceGivesGrayCrops) {
    GrayImage binary = Light(200, 100), gray = Light(200, 100);
    std::vector<int32_t> widths;
    for (int i = 0; i < 21; ++i) widths.push_back(i % 3 == 0 ? 6 : 3);
    Bars(binary, 40, 20, 60, widths);
    for (size_t i = 0; i < gray.Pixels.size(); ++i) gray.Pixels[i] = binary.Pixels[i] == 0 ? 40 : 200;
    EdgeSegmentTracker tracker(binary, gray);
    ASSERT_FALSE(tracker.Regions().empty());
    for (uint8_t v : tracker.Regions()[0].Crop.Pixels) EXPECT_TRUE(v == 40 || v == 200 || v == 255);
}

}  // namespace
}  // namespace zelkar::recognition
