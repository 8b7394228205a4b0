/*
 * Plays hand-built EMF records through a harness to check how a path is collected between a begin
 * record (59) and an end record (60), and what later records do with it. Drawing records inside
 * the bracket add figures in device coordinates instead of drawing, apart from the ellipse. The
 * finished path is then filled, stroked, made the clip or flattened. Some tests call the path
 * bracket directly to reach snapshots and empty input.
 */
#include <gtest/gtest.h>

#include "emf_player_harness.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics::metafile {
namespace {

using namespace testing;

// EMF records of the path tests.
Fields Point(int32_t x, int32_t y) { return Fields().I32(x).I32(y); }
// Lays out zero bounds, the point count, then the points. Polygon and Bezier records share this
// layout, so they use it too.
Fields Polyline(const std::vector<std::pair<int32_t, int32_t>>& points) {
    Fields f;
    f.RectL(0, 0, 0, 0).U32(static_cast<uint32_t>(points.size()));
    for (const auto& [x, y] : points) f.I32(x).I32(y);
    return f;
}

struct FigureShape {
    size_t segments;
    bool closed;
};

// A null path gives an empty list, so having no path and having no figures compare equal.
std::vector<FigureShape> Shapes(const PathGeometry* path) {
    std::vector<FigureShape> out;
    if (path == nullptr) return out;
    for (const auto& f : path->Figures()) out.push_back({f->SegmentCount(), f->closed});
    return out;
}

// Comparing the vectors needs this, and it is found through the namespace of FigureShape, so it
// must stay beside the struct.
bool operator==(const FigureShape& a, const FigureShape& b) { return a.segments == b.segments && a.closed == b.closed; }

TEST(PathBracket, FiguresGrowWhileRunsJoin) {
    struct Case {
        const char* what;
        std::function<void(EmfHarness&)> records;
        std::vector<FigureShape> figures;
    };
    const Case cases[] = {
        {"move, two lines", [](EmfHarness& h) {
             // Each line starts where the previous one ended, so both join one figure as separate
             // segments.
             h.Play(27, Point(0, 0)).Play(54, Point(10, 0)).Play(54, Point(10, 10));
         }, {{2, false}}},
        {"a polyline starting elsewhere", [](EmfHarness& h) {
             // The polyline starts at (20, 20), not at the line's end (10, 0), so it cannot join
             // that figure.
             h.Play(54, Point(10, 0)).Play(4, Polyline({{20, 20}, {30, 20}}));
         }, {{1, false}, {1, false}}},
        {"a polygon", [](EmfHarness& h) { h.Play(3, Polyline({{0, 0}, {10, 0}, {5, 5}})); }, {{1, true}}},
        {"close right after begin", [](EmfHarness& h) { h.Play(61); }, {}},
        {"a rectangle", [](EmfHarness& h) { h.Play(43, Fields().RectL(10, 10, 30, 30)); }, {{1, true}}},
        {"an ellipse is drawn, not collected", [](EmfHarness& h) { h.Play(42, Fields().RectL(0, 0, 9, 9)); }, {}},
        {"poly-polygon of two", [](EmfHarness& h) {
             // The fields after the bounds are two polygons, six points in total, three points in
             // each, then the coordinates.
             h.Play(8, Fields().RectL(0, 0, 0, 0).I32(2).I32(6).I32(3).I32(3).I32s({0, 0, 5, 0, 5, 5, 9, 9, 8, 9, 8, 8}));
         }, {{1, true}, {1, true}}},
    };
    for (const Case& c : cases) {
        EmfHarness h;
        h.Play(59);
        c.records(h);
        h.Play(60);
        EXPECT_EQ(Shapes(h.State().Path().FinishedPath().get()), c.figures) << c.what;
        EXPECT_FALSE(h.State().Path().IsOpen()) << c.what;
    }
}

TEST(PathBracket, TransformChangesApplyToLaterPoints) {
    EmfHarness h;
    h.Play(59).Play(54, Point(10, 0));
    // After a translation the current position (10, 0) maps elsewhere: a new figure.
    h.Play(35, Fields().F32(1).F32(0).F32(0).F32(1).F32(100).F32(0));
    // The current position is still (10, 0) in world units but now maps to (110, 0), away from the
    // figure's last point. The new figure therefore runs from 110 to 120.
    h.Play(54, Point(20, 0));
    h.Play(60);
    const auto& path = *h.State().Path().FinishedPath();
    ASSERT_EQ(path.FigureCount(), 2u);
    const auto& second = dynamic_cast<PolylineSegment&>(path.FigureAt(1).SegmentAt(0));
    EXPECT_EQ(second.points, (std::vector<PointF>{{110, 0}, {120, 0}}));
}

TEST(PathBracket, EndPathTwiceLeavesNoPath) {
    EmfHarness h;
    h.Play(59).Play(54, Point(10, 0)).Play(60);
    EXPECT_NE(h.State().Path().FinishedPath(), nullptr);
    // With no bracket open, an end record discards the finished path.
    h.Play(60);
    EXPECT_EQ(h.State().Path().FinishedPath(), nullptr);
}

TEST(PathBracket, SaveAndRestoreInsideAnOpenBracket) {
    EmfHarness h;
    h.Play(59).Play(54, Point(10, 0)).Play(61);
    // The save (33) happens after the figure was closed. The restore with -1 goes back to the
    // latest save, so both lines added between them must vanish while the bracket stays open.
    h.Play(33);
    h.Play(54, Point(50, 50)).Play(54, Point(60, 60));
    h.Play(34, Fields().I32(-1));
    EXPECT_TRUE(h.State().Path().IsOpen());
    EXPECT_EQ(Shapes(h.State().Path().InProgress()), (std::vector<FigureShape>{{1, true}}));
    EXPECT_EQ(h.State().Path().CurrentFigure().SegmentCount(), 0u);
}

TEST(PathBracket, ASnapshotRestoresAlikeTwice) {
    EmfHarness h;
    PathBracket& path = h.State().Path();
    path.BeginPath();
    const PointF line[] = {{0, 0}, {5, 5}};
    path.AddPolyline(line);
    // Restore must copy the current figure. The next polyline starts at (5, 5), where this one
    // ends, so it joins the figure, and a shared one would show two segments.
    const PathBracketSnapshot snapshot = path.Snapshot();
    path.Restore(snapshot);
    const PointF more[] = {{5, 5}, {9, 9}};
    path.AddPolyline(more);  // changes the restored figure, not the snapshot's
    path.Restore(snapshot);
    EXPECT_EQ(path.CurrentFigure().SegmentCount(), 1u);
    EXPECT_EQ(snapshot.currentFigure->SegmentCount(), 1u);
}

TEST(PathBracket, EmptyAdditionsFail) {
    EmfHarness h;
    PathBracket& path = h.State().Path();
    path.BeginPath();
    // An empty run is an error, not a no-op.
    EXPECT_THROW(path.AddPolyline({}), IndexOutOfRangeException);
    // An empty polygon of a poly-polyline inside the bracket fails the record.
    EXPECT_THROW(h.Play(7, Fields().RectL(0, 0, 0, 0).I32(1).I32(0).I32(0)), IndexOutOfRangeException);
}

TEST(PathBracket, PathRecordsDrawAndClip) {
    const auto rectanglePath = [](EmfHarness& h) { h.Play(59).Play(43, Fields().RectL(10, 10, 30, 30)).Play(60); };
    {
        // Filling without a brush keeps the path for the stroke.
        EmfHarness h;
        rectanglePath(h);
        h.Play(37, Fields().U32(GdiObjectTable::kStockBit + 5));  // NULL_BRUSH
        h.Play(62);
        EXPECT_TRUE(LeavesOf<PathItem>(h.Root()).empty());
        h.Play(64);
        const auto items = LeavesOf<PathItem>(h.Root());
        ASSERT_EQ(items.size(), 1u);
        EXPECT_NE(items[0]->pen, nullptr);
        EXPECT_EQ(items[0]->brush, nullptr);
        // Stroking uses the path up, unlike the fill without a brush.
        EXPECT_EQ(h.State().Path().FinishedPath(), nullptr);
    }
    {
        // The path goes back to world coordinates under the transform group.
        EmfHarness h;
        h.Play(35, Fields().F32(2).F32(0).F32(0).F32(2).F32(0).F32(0));
        rectanglePath(h);
        h.Play(63);
        const auto items = LeavesOf<PathItem>(h.Root());
        ASSERT_EQ(items.size(), 1u);
        const RectangleF b = BoundsAccumulator::GetBounds(items[0]->geometry.get(), false, 0);
        // The collected path is (20, 20, 40, 40) in device units. It is halved again because the
        // transform group will double it when drawn.
        EXPECT_EQ(b, (RectangleF{10, 10, 20, 20}));
    }
    {
        // SELECTCLIPPATH makes the device-space path the clip.
        EmfHarness h;
        h.Play(35, Fields().F32(2).F32(0).F32(0).F32(2).F32(0).F32(0));
        rectanglePath(h);
        h.Play(67, Fields().I32(RegionMode::kCopy));
        ASSERT_NE(h.State().Clip().CurrentClipRegion(), nullptr);
        const auto clip = h.State().Clip().GetClipGeometry();
        // The clip lives in device space, so here the doubled coordinates stay.
        EXPECT_EQ(BoundsAccumulator::GetBounds(clip.get(), false, 0), (RectangleF{20, 20, 40, 40}));
        EXPECT_EQ(h.State().Path().FinishedPath(), nullptr);
    }
}

TEST(PathBracket, FlattenAndWiden) {
    EmfHarness h;
    h.Play(59);
    h.Play(2, Polyline({{0, 0}, {10, 20}, {20, 20}, {30, 0}}));  // one Bezier
    h.Play(60);
    h.Play(65);  // EMR_FLATTENPATH
    const auto& figure = h.State().Path().FinishedPath()->FigureAt(0);
    ASSERT_EQ(figure.SegmentCount(), 1u);
    // Flattening replaces the curve with one polyline segment.
    EXPECT_NE(dynamic_cast<PolylineSegment*>(&figure.SegmentAt(0)), nullptr);
    EXPECT_FALSE(h.Unsupported());
    // The flag was still clear after flattening, so widening is what sets it.
    h.Play(66);  // EMR_WIDENPATH
    EXPECT_TRUE(h.Unsupported());
}

}  // namespace
}  // namespace zelkar::graphics::metafile
