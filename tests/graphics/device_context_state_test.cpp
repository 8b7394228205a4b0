/*
 * Checks the drawing state that metafile records change and that drawing later reads. A harness
 * plays single records by number, or the test calls the state directly, and the result is read
 * back through the same state reference. The tests go from defaults and derived values to the save
 * stack, clipping under a mapping, and cached pens and fonts. The last one follows drawn items
 * into a raster copy that is made on demand.
 */
#include <gtest/gtest.h>

#include "emf_player_harness.hpp"
#include "graphics/metafile/playback_context.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics::metafile {
namespace {

using namespace testing;

RectangleF RegionBounds(const PolygonRegion& region) {
    // The start values are inverted so that the first point replaces them. A region without points
    // would return them as they are, with a negative size, so callers pass regions that have
    // polygons.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const auto& polygon : region.ToPointArrays()) {
        for (const PointF& p : polygon) {
            x0 = std::min(x0, p.X);
            y0 = std::min(y0, p.Y);
            x1 = std::max(x1, p.X);
            y1 = std::max(y1, p.Y);
        }
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

TEST(DeviceContextState, FreshStateDefaults) {
    EmfHarness h;
    DeviceContextState& s = h.State();
    EXPECT_EQ(s.backgroundMode, 2);
    EXPECT_EQ(s.backgroundColor.Value(), 0xFFFFFFFFu);
    EXPECT_EQ(s.textColor.Value(), 0xFF000000u);
    EXPECT_EQ(s.GetRop2(), 13);
    EXPECT_EQ(s.polyFillMode, 1);
    EXPECT_EQ(s.arcDirection, 1);
    EXPECT_EQ(s.textAlign, 0);
    EXPECT_EQ(s.characterExtra, 0);
    EXPECT_EQ(s.currentPosition, (PointF{0, 0}));
    const std::shared_ptr<Pen> pen = s.GetPen();
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->width, 1);
    // Casting to a reference throws when the brush is of another kind, so the cast is a check of
    // its own.
    EXPECT_EQ(dynamic_cast<SolidBrush&>(*pen->brush).GetColor().Value(), 0xFF000000u);
    EXPECT_EQ(dynamic_cast<SolidBrush&>(*s.GetBrush()).GetColor().Value(), 0xFFFFFFFFu);
    EXPECT_EQ(s.GetFont()->Face().familyName, u"DejaVu Sans");
}

TEST(DeviceContextState, EffectiveBackgroundAndMeasuring) {
    EmfHarness h;
    DeviceContextState& s = h.State();
    s.backgroundColor = ArgbColor::FromArgb(0xFF112233u);
    EXPECT_EQ(s.GetEffectiveBackgroundColour().Value(), 0xFF112233u);
    s.backgroundMode = BackgroundMode::kTransparent;
    // Transparent mode clears only the alpha; the colour bits stay.
    EXPECT_EQ(s.GetEffectiveBackgroundColour().Value(), 0x00112233u);
    // Must be measured before characterExtra is set, since it is the width without extra spacing.
    const float plain = s.MeasureText(u"W").Width;
    s.characterExtra = 3;
    EXPECT_FLOAT_EQ(s.MeasureText(u"W").Width, plain + 3);
    // One code point of two units adds the extra once.
    bool kerned = false;
    // Measured on the font itself, which does not add the state's characterExtra.
    const float pair = s.GetFont()->MeasureText(u"\U0001F600", true, -1, kerned).width;
    EXPECT_FLOAT_EQ(s.MeasureText(u"\U0001F600").Width, pair + 3);
}

TEST(DeviceContextState, SaveAndRestoreBringTheStateBack) {
    EmfHarness h;
    DeviceContextState& s = h.State();
    const auto item = [] {
        return std::make_shared<PathItem>(std::shared_ptr<PathGeometry>(PathGeometry::CreateRectangle(0, 0, 5, 5)),
                                          nullptr, std::make_shared<SolidBrush>(ArgbColor::FromArgb(0xFF000000u)));
    };
    h.Play(33);  // EMR_SAVEDC
    h.Play(24, Fields().U8(255).U8(0).U8(0).U8(0));
    h.Play(17, Fields().I32(2));
    h.Play(30, Fields().RectL(10, 10, 20, 20));
    h.Play(57, Fields().I32(2));
    // Drawing while the clip and mapping are active opens groups for them, so the item emitted
    // after the restore can show that these groups are not reused.
    h.Player().Device().Context().Emit(item());
    // The record carries red, green, blue and a fourth byte of 0, yet the colour comes out opaque.
    EXPECT_EQ(s.textColor.Value(), 0xFFFF0000u);
    EXPECT_EQ(s.Mapping().GetMapMode(), 2);
    ASSERT_NE(s.Clip().CurrentClipRegion(), nullptr);
    h.Play(34, Fields().I32(-1));  // EMR_RESTOREDC
    EXPECT_EQ(s.textColor.Value(), 0xFF000000u);
    EXPECT_EQ(s.Mapping().GetMapMode(), 1);
    EXPECT_EQ(s.Clip().CurrentClipRegion(), nullptr);
    EXPECT_EQ(s.arcDirection, 2);  // not part of the saved state
    // The next item opens a new clip group without clip and a new transform group.
    h.Player().Device().Context().Emit(item());
    // One child holds the item drawn under the clip, the other the item drawn after the restore.
    ASSERT_EQ(h.Root().Children().size(), 2u);
    EXPECT_EQ(dynamic_cast<GroupItem&>(*h.Root().Children()[1]).Clip(), nullptr);
}

TEST(DeviceContextState, RestoreDcHonoursItsIndex) {
    struct Case {
        const char* what;
        std::vector<int32_t> indexes;
        uint8_t red;    // the text colour's red after the restores
        size_t left;    // saved states left
    };
    // Three saves with the text colours 1, 2, 3 current at each; then 4.
    const Case cases[] = {
        {"-1 restores the newest", {-1}, 3, 2},
        {"-3 restores the first", {-3}, 1, 0},
        {"-1 three times walks back", {-1, -1, -1}, 1, 0},
        {"2 restores the second save", {2}, 2, 1},
        {"1 restores the first save", {1}, 1, 0},
        {"-4 is beyond what is saved", {-4}, 4, 3},
        {"4 is beyond what is saved", {4}, 4, 3},
        {"a restore on an empty stack", {-3, -1}, 1, 0},
    };
    // A negative index counts back from the newest save and a positive one from the oldest.
    // Restoring also drops the saves made after the chosen one: index 2 brings back red 2,
    // discards saves 2 and 3 and leaves one. An index out of reach changes neither colour nor
    // stack.
    for (const Case& c : cases) {
        EmfHarness h;
        for (uint8_t red = 1; red <= 3; ++red) {
            h.Play(24, Fields().U8(red).U8(0).U8(0).U8(0));
            // The save comes after the colour is set, so save number n holds red n.
            h.Play(33);
        }
        h.Play(24, Fields().U8(4).U8(0).U8(0).U8(0));
        for (int32_t index : c.indexes) h.Play(34, Fields().I32(index));
        EXPECT_EQ(h.State().textColor.R(), c.red) << c.what;
        EXPECT_EQ(h.Player().Device().Context().SavedCount(), c.left) << c.what;
    }
}

TEST(DeviceContextState, SaveDcStackIsCapped) {
    EmfHarness h;
    // Filling the stack exactly to the limit is still supported. Only the next save raises the
    // flag, and it is not stored.
    for (size_t i = 0; i < PlaybackContext::kMaxSavedStates; ++i) h.Play(33);
    EXPECT_FALSE(h.Unsupported());
    h.Play(33);
    EXPECT_TRUE(h.Unsupported());
    EXPECT_EQ(h.Player().Device().Context().SavedCount(), PlaybackContext::kMaxSavedStates);
}

TEST(DeviceContextState, ClipOperationsInDeviceCoordinates) {
    EmfHarness h;
    DeviceContextState& s = h.State();
    // The mapping mode has to come first, because GDI ignores extents in its fixed modes. A window
    // of 100 shown on a viewport of 200 gives the scale 2, and the viewport origin then adds 100
    // to x.
    h.Play(17, Fields().I32(8));
    h.Play(9, Fields().I32(100).I32(100));
    h.Play(11, Fields().I32(200).I32(200));
    h.Play(12, Fields().I32(100).I32(0));
    s.IntersectClipRect(0, 0, 10, 10);
    // Logical (0, 0)-(10, 10) is device (100, 0)-(120, 20).
    EXPECT_EQ(RegionBounds(*s.Clip().CurrentClipRegion()), (RectangleF{100, 0, 20, 20}));
    // An offset is a vector: scaled by 2, without the viewport origin.
    h.Play(26, Fields().I32(5).I32(0));
    // 100 + 5 * 2 = 110. Mapping the offset as a point would add the origin as well and give 210.
    EXPECT_EQ(RegionBounds(*s.Clip().CurrentClipRegion()), (RectangleF{110, 0, 20, 20}));
    // Excluding from no clip: the bounds minus the rectangle.
    EmfHarness e;
    e.State().ExcludeClipRect(10, 10, 20, 20);
    ASSERT_NE(e.State().Clip().CurrentClipRegion(), nullptr);
    EXPECT_FALSE(e.State().Clip().IsAllClipped());
}

TEST(DeviceContextState, TextAndFlipSigns) {
    EmfHarness h;
    DeviceContextState& s = h.State();
    EXPECT_FALSE(s.IsFlipped());
    h.Play(17, Fields().I32(2));  // MM_LOMETRIC flips y
    EXPECT_TRUE(s.IsFlipped());
    EXPECT_EQ(s.SignOfM11(), 1);
    EXPECT_EQ(s.SignOfM22(), -1);
    // Pattern brushes tile in device pixels: the inverse transform after the
    // scale from 96 dpi to the device's 25.4.
    EmfHarness text;
    // Uses a fresh harness, since the first one now has a flipped mapping: 96 * 25.4 / 96 = 25.4
    // and 48 * 25.4 / 96 = 12.7.
    const PointF p = text.State().PatternTransform().TransformPoint(96, 48);
    EXPECT_NEAR(p.X, 25.4, 1e-4);
    EXPECT_NEAR(p.Y, 12.7, 1e-4);
}

TEST(DeviceContextState, SelectingObjectsByKind) {
    EmfHarness h;
    DeviceContextState& s = h.State();
    const auto brush = s.SelectedBrush();
    const auto pen = s.SelectedPen();
    const auto font = s.SelectedFont();
    // The stock bit marks a number as a predefined object instead of a table entry. Selecting
    // these three must leave brush, pen and font as they were.
    for (uint32_t n : {15u, 18u, 19u}) s.SelectObject(static_cast<int32_t>(GdiObjectTable::kStockBit + n));
    EXPECT_EQ(s.SelectedBrush(), brush);
    EXPECT_EQ(s.SelectedPen(), pen);
    EXPECT_EQ(s.SelectedFont(), font);
    // Creates the font before the selection, so that the check after it shows a font already in
    // use being replaced.
    s.GetFont();
    s.SelectObject(static_cast<int32_t>(GdiObjectTable::kStockBit + 11));  // ANSI_FIXED_FONT
    EXPECT_EQ(s.GetFont()->Face().familyName, u"DejaVu Sans Mono");
    // The cached pen survives a ROP2 of the same value and goes with a new one.
    const auto cached = s.GetPen();
    h.Play(20, Fields().U32(13));
    EXPECT_EQ(s.GetPen(), cached);
    h.Play(20, Fields().U32(11));
    EXPECT_EQ(s.GetPen(), nullptr);
    h.Play(20, Fields().U32(13));
    // Returning to 13 builds a new pen. Because cached still holds the old one, its address cannot
    // be reused and comparing pointers is reliable.
    EXPECT_NE(s.GetPen(), cached);
}

TEST(PlaybackContext, ItemsGoToTheRasterTargetOnceItExists) {
    EmfHarness h;
    PlaybackContext& c = h.Player().Device().Context();
    EXPECT_EQ(c.Raster(), nullptr);
    auto rect = std::make_shared<PathItem>(std::shared_ptr<PathGeometry>(PathGeometry::CreateRectangle(0, 0, 5, 5)),
                                           nullptr, std::make_shared<SolidBrush>(ArgbColor::FromArgb(0xFF00FF00u)));
    c.Emit(rect);
    // The first call creates the raster target; until then Raster() is null.
    RasterTarget& raster = c.GetRasterTarget();
    // Everything emitted before is already in the copy.
    EXPECT_EQ(raster.Bitmap()->GetPixel(2, 2), 0xFF00FF00u);
    c.Emit(rect);
    // The raster target's own list holds only the item emitted after its creation, while the main
    // list keeps receiving items and has both.
    EXPECT_EQ(LeavesOf<PathItem>(*raster.Inner().RootGroup()).size(), 1u);
    EXPECT_EQ(LeavesOf<PathItem>(h.Root()).size(), 2u);
}

}  // namespace
}  // namespace zelkar::graphics::metafile
