/*
 * Tests the clip state of metafile playback, which combines polygon regions and turns the result
 * into a path geometry when asked, caching it until the clip changes. The GdiClip tests run
 * sequences of combining, moving, saving and restoring, and watch the announcements through a
 * counting listener. The RegionData tests pack rectangles into bytes, read them back from memory
 * or a stream, and feed the regions into the same geometry conversion. Results are mostly compared
 * by bounds and by areas computed with Clipper, so that the starting corner and direction of a
 * polygon do not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "graphics/metafile/clip_state.hpp"
#include "graphics/metafile/region_data_converter.hpp"
#include "util/binary_io.hpp"
#include "util/errors.hpp"
#include "util/stream.hpp"

namespace zelkar::graphics::metafile {
namespace {

using graphics::PathGeometry;
using graphics::PolylineSegment;

// As x, y, width, height; the full area of 20000 is the base of the expected values below.
constexpr RectangleF kBounds{0, 0, 200, 100};

struct Counter final : ClipStateListener {
    void OnClipChanged() override { ++count; }
    int count = 0;
};

// Area of a clip geometry's closed polylines, drawn even-odd.
double GeometryArea(const PathGeometry& geometry) {
    // Clipper works on integers, so points are scaled by 100 and anything finer than two decimals
    // is cut off. The area therefore carries a factor of 100 * 100, which the final division by
    // 1e4 removes.
    ClipperLib::Paths paths;
    for (const auto& figure : geometry.Figures()) {
        ClipperLib::Path& path = paths.emplace_back();
        for (const auto& segment : figure->Segments()) {
            auto* polyline = dynamic_cast<PolylineSegment*>(segment.get());
            // Only polylines are measured; a curved segment would add nothing to the area.
            if (polyline == nullptr) continue;
            for (const PointF& p : polyline->points) {
                path.emplace_back(static_cast<ClipperLib::cInt>(p.X * 100), static_cast<ClipperLib::cInt>(p.Y * 100));
            }
        }
    }
    ClipperLib::Paths simple;
    ClipperLib::SimplifyPolygons(paths, simple, ClipperLib::pftEvenOdd);
    double area = 0;
    // Areas are signed and holes wind the other way, so the sum subtracts them: 20000 with a 90 by
    // 40 hole gives 20000 - 3600 = 16400. The sign of the total depends on orientation, hence the
    // fabs.
    for (const auto& p : simple) area += ClipperLib::Area(p);
    return std::fabs(area) / 1e4;
}

RectangleF GeometryBounds(const PathGeometry& geometry) {
    return graphics::BoundsAccumulator::GetBounds(&geometry, false, 0);
}

class GdiClip : public ::testing::Test {
protected:
    GdiClip() : clip(kBounds) { clip.AddListener(&listener); }
    void IntersectRect(float x, float y, float w, float h) {
        clip.Combine(PolygonRegion::FromRectangle(x, y, w, h), RegionMode::kAnd);
    }
    GdiClipState clip;
    Counter listener;
};

TEST_F(GdiClip, NoClipAtAll) {
    // Null means that nothing is clipped. A geometry without figures means the opposite, that
    // everything is; callers must keep the two apart.
    EXPECT_EQ(clip.GetClipGeometry(), nullptr);
    EXPECT_FALSE(clip.IsAllClipped());
    EXPECT_EQ(clip.CachedGeometry(), nullptr);
    EXPECT_EQ(clip.GetEffectiveRegion(), nullptr);
}

TEST_F(GdiClip, IntersectWithoutClipGivesTheRectangle) {
    IntersectRect(10, 10, 90, 40);  // IntersectClipRect (10, 10, 100, 50)
    EXPECT_EQ(listener.count, 1);
    const auto geometry = clip.GetClipGeometry();
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->fillMode, PathGeometry::kFillAlternate);
    ASSERT_EQ(geometry->FigureCount(), 1u);
    const auto& figure = geometry->FigureAt(0);
    EXPECT_TRUE(figure.closed);
    ASSERT_EQ(figure.SegmentCount(), 1u);
    const auto* polyline = dynamic_cast<PolylineSegment*>(&figure.SegmentAt(0));
    ASSERT_NE(polyline, nullptr);
    // Four corners and the first one repeated, even though the figure is also marked closed.
    ASSERT_EQ(polyline->points.size(), 5u);
    EXPECT_EQ(polyline->points.front(), polyline->points.back());
    EXPECT_EQ(GeometryBounds(*geometry), (RectangleF{10, 10, 90, 40}));
    EXPECT_FALSE(clip.IsAllClipped());
    // Cached until the next change.
    EXPECT_EQ(clip.GetClipGeometry().get(), geometry.get());
    IntersectRect(0, 0, 50, 50);
    // A change only drops the cache. CachedGeometry looks without building, so it stays null until
    // GetClipGeometry is called on the next line.
    EXPECT_EQ(clip.CachedGeometry(), nullptr);
    // The first rectangle spans 10 to 100 by 10 to 50 and the second 0 to 50 both ways, which
    // leaves 10 to 50 on each axis.
    EXPECT_EQ(GeometryBounds(*clip.GetClipGeometry()), (RectangleF{10, 10, 40, 40}));
}

TEST_F(GdiClip, ModesWithoutClipStartFromInfiniteOrBounds) {
    struct Case {
        const char* name;
        int32_t mode;
        double area;  // of the clip geometry; -1: no clip
        RectangleF bounds;
    } cases[] = {
        {"and", RegionMode::kAnd, 90 * 40, {10, 10, 90, 40}},
        {"or", RegionMode::kOr, 200 * 100, {0, 0, 200, 100}},
        {"xor", RegionMode::kXor, 200 * 100 - 90 * 40, {0, 0, 200, 100}},
        {"diff: bounds minus the rectangle", RegionMode::kDiff, 200 * 100 - 90 * 40, {0, 0, 200, 100}},
        {"copy", RegionMode::kCopy, 90 * 40, {10, 10, 90, 40}},
        {"mode 0", 0, -1, {}},
        {"mode 6", 6, -1, {}},
    };
    // Or with an unlimited clip stays unlimited, and the bounds cut it to 20000. Xor and diff
    // punch out the rectangle, 20000 - 3600 = 16400, yet their bounds stay full because the hole
    // lies inside.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GdiClipState state(kBounds);
        Counter counter;
        state.AddListener(&counter);
        state.Combine(PolygonRegion::FromRectangle(10, 10, 90, 40), c.mode);
        EXPECT_EQ(counter.count, 1);  // every mode announces a change
        const auto geometry = state.GetClipGeometry();
        // An unknown mode creates no clip, although it is announced like the others.
        if (c.area < 0) {
            EXPECT_EQ(geometry, nullptr);
            continue;
        }
        ASSERT_NE(geometry, nullptr);
        EXPECT_NEAR(GeometryArea(*geometry), c.area, 1e-6);
        EXPECT_EQ(GeometryBounds(*geometry), c.bounds);
    }
}

TEST_F(GdiClip, CombineModesOnAnExistingClip) {
    struct Case {
        const char* name;
        int32_t mode;
        double area;
    } cases[] = {
        {"and", RegionMode::kAnd, 25}, {"or", RegionMode::kOr, 175},   {"xor", RegionMode::kXor, 150},
        {"diff", RegionMode::kDiff, 75}, {"copy", RegionMode::kCopy, 100}, {"other", 9, 100},
    };
    // Two 10 by 10 squares share a 5 by 5 corner: and 25, or 100 + 100 - 25 = 175, xor 175 - 25 =
    // 150, diff 100 - 25 = 75. Unknown mode 9 leaves the first square as it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GdiClipState state(kBounds);
        state.Combine(PolygonRegion::FromRectangle(0, 0, 10, 10), RegionMode::kCopy);
        const PolygonRegion operand = PolygonRegion::FromRectangle(5, 5, 10, 10);
        state.Combine(operand, c.mode);
        EXPECT_NEAR(GeometryArea(*state.GetClipGeometry()), c.area, 1e-6);
        // A rectangle region is created with one log entry, so a size of 1 shows that combining
        // recorded nothing in the operand.
        EXPECT_EQ(operand.Log().size(), 1u);  // the caller's region is only read
    }
}

TEST_F(GdiClip, OutsideTheClipEverythingIsClipped) {
    IntersectRect(10, 10, 20, 20);
    IntersectRect(50, 50, 10, 10);
    const auto geometry = clip.GetClipGeometry();
    ASSERT_NE(geometry, nullptr);
    // The rectangles do not meet. The clip still exists, so the geometry is not null but has no
    // figures, and IsAllClipped reports true.
    EXPECT_EQ(geometry->FigureCount(), 0u);
    EXPECT_TRUE(clip.IsAllClipped());
}

TEST_F(GdiClip, InfiniteRegionIsCutToTheBounds) {
    // A default-built PolygonRegion is the infinite one.
    clip.Combine(PolygonRegion(), RegionMode::kCopy);
    const auto geometry = clip.GetClipGeometry();
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(GeometryBounds(*geometry), kBounds);
    // The state keeps its region; only the geometry is cut.
    ASSERT_NE(clip.CurrentClipRegion(), nullptr);
    // Region points are stored at 10000 times their coordinate: -41943040000 stands for -4194304.
    // Such values need more than 32 bits.
    EXPECT_EQ(clip.CurrentClipRegion()->Polygons()[0][0], (RegionPoint{-41943040000, -41943040000}));

    // Beyond the limit in one direction only.
    GdiClipState wide(kBounds);
    // The right edge is -10 + 4000020 = 4000010, past the limit of 4000000, so the geometry is cut
    // to the bounds: x becomes 0 to 200 while y, 20 to 30, already fits.
    wide.Combine(PolygonRegion::FromRectangle(-10, 20, 4000020, 10), RegionMode::kCopy);
    EXPECT_EQ(GeometryBounds(*wide.GetClipGeometry()), (RectangleF{0, 20, 200, 10}));
    // The limit itself still counts as inside; one unit further is beyond, and a single coordinate
    // is enough.
    EXPECT_FALSE(ClipState::IsBeyondLimits(*PathGeometry::CreateRectangle(-4000000, 0, 8000000, 1)));
    EXPECT_TRUE(ClipState::IsBeyondLimits(*PathGeometry::CreateRectangle(0, -4000001, 1, 1)));
}

TEST_F(GdiClip, SaveIntersectRestore) {
    // Taken before any clip exists, so restoring it must bring back the state of no clip, not an
    // empty clip.
    ClipSnapshot saved = clip.Snapshot();
    IntersectRect(10, 10, 20, 20);
    ASSERT_NE(clip.GetClipGeometry(), nullptr);
    clip.Restore(saved);
    // One announcement for the intersection and one for the restore.
    EXPECT_EQ(listener.count, 2);
    EXPECT_EQ(clip.CurrentClipRegion(), nullptr);
    EXPECT_EQ(clip.GetClipGeometry(), nullptr);

    // A snapshot keeps copies: changing the state leaves it alone.
    IntersectRect(10, 10, 20, 20);
    const auto geometry = clip.GetClipGeometry();
    ClipSnapshot inner = clip.Snapshot();
    // Regions are copied into a snapshot, but the geometry is shared by pointer. That works only
    // because a later change builds a new geometry and does not modify the shared one, as the area
    // of 400 below confirms.
    EXPECT_EQ(inner.cachedGeometry.get(), geometry.get());
    IntersectRect(0, 0, 15, 15);
    clip.Restore(inner);
    // The same pointer comes back, so restoring also revives the cache and saves a rebuild.
    EXPECT_EQ(clip.GetClipGeometry().get(), geometry.get());
    EXPECT_NEAR(GeometryArea(*geometry), 400, 1e-6);
    ASSERT_NE(inner.clipRegion, nullptr);
    // Restoring copies the region again. If the state took over the snapshot's own object, later
    // changes would reach the snapshot and a second restore would go wrong.
    EXPECT_NE(inner.clipRegion.get(), clip.CurrentClipRegion());
    clip.Restore(inner);  // a snapshot can be restored again
    EXPECT_NEAR(GeometryArea(*clip.GetClipGeometry()), 400, 1e-6);
}

TEST_F(GdiClip, MetaRegion) {
    IntersectRect(0, 0, 100, 50);
    const auto before = clip.GetClipGeometry();
    // Moves the clip region into the meta region. The effective clip is the intersection of the
    // two, so the result stays the same, and neither an announcement nor a new geometry is needed.
    clip.SetMetaRegion();
    EXPECT_EQ(listener.count, 1);  // nothing announced
    EXPECT_EQ(clip.CurrentClipRegion(), nullptr);
    ASSERT_NE(clip.MetaRegion(), nullptr);
    EXPECT_EQ(clip.GetClipGeometry().get(), before.get());

    IntersectRect(50, 0, 100, 100);
    // The new clip region spans 50 to 150 by 0 to 100; the meta region limits it to 100 and 50,
    // which leaves 50 to 100 by 0 to 50.
    EXPECT_EQ(GeometryBounds(*clip.GetClipGeometry()), (RectangleF{50, 0, 50, 50}));

    // Reset drops the clip region and keeps the meta region.
    clip.Reset();
    EXPECT_EQ(GeometryBounds(*clip.GetClipGeometry()), (RectangleF{0, 0, 100, 50}));

    // A second SetMetaRegion folds the clip region in.
    IntersectRect(0, 0, 10, 10);
    clip.SetMetaRegion();
    clip.SetMetaRegion();  // without a clip region: no change
    // The 10 by 10 square was intersected with the old meta region of 100 by 50, not put in its
    // place by the second call, which had no clip region to fold in.
    EXPECT_EQ(GeometryBounds(*clip.GetClipGeometry()), (RectangleF{0, 0, 10, 10}));
    ClipSnapshot saved = clip.Snapshot();
    ASSERT_NE(saved.metaRegion, nullptr);
    EXPECT_EQ(saved.clipRegion, nullptr);
}

TEST_F(GdiClip, Offset) {
    clip.Offset(5, 5);
    // With no clip there is nothing to move, and the call stays silent.
    EXPECT_EQ(listener.count, 0);
    EXPECT_EQ(clip.CurrentClipRegion(), nullptr);

    IntersectRect(10, 10, 20, 20);
    clip.Offset(0, 0);
    // The one announcement comes from IntersectRect; a zero offset adds none.
    EXPECT_EQ(listener.count, 1);
    clip.Offset(5, -5);
    EXPECT_EQ(listener.count, 2);
    EXPECT_EQ(GeometryBounds(*clip.GetClipGeometry()), (RectangleF{15, 5, 20, 20}));
}

TEST_F(GdiClip, ListenersComeAndGo) {
    Counter second;
    clip.AddListener(&second);
    clip.Reset();
    clip.RemoveListener(&listener);
    clip.Reset();
    // Reset announces even when there is no clip to drop. The first call reaches both listeners
    // and the second only the one still registered.
    EXPECT_EQ(listener.count, 1);
    EXPECT_EQ(second.count, 2);
}

// ---- Region data

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    // Lowest byte first: 32 becomes 20 00 00 00 in hex.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Lays out a 32-byte header of eight 4-byte fields, then 16 bytes for each rectangle as left, top,
// right, bottom. The count is a separate argument so that a test can make it disagree with the
// rectangles that follow.
std::vector<uint8_t> RegionData(const std::vector<std::array<int32_t, 4>>& rects, uint32_t count) {
    std::vector<uint8_t> out;
    PutU32(out, 32);
    PutU32(out, 1);
    PutU32(out, count);
    PutU32(out, static_cast<uint32_t>(rects.size() * 16));
    for (int i = 0; i < 4; ++i) PutU32(out, 0x7FFFFFFF);  // bounds: not used
    for (const auto& r : rects) {
        // The cast keeps the bit pattern, so negative coordinates survive: -5 is written as
        // 0xFFFFFFFB.
        for (int32_t v : r) PutU32(out, static_cast<uint32_t>(v));
    }
    return out;
}

std::vector<uint8_t> RegionData(const std::vector<std::array<int32_t, 4>>& rects) {
    return RegionData(rects, static_cast<uint32_t>(rects.size()));
}

// Region points are already integers at 10000 times their coordinate, so the area is divided by
// 1e8. Non-zero filling keeps holes open here, because a hole winds against its outline and the
// two cancel to zero.
double RegionArea(const PolygonRegion& region) {
    ClipperLib::Paths paths;
    for (const auto& polygon : region.Polygons()) {
        ClipperLib::Path& path = paths.emplace_back();
        for (const auto& p : polygon) path.emplace_back(p.X, p.Y);
    }
    ClipperLib::Paths simple;
    ClipperLib::SimplifyPolygons(paths, simple, ClipperLib::pftNonZero);
    double area = 0;
    for (const auto& p : simple) area += ClipperLib::Area(p);
    return std::fabs(area) / 1e8;
}

TEST(RegionData, TouchingRectanglesBecomeOnePolygon) {
    const auto bytes = RegionData({{0, 0, 10, 10}, {10, 0, 20, 10}});
    ByteCursor cursor(bytes);
    const PolygonRegion region = RegionDataConverter::ReadRegionData(cursor);
    EXPECT_TRUE(cursor.AtEnd());
    // The shared edge at x = 10 disappears, and so do its end points, or the array below would
    // hold more than five points.
    ASSERT_EQ(region.Polygons().size(), 1u);
    const auto arrays = region.ToPointArrays();
    ASSERT_EQ(arrays.size(), 1u);
    EXPECT_EQ(arrays[0].size(), 5u);  // four corners and the first again
    const auto geometry = RegionDataConverter::ToPathGeometry(region);
    EXPECT_EQ(GeometryBounds(*geometry), (RectangleF{0, 0, 20, 10}));
    EXPECT_DOUBLE_EQ(RegionArea(region), 200);
}

TEST(RegionData, RectanglesScaleAndUnite) {
    struct Case {
        const char* name;
        std::vector<std::array<int32_t, 4>> rects;
        // Negative where only the polygon count is checked.
        double area;
        size_t polygons;
    } cases[] = {
        {"none: the start region of no area", {}, 0, 1},
        {"one", {{1, 2, 4, 6}}, 12, 1},
        {"negative coordinates", {{-30, -20, -10, -5}}, 300, 1},
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 15, 15}}, 175, 1},
        {"apart", {{0, 0, 1, 1}, {5, 5, 6, 6}, {9, 0, 10, 1}}, 3, 3},
        {"stacked rows", {{0, 0, 10, 2}, {0, 2, 4, 4}, {6, 2, 10, 4}, {0, 4, 10, 6}}, 56, 2},  // a ring: outline and hole
        {"inverted rectangle", {{10, 10, 0, 0}}, 100, 1},
        {"extreme", {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}}, -1, 1},
    };
    // Overlapping: 100 + 100 - 25 = 175. Stacked rows: 20 + 8 + 8 + 20 = 56, around a 2 by 2 hole
    // that forms the second polygon. The inverted rectangle counts like an upright one. The
    // extreme one is 4294967295 wide, more than 32-bit arithmetic can hold as a signed number.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = RegionData(c.rects);
        ByteCursor cursor(bytes);
        const PolygonRegion region = RegionDataConverter::ReadRegionData(cursor);
        EXPECT_EQ(region.Polygons().size(), c.polygons);
        if (c.area >= 0) {
            EXPECT_DOUBLE_EQ(RegionArea(region), c.area);
            // Drawn even-odd, the geometry shows the same area (holes stay holes).
            const auto geometry = RegionDataConverter::ToPathGeometry(region);
            // Each polygon, hole or outline, becomes one figure of its own.
            EXPECT_EQ(geometry->FigureCount(), c.polygons);
            EXPECT_NEAR(GeometryArea(*geometry), c.area, 1e-6);
        }
    }
    const auto bytes = RegionData({{1, 2, 4, 6}});
    ByteCursor cursor(bytes);
    const PolygonRegion one = RegionDataConverter::ReadRegionData(cursor);
    std::vector<RegionPoint> points = one.Polygons()[0];
    // The corners are sorted because neither the starting corner nor the direction of the polygon
    // is fixed.
    std::sort(points.begin(), points.end(), [](auto a, auto b) { return a.X != b.X ? a.X < b.X : a.Y < b.Y; });
    EXPECT_EQ(points, (std::vector<RegionPoint>{{10000, 20000}, {10000, 60000}, {40000, 20000}, {40000, 60000}}));
}

TEST(RegionData, NoRectanglesSelectedWithCopy) {
    const auto bytes = RegionData({});
    ByteCursor cursor(bytes);
    const PolygonRegion region = RegionDataConverter::ReadRegionData(cursor);
    GdiClipState state(kBounds);
    state.Combine(region, RegionMode::kCopy);
    const auto geometry = state.GetClipGeometry();
    ASSERT_NE(geometry, nullptr);
    ASSERT_EQ(geometry->FigureCount(), 1u);  // one figure of no area
    EXPECT_EQ(GeometryBounds(*geometry), (RectangleF{0, 0, 0, 0}));
    // An empty rectangle list still yields one figure, so this is not reported as all clipped,
    // unlike two rectangles that do not meet.
    EXPECT_FALSE(state.IsAllClipped());
}

TEST(RegionData, MalformedDataFailsCleanly) {
    // 64 bytes in all: the header and two rectangles. Cutting at 10 splits the count field, at 31
    // the last bounds field.
    const auto good = RegionData({{0, 0, 10, 10}, {20, 0, 30, 10}});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"no bytes", {}},
        {"header cut in the count", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
        {"header cut in the bounds", std::vector<uint8_t>(good.begin(), good.begin() + 31)},
        {"rectangles cut", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"one rectangle short", std::vector<uint8_t>(good.begin(), good.end() - 16)},
        {"count beyond the data", RegionData({{0, 0, 1, 1}}, 2)},
        {"huge count", RegionData({{0, 0, 1, 1}}, 0xFFFFFFFFu)},
        {"count overflowing 32-bit sizes", RegionData({}, 0x10000000u)},
    };
    // A count must be checked without 32-bit multiplication: 0x10000000 * 16 wraps to 0, which
    // would match the missing rectangles and let the data pass. Both readers have to report the
    // same exception.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteCursor cursor(c.bytes);
        EXPECT_THROW(RegionDataConverter::ReadRegionData(cursor), EndOfDataException);
        MemoryStream stream(c.bytes);
        BinaryReader reader(stream);
        EXPECT_THROW(RegionDataConverter::ReadRegionData(reader), EndOfDataException);
    }
}

TEST(RegionData, ReadFromAStream) {
    auto bytes = RegionData({{0, 0, 10, 10}, {5, 0, 15, 10}});
    bytes.push_back(0xAB);  // what follows stays unread
    MemoryStream stream(bytes);
    BinaryReader reader(stream);
    const PolygonRegion region = RegionDataConverter::ReadRegionData(reader);
    EXPECT_DOUBLE_EQ(RegionArea(region), 150);
    // The reader stops right after the last rectangle, so that whatever follows in the stream can
    // be read from the correct place.
    EXPECT_EQ(stream.Position(), static_cast<int64_t>(bytes.size() - 1));
}

// A region of thousands of rectangles (the scan lines of a shape) reads in
// one run of the clipping engine, not one run per rectangle.
TEST(RegionData, ManyRectanglesReadQuickly) {
    std::vector<std::array<int32_t, 4>> rects;
    for (int32_t y = 0; y < 100; ++y) {
        // Rectangles are 2 wide at a spacing of 3, and odd rows shift right by 1. In one column,
        // neighbouring rows overlap by 1 unit and join. Neighbouring columns meet only at corner
        // points, such as (3, 1), and stay separate polygons.
        for (int32_t x = 0; x < 40; ++x) rects.push_back({x * 3 + (y % 2), y, x * 3 + 2 + (y % 2), y + 1});
    }
    const auto bytes = RegionData(rects);
    ByteCursor cursor(bytes);
    const auto start = std::chrono::steady_clock::now();
    const PolygonRegion region = RegionDataConverter::ReadRegionData(cursor);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(region.Polygons().size(), 40u);  // 40 zigzag columns
    EXPECT_DOUBLE_EQ(RegionArea(region), 4000 * 2);
    // The start region and one entry for each rectangle, although the clipping engine runs only
    // once.
    EXPECT_EQ(region.Log().size(), 1u + 4000u);
    // The log keeps input order, so its last entry is x = 39, y = 99: the left edge is 39 * 3 + 1
    // = 118.
    EXPECT_EQ(region.Log().back()->rectangle, (RectangleF{118, 99, 2, 1}));
}

}  // namespace
}  // namespace zelkar::graphics::metafile
