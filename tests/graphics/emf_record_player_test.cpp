/*
 * Plays single EMF records and checks what they leave behind: items in the drawn tree, the current
 * position, paths and clip regions, or an exception. A test builds a payload with Fields, hands it
 * to Play with the record's type number, then reads the leaves or the state. State carries over
 * between the Play calls on one harness, so their order matters, and a new harness gives a clean
 * start.
 */
#include <gtest/gtest.h>

#include <limits>

#include "emf_player_harness.hpp"
#include "graphics/image.hpp"
#include "metafile_picture.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics::metafile {
namespace {

using namespace testing;

// Writes a zero bounds rectangle, the point count and then the 32-bit coordinate pairs. The count
// comes from the list, so it always matches the data; callers append what follows the points, such
// as PolyDraw's type bytes.
Fields Points(const std::vector<std::pair<int32_t, int32_t>>& points) {
    Fields f;
    f.RectL(0, 0, 0, 0).U32(static_cast<uint32_t>(points.size()));
    for (const auto& [x, y] : points) f.I32(x).I32(y);
    return f;
}

// ---- Lines and curves

TEST(EmfDrawingRecords, ToRecordsFollowTheCurrentPosition) {
    EmfHarness h;
    h.Play(27, Fields().I32(5).I32(6));  // EMR_MOVETOEX
    // A count of zero must neither draw nor move the current position, which stays at the (5, 6)
    // set above.
    h.Play(6, Points({}));               // EMR_POLYLINETO without points
    EXPECT_TRUE(LeavesOf<PathItem>(h.Root()).empty());
    EXPECT_EQ(h.State().currentPosition, (PointF{5, 6}));
    h.Play(5, Points({{10, 0}, {20, 0}, {30, 30}}));  // EMR_POLYBEZIERTO
    const auto items = LeavesOf<PathItem>(h.Root());
    ASSERT_EQ(items.size(), 1u);
    const auto& bezier = dynamic_cast<BezierSegment&>(items[0]->geometry->FigureAt(0).SegmentAt(0));
    // The record holds three points, two controls and an end. The start is therefore the current
    // position, and the end becomes the new one.
    EXPECT_EQ(bezier.p0, (PointF{5, 6}));
    EXPECT_EQ(bezier.p3, (PointF{30, 30}));
    EXPECT_EQ(h.State().currentPosition, (PointF{30, 30}));
    // 16-bit points, sign-extended.
    h.Play(89, Fields().RectL(0, 0, 0, 0).U32(1).I16(-3).I16(4));  // EMR_POLYLINETO16
    EXPECT_EQ(h.State().currentPosition, (PointF{-3, 4}));
}

TEST(EmfDrawingRecords, PolyDraw) {
    EmfHarness h;
    // Record 59 begins a path and 60 ends it, so the figure played between them is collected in
    // the state rather than drawn.
    h.Play(59);
    // MOVETO, LINETO | CLOSEFIGURE.
    h.Play(56, Points({{0, 0}, {10, 0}}).U8(6).U8(3).Pad4());
    h.Play(60);
    const auto& path = *h.State().Path().FinishedPath();
    ASSERT_EQ(path.FigureCount(), 1u);
    EXPECT_TRUE(path.FigureAt(0).closed);
    // A Bezier needs its two further points.
    EXPECT_THROW(h.Play(56, Points({{0, 0}, {10, 0}}).U8(4).U8(4).Pad4()), IndexOutOfRangeException);
    EmfHarness curve;
    // The first point moves and the next three make one curve. Four type bytes already fill a
    // 32-bit unit, so no padding follows.
    curve.Play(56, Points({{0, 0}, {1, 1}, {2, 2}, {3, 3}}).U8(6).U8(4).U8(4).U8(4));
    EXPECT_EQ(LeavesOf<PathItem>(curve.Root()).size(), 1u);
    EXPECT_EQ(curve.State().currentPosition, (PointF{3, 3}));
}

TEST(EmfDrawingRecords, CountsAreCheckedAgainstTheRecord) {
    EmfHarness h;
    // At 8 bytes a point this count asks for 0x80000000 bytes, more than a signed 32-bit size can
    // hold. It must still end as missing data.
    EXPECT_THROW(h.Play(3, Fields().RectL(0, 0, 0, 0).U32(0x10000000)), EndOfDataException);
    // A negative polygon count is malformed in itself, hence a different exception from the one
    // for data that runs out.
    EXPECT_THROW(h.Play(8, Fields().RectL(0, 0, 0, 0).I32(-1).I32(0)), FormatException);
    // One polygon claims five points, but the data holds just the point (1, 2).
    EXPECT_THROW(h.Play(8, Fields().RectL(0, 0, 0, 0).I32(1).I32(5).I32(5).I32s({1, 2})), EndOfDataException);
    // A record's fields are read inside the record only, whatever follows it.
    const Bytes cut = EmfRecord(43, Fields().RectL(0, 0, 5, 5));
    // The cut takes the rectangle's last coordinate.
    EXPECT_THROW(h.PlayBytes(Bytes(cut.begin(), cut.end() - 4)), EndOfDataException);
}

TEST(EmfDrawingRecords, GradientFillChannels) {
    EmfHarness h;
    // Two vertices, one horizontal rectangle.
    Fields f;
    // After the bounds come two vertices, one mesh entry and mode 0, a horizontal gradient.
    f.RectL(0, 0, 0, 0).I32(2).I32(1).I32(0);
    f.I32(0).I32(0).U16(0xFF00).U16(0xFE00).U16(0x8000).U16(0);
    f.I32(40).I32(20).U16(0xFFFF).U16(0).U16(0).U16(0);
    f.I32(0).I32(1);
    h.Play(118, f);
    const auto items = LeavesOf<PathItem>(h.Root());
    ASSERT_EQ(items.size(), 1u);
    auto& gradient = dynamic_cast<LinearGradientBrush&>(*items[0]->brush);
    // The high byte of each 16-bit channel is kept: 0xFF00, 0xFE00 and 0x8000 give FF, FE and 80.
    // The vertex alpha of 0 is ignored and the colour is opaque.
    EXPECT_EQ(gradient.GetStartColor().Value(), 0xFFFFFE80u);
    EXPECT_EQ(gradient.GetEndColor().Value(), 0xFFFF0000u);
    // A mode outside 0-2 and vertex counts beyond the record fail.
    EXPECT_THROW(h.Play(118, Fields().RectL(0, 0, 0, 0).I32(0).I32(0).I32(3)), InvalidOperationException);
    EXPECT_THROW(h.Play(118, Fields().RectL(0, 0, 0, 0).I32(100).I32(0).I32(0)), EndOfDataException);
}

TEST(EmfDrawingRecords, RegionFills) {
    EmfHarness h;
    const Fields region = RegionData({{0, 0, 10, 10}, {20, 0, 30, 10}});
    // The size 64 is a 32-byte region header plus two 16-byte rectangles. Stock object 4 is the
    // black brush.
    h.Play(71, Fields().RectL(0, 0, 0, 0).I32(64).U32(GdiObjectTable::kStockBit + 4).Raw(region.Data()));
    h.Play(72, Fields().RectL(0, 0, 0, 0).I32(64).U32(GdiObjectTable::kStockBit + 2).I32(3).I32(3).Raw(region.Data()));
    h.Play(73, Fields().RectL(0, 0, 0, 0).I32(64).Raw(region.Data()));
    h.Play(74, Fields().RectL(0, 0, 0, 0).I32(64).Raw(region.Data()));
    // Framing with the null brush draws nothing.
    h.Play(72, Fields().RectL(0, 0, 0, 0).I32(64).U32(GdiObjectTable::kStockBit + 5).I32(3).I32(3).Raw(region.Data()));
    const auto items = LeavesOf<PathItem>(h.Root());
    // Five records give four items, in playing order: fill, frame, invert, paint.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0]->geometry->FigureCount(), 2u);
    EXPECT_EQ(dynamic_cast<SolidBrush&>(*items[0]->brush).GetColor().Value(), 0xFF000000u);
    // A 3 by 3 frame becomes a pen of width 3 with no fill.
    EXPECT_EQ(items[1]->pen->width, 3);
    EXPECT_EQ(items[1]->brush, nullptr);
    EXPECT_EQ(items[2]->pen->width, 1);
    EXPECT_EQ(dynamic_cast<SolidBrush&>(*items[3]->brush).GetColor().Value(), 0xFFFFFFFFu);
}

// ---- Clip

TEST(EmfClipRecords, ExtSelectClipRgn) {
    EmfHarness h;
    const Fields region = RegionData({{10, 10, 20, 20}});
    h.Play(75, Fields().I32(48).I32(RegionMode::kCopy).Raw(region.Data()));
    ASSERT_NE(h.State().Clip().CurrentClipRegion(), nullptr);
    h.Play(75, Fields().I32(0).I32(RegionMode::kAnd));  // no data, not RGN_COPY: nothing
    EXPECT_NE(h.State().Clip().CurrentClipRegion(), nullptr);
    h.Play(75, Fields().I32(0).I32(RegionMode::kCopy));
    EXPECT_EQ(h.State().Clip().CurrentClipRegion(), nullptr);
    h.Play(29, Fields().RectL(0, 0, 10, 10));  // EMR_EXCLUDECLIPRECT
    // The clip moves into the meta region, so the current clip is empty again while the exclusion
    // lives on there.
    h.Play(28);                                // EMR_SETMETARGN
    EXPECT_EQ(h.State().Clip().CurrentClipRegion(), nullptr);
    EXPECT_NE(h.State().Clip().MetaRegion(), nullptr);
}

TEST(EmfRecordPlayer, WildTransformsStayDefined) {
    const float wild[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3e38f,
                          -1e30f};
    for (const float v : wild) {
        EmfHarness h(true);
        h.Play(35, Fields().F32(v).F32(0).F32(0).F32(v).F32(v).F32(v));
        // Each may fail (a transform without inverse); none may convert out of range.
        auto attempt = [&](int32_t type, const Fields& f) {
            // Swallows the library's own errors only; any other exception escapes and fails the
            // test.
            try {
                h.Play(type, f);
            } catch (const Error&) {
            }
        };
        attempt(30, Fields().RectL(0, 0, 10, 10));
        attempt(26, Fields().I32(5).I32(5));
        attempt(43, Fields().RectL(0, 0, 10, 10));
        attempt(84, TextRecord({{1, 1, u"ab", 0x6, {3, 3}}}, false));
        attempt(81, StretchDiBits(kRedGreen, 0x008800C6, 0, 0, 40, 20));
        // Builds a path from a rectangle under the wild transform, makes it the clip, then draws
        // through that clip.
        attempt(59, Fields());
        attempt(43, Fields().RectL(0, 0, 10, 10));
        attempt(60, Fields());
        attempt(67, Fields().I32(RegionMode::kAnd));
        attempt(43, Fields().RectL(0, 0, 10, 10));
        // This stands outside the try, so an error from turning the tree into a picture fails the
        // test.
        Picture picture(h.Root(), 32, 32);
        (void)picture.At(0, 0);
    }
}

// ---- Records without drawing

TEST(EmfRecordPlayer, UnsupportedAndSkippedRecords) {
    for (int32_t type : {41, 53, 78, 79, 80, 102, 103, 116}) {
        // A new harness for each type keeps one record's unsupported flag from hiding another's
        // missing one.
        EmfHarness h;
        h.Play(type, Fields().I32s({0, 0, 0, 0}));
        EXPECT_TRUE(h.Unsupported()) << type;
    }
    // These are passed over without raising the flag, including 200, which lies beyond the defined
    // record types.
    for (int32_t type : {13, 16, 21, 58, 69, 70, 98, 120, 200}) {
        EmfHarness h;
        h.Play(type, Fields().I32s({0, 0, 0, 0}));
        EXPECT_FALSE(h.Unsupported()) << type;
        EXPECT_TRUE(h.Root().Children().empty()) << type;
    }
}

}  // namespace
}  // namespace zelkar::graphics::metafile
