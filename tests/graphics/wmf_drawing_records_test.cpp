// The WMF drawing, region and clip records.

#include <gtest/gtest.h>

#include "util/errors.hpp"
#include "wmf_player_harness.hpp"

namespace zelkar::graphics::metafile {
namespace {

using namespace testing;

// Feeds hand-built WMF records one at a time to a player and checks the display list, the clip or
// the failed flag that results. A harness holds the player, so records sent to one harness share
// its object table and device context, and objects must be created before a later record names
// their slot. Path items come back in drawing order, which lets the tests index them. Malformed
// records are sent through Play directly, where the exception reaches the test.
constexpr uint16_t kPolygon = 0x0324, kPolyline = 0x0325, kPolyPolygon = 0x0538, kEllipse = 0x0418;
constexpr uint16_t kRoundRect = 0x061C, kSetPixel = 0x041F, kArc = 0x0817, kPie = 0x081A, kChord = 0x0830;
constexpr uint16_t kPatBlt = 0x061D, kCreateRegion = 0x06FF, kPaintRegion = 0x012B, kFillRegion = 0x0228;
constexpr uint16_t kFrameRegion = 0x0429, kInvertRegion = 0x012A, kSelectClipRegion = 0x012C;
constexpr uint16_t kCreateBrush = 0x02FC, kSelectObject = 0x012D, kIntersectClipRect = 0x0416;
constexpr uint16_t kOffsetClipRgn = 0x0220, kSetWindowOrg = 0x020B, kRectangle = 0x041B;

// Takes left, top, right, bottom but writes them in reverse, as the records store them: Rect(10,
// 20, 30, 26) becomes 26, 30, 20, 10.
Fields Rect(int16_t l, int16_t t, int16_t r, int16_t b) { return Fields().I16(b).I16(r).I16(t).I16(l); }

// Only the geometry is passed on, so the width of the item's pen cannot enter the result.
RectangleF BoundsOf(const PathItem& item) { return BoundsAccumulator::GetBounds(item.geometry.get(), false, 0); }

::testing::AssertionResult Near(RectangleF actual, RectangleF expected, float tolerance = 0.5f) {
    // Position and size are compared one by one, each within the tolerance. Curved outlines use
    // this; straight ones are compared exactly.
    if (std::abs(actual.X - expected.X) > tolerance || std::abs(actual.Y - expected.Y) > tolerance ||
        std::abs(actual.Width - expected.Width) > tolerance || std::abs(actual.Height - expected.Height) > tolerance) {
        // Returns the actual rectangle as the message, since EXPECT_TRUE alone would report no
        // coordinates.
        return ::testing::AssertionFailure() << "(" << actual.X << ", " << actual.Y << ", " << actual.Width << ", "
                                             << actual.Height << ")";
    }
    return ::testing::AssertionSuccess();
}

TEST(WmfDrawingRecords, PointsAreXThenYAndShapesBottomRightTopLeft) {
    WmfHarness h;
    // Points (1, 2), (30, 2) and (1, 40) give the bounds 29 wide and 38 high; a swapped x and y
    // would give 38 by 29.
    h(kPolygon, Fields().U16(3).I16(1).I16(2).I16(30).I16(2).I16(1).I16(40));
    h(kPolyline, Fields().U16(2).I16(5).I16(6).I16(7).I16(8));
    // Both point counts, 3 and 1, come before the points of either polygon. The single point (50,
    // 50) still makes a figure of its own, hence two figures below.
    h(kPolyPolygon, Fields().U16(2).I16(3).I16(1).I16(0).I16(0).I16(10).I16(0).I16(0).I16(10).I16(50).I16(50));
    h(kEllipse, Rect(10, 20, 30, 26));
    // The corner ellipse is 4 high and 6 wide, so the outline starts half of 6 to the right of the
    // corner, at (3, 0).
    h(kRoundRect, Fields().I16(4).I16(6).Raw(Rect(0, 0, 40, 20).Data()));
    const auto items = LeavesOf<PathItem>(h.Root());
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(BoundsOf(*items[0]), (RectangleF{1, 2, 29, 38}));
    EXPECT_TRUE(items[0]->geometry->FigureAt(0).closed);
    EXPECT_FALSE(items[1]->geometry->FigureAt(0).closed);
    EXPECT_EQ(items[2]->geometry->FigureCount(), 2u);
    EXPECT_TRUE(Near(BoundsOf(*items[3]), {10, 20, 20, 6}));
    EXPECT_TRUE(Near(BoundsOf(*items[4]), {0, 0, 40, 20}));
    // The corner arcs are 6 wide and 4 high (Height comes first).
    EXPECT_EQ(items[4]->geometry->FigureAt(0).SegmentAt(0).FirstPoint(), (PointF{3, 0}));
}

TEST(WmfDrawingRecords, PointCountsAreCheckedAgainstTheRecord) {
    WmfHarness h;
    // The count is read as unsigned: 65535 points are announced and the record holds one.
    EXPECT_THROW(h.Play(kPolygon, Fields().U16(0xFFFF).I16(1).I16(2)), EndOfDataException);
    // A negative point count is a format error of its own, not a lack of data.
    EXPECT_THROW(h.Play(kPolyPolygon, Fields().U16(1).I16(-1).I16(0).I16(0)), FormatException);
    // A large count fails before anything is read.
    EXPECT_THROW(h.Play(kPolyPolygon, Fields().U16(2).I16(0x7FFF).I16(0x7FFF).I16(0).I16(0)), EndOfDataException);
    // None of the three failed records may leave a partial shape behind.
    EXPECT_TRUE(LeavesOf<PathItem>(h.Root()).empty());
}

TEST(WmfDrawingRecords, ArcsRunCounterclockwiseFromStartToEnd) {
    // End point first, then the start point, then the box.
    auto arc = [](uint16_t function, int16_t sx, int16_t sy, int16_t ex, int16_t ey) {
        // A new player for each arc keeps the item count at one.
        WmfHarness h;
        h(function, Fields().I16(ey).I16(ex).I16(sy).I16(sx).Raw(Rect(0, 0, 100, 100).Data()));
        const auto items = LeavesOf<PathItem>(h.Root());
        EXPECT_EQ(items.size(), 1u);
        // ASSERT_EQ cannot be used in a lambda that returns a value, so a missing item becomes an
        // empty rectangle, which matches none of the expected bounds.
        return items.empty() ? RectangleF{} : BoundsOf(*items[0]);
    };
    // From the right to the top: the quarter through the upper right.
    EXPECT_TRUE(Near(arc(kArc, 100, 50, 50, 0), {50, 0, 50, 50}, 1));
    // From the top to the right: three quarters.
    EXPECT_TRUE(Near(arc(kArc, 50, 0, 100, 50), {0, 0, 100, 100}, 1));
    // Pies and chords go the same way; the pie reaches the centre.
    EXPECT_TRUE(Near(arc(kPie, 100, 50, 50, 0), {50, 0, 50, 50}, 1));
    // Counterclockwise on screen, the way from the left to the right passes the bottom, so the
    // bounds are the lower half of the box: y from 50 to 100.
    EXPECT_TRUE(Near(arc(kChord, 0, 50, 100, 50), {0, 50, 100, 50}, 1));
}

TEST(WmfDrawingRecords, SetPixelDrawsWithTheColourAlone) {
    WmfHarness h;
    // Colour bytes run red, green, blue and a spare one, followed by y and then x; the pixel is
    // therefore at (3, 4).
    h(kSetPixel, Fields().U8(0x11).U8(0x22).U8(0x33).U8(0).I16(4).I16(3));
    const auto items = LeavesOf<PathItem>(h.Root());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->brush, nullptr);
    // The cast is to a reference, so a brush of another kind throws and fails the test instead of
    // giving null.
    EXPECT_EQ(dynamic_cast<SolidBrush&>(*items[0]->pen->brush).GetColor().Value(), 0xFF112233u);
    EXPECT_EQ(items[0]->geometry->FigureAt(0).SegmentAt(0).FirstPoint(), (PointF{3, 4}));
}

TEST(WmfDrawingRecords, PatBltRasterOperations) {
    struct Case {
        uint32_t rop;
        uint32_t fill;  // 0: nothing drawn
        // Expected value of the failed flag, kept apart from the fill because PATINVERT both draws
        // and raises it.
        bool unsupported;
    };
    const Case cases[] = {
        {0x00F00021, 0xFF0000FF, false},  // PATCOPY: the current brush
        {0x00000042, 0xFF000000, false},  // BLACKNESS
        {0x00FF0062, 0xFFFFFFFF, false},  // WHITENESS
        {0x00AA0029, 0, false},           // the destination unchanged
        {0x005A0049, 0xFF0000FF, true},   // PATINVERT: filled, not inverted
        {0x00550009, 0, true},            // DSTINVERT
    };
    for (const Case& c : cases) {
        WmfHarness h;
        // The blue brush takes slot 0 of a new table, so index 0 selects it. A new harness for
        // each case also keeps a raised flag from reaching the next one.
        h(kCreateBrush, WmfBrush(0, 0x0000FF))(kSelectObject, Fields().U16(0));
        // Height, width, y, x.
        h(kPatBlt, Fields().U32(c.rop).I16(20).I16(30).I16(5).I16(10));
        const auto items = LeavesOf<PathItem>(h.Root());
        EXPECT_EQ(h.Failed(), c.unsupported) << std::hex << c.rop;
        // Must stop the test on a mismatch, because items[0] is read below.
        ASSERT_EQ(items.size(), c.fill ? 1u : 0u) << std::hex << c.rop;
        if (!c.fill) continue;
        EXPECT_EQ(BoundsOf(*items[0]), (RectangleF{10, 5, 30, 20}));
        EXPECT_EQ(items[0]->pen, nullptr);
        EXPECT_EQ(dynamic_cast<SolidBrush&>(*items[0]->brush).GetColor().Value(), c.fill) << std::hex << c.rop;
    }
}

TEST(WmfRegionRecords, RegionsAreFilledFramedAndInvertedByTheirRectangles) {
    WmfHarness h(4);
    // Two squares of 10 by 10 with a gap from x = 20 to 30; together they span (10, 10, 30, 10).
    h(kCreateRegion, WmfRegion({{10, 10, 20, 20}, {30, 10, 40, 20}}));  // slot 0
    h(kCreateBrush, WmfBrush(0, 0x00FF00))(kCreateBrush, WmfBrush(1, 0));  // slots 1, 2
    h(kPaintRegion, Fields().U16(0));
    h(kFillRegion, Fields().U16(0).U16(1));
    h(kFrameRegion, Fields().U16(0).U16(1).I16(3).I16(0));  // width below 1 draws 1
    h(kFrameRegion, Fields().U16(0).U16(2).I16(3).I16(3));  // a null brush frames nothing
    h(kInvertRegion, Fields().U16(0));
    const auto items = LeavesOf<PathItem>(h.Root());
    // Five drawing records but four items, as the frame with the null brush adds none. Index 2 is
    // thus the first frame and index 3 the inversion.
    ASSERT_EQ(items.size(), 4u);
    for (const PathItem* item : items) {
        // Both rectangles of the region end up in one path, a figure for each.
        EXPECT_EQ(item->geometry->FigureCount(), 2u);
        EXPECT_EQ(BoundsOf(*item), (RectangleF{10, 10, 30, 10}));
    }
    EXPECT_EQ(dynamic_cast<SolidBrush&>(*items[0]->brush).GetColor().Value(), 0xFFFFFFFFu);  // the default brush
    EXPECT_EQ(dynamic_cast<SolidBrush&>(*items[1]->brush).GetColor().Value(), 0xFF00FF00u);
    EXPECT_FLOAT_EQ(items[2]->pen->width, 1);
    EXPECT_EQ(items[2]->brush, nullptr);
    // The inversion is drawn with a solid black pen.
    EXPECT_EQ(dynamic_cast<SolidBrush&>(*items[3]->pen->brush).GetColor().Value(), 0xFF000000u);
    // An index that holds no region, or no brush, fails the record.
    EXPECT_THROW(h.Play(kPaintRegion, Fields().U16(1)), InvalidOperationException);
    // Slot 0 is a valid region, but it is also named as the brush, so the kind of the object is
    // checked and not just the slot.
    EXPECT_THROW(h.Play(kFillRegion, Fields().U16(0).U16(0)), InvalidOperationException);
}

TEST(WmfRegionRecords, ScanCountsAreCheckedAgainstTheRecord) {
    WmfHarness h;
    Fields region;
    // Announces 30000 scans and ends after the bounding rectangle.
    region.U16(0).U16(6).U32(0).U16(0).I16(30000).U16(0).I16(0).I16(0).I16(9).I16(9);
    EXPECT_THROW(h.Play(kCreateRegion, region), EndOfDataException);
    Fields pairs;
    // The one scan announces 65534 coordinates, an even number as pairs need, and ends after its
    // top and bottom.
    pairs.U16(0).U16(6).U32(0).U16(0).I16(1).U16(0).I16(0).I16(0).I16(9).I16(9).U16(0xFFFE).U16(0).U16(9);
    EXPECT_THROW(h.Play(kCreateRegion, pairs), EndOfDataException);
}

TEST(WmfClipRecords, SelectClipRegionReplacesTheClip) {
    WmfHarness h;
    // This clip does not touch the region selected next, so an intersection would leave nothing;
    // only a replacement gives (10, 10, 10, 10).
    h(kIntersectClipRect, Rect(0, 0, 5, 5));
    // Region in slot 0, brush in slot 1; slot 3 stays empty for the last check.
    h(kCreateRegion, WmfRegion({{10, 10, 20, 20}}))(kCreateBrush, WmfBrush(0, 0));
    h(kSelectClipRegion, Fields().U16(0));
    auto clip = h.State().Clip().GetClipGeometry();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(BoundsAccumulator::GetBounds(clip.get(), false, 0), (RectangleF{10, 10, 10, 10}));
    // Another object, or none, changes nothing.
    h(kSelectClipRegion, Fields().U16(1))(kSelectClipRegion, Fields().U16(3));
    EXPECT_EQ(BoundsAccumulator::GetBounds(h.State().Clip().GetClipGeometry().get(), false, 0),
              (RectangleF{10, 10, 10, 10}));
}

TEST(WmfClipRecords, OffsetClipMovesByAVectorWithoutTheWindowOrigin) {
    WmfHarness h;
    h(kSetWindowOrg, Fields().I16(-20).I16(-10));  // logical (-10, -20) at the device origin
    h(kIntersectClipRect, Rect(-10, -20, 0, -10));
    EXPECT_EQ(BoundsAccumulator::GetBounds(h.State().Clip().GetClipGeometry().get(), false, 0),
              (RectangleF{0, 0, 10, 10}));
    // Mapped as a point, (5, 3) would have the origin (-10, -20) subtracted and move the clip by
    // (15, 23).
    h(kOffsetClipRgn, Fields().I16(3).I16(5));  // y, x
    EXPECT_EQ(BoundsAccumulator::GetBounds(h.State().Clip().GetClipGeometry().get(), false, 0),
              (RectangleF{5, 3, 10, 10}));
    // Drawing goes into a clip group with the moved clip.
    h(kRectangle, Rect(-10, -20, 0, -10));
    // The cast gives null when the last child is not a group, which the next line catches.
    auto* clipGroup = dynamic_cast<GroupItem*>(h.Root().Children().back().get());
    ASSERT_NE(clipGroup, nullptr);
    EXPECT_EQ(BoundsAccumulator::GetBounds(clipGroup->Clip().get(), false, 0), (RectangleF{5, 3, 10, 10}));
}

TEST(WmfDrawingRecords, RecordsThatDrawButAreNotReproducedRaiseTheUnsupportedFlag) {
    for (const uint16_t function : {0x0419, 0x0548, 0x0D33}) {  // flood fills, SETDIBTODEV
        // No record here clears the flag, so each function needs its own player.
        WmfHarness h;
        h(function, Fields().U32(0).I16(0).I16(0).I16(0));
        EXPECT_TRUE(h.Failed()) << std::hex << function;
    }
    // These are passed over without raising the flag, even the unknown function.
    for (const uint16_t function : {0x0035, 0x0105, 0x0231, 0x0626, 0x7777}) {  // palettes, modes, escapes, unknown
        WmfHarness h;
        h(function, Fields().U32(0).I16(0));
        EXPECT_FALSE(h.Failed()) << std::hex << function;
    }
}

}  // namespace
}  // namespace zelkar::graphics::metafile
