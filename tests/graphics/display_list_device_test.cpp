/*
 * Checks how drawing calls become items in the display list. Most tests call the device directly,
 * collect the path, text or image leaves under the root group and look at their geometry, pen,
 * brush or matrix; a few also render the list and read pixels. The state decides much of the
 * outcome, so it is set before the call: raster operation, fill mode, background mode and text
 * alignment are read while drawing. A new harness gives a test case an empty list and default
 * state.
 */
#include <gtest/gtest.h>

#include "emf_player_harness.hpp"
#include "graphics/bmp_headers.hpp"
#include "graphics/image.hpp"
#include "metafile_picture.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics::metafile {
namespace {

using namespace testing;

// Width 0 and height -5 are the two ways in which a box can have no area in these cases.
constexpr RectangleF kFlat{10, 10, 0, 20};
constexpr RectangleF kUpsideDown{10, 10, 20, -5};

TEST(DisplayListDevice, DegenerateShapes) {
    struct Case {
        const char* what;
        std::function<void(DisplayListDevice&)> draw;
        size_t items;
    };
    const PointF a{0, 0}, b{5, 5};
    const Case cases[] = {
        {"ellipse of width 0", [](DisplayListDevice& d) { d.Ellipse(kFlat); }, 0},
        {"ellipse of negative height", [](DisplayListDevice& d) { d.Ellipse(kUpsideDown); }, 0},
        {"arc of width 0", [&](DisplayListDevice& d) { d.Arc(kFlat, a, b); }, 0},
        {"pie of negative height", [&](DisplayListDevice& d) { d.Pie(kUpsideDown, a, b); }, 0},
        {"chord of width 0", [&](DisplayListDevice& d) { d.Chord(kFlat, a, b); }, 1},
        {"round rectangle of width 0", [](DisplayListDevice& d) { d.RoundRect(kFlat, 4, 4); }, 1},
        {"rectangle of width 0", [](DisplayListDevice& d) { d.Rectangle(kFlat); }, 1},
        {"empty polygon", [](DisplayListDevice& d) { d.Polygon({}); }, 1},
    };
    // Ellipse, arc and pie drop a box without area and add nothing. Chord, rectangle, round
    // rectangle and polygon still add one item, even when the polygon has no points.
    for (const Case& c : cases) {
        EmfHarness h;
        c.draw(h.Player().Device());
        EXPECT_EQ(LeavesOf<PathItem>(h.Root()).size(), c.items) << c.what;
    }
}

TEST(DisplayListDevice, ArcDirections) {
    // From angle 0 to 90 degrees (y down) in the box (0, 0, 100, 100).
    const RectangleF box{0, 0, 100, 100};
    const PointF start{100, 50}, end{50, 100};
    // Takes the device as a parameter and reads the root group from its context, so that it also
    // works for the WMF device below, which has no harness.
    auto arcBounds = [&](DisplayListDevice& d) {
        d.Arc(box, start, end);
        const auto items = LeavesOf<PathItem>(*d.Context().MainTarget().RootGroup());
        return items.empty() ? RectangleF{} : BoundsAccumulator::GetBounds(items.back()->geometry.get(), false, 0);
    };
    // EMF counterclockwise (the default): three quarters, through the top.
    EmfHarness emf;
    // The top of the bounds tells the directions apart: going through the top of the circle
    // reaches y = 0, while the short quarter from (100, 50) to (50, 100) stays at y = 50 or below
    // it on the page.
    EXPECT_NEAR(arcBounds(emf.Player().Device()).Y, 0, 0.5);
    // EMF clockwise: the quarter between the two points.
    EmfHarness clockwise;
    clockwise.State().arcDirection = ArcDirection::kClockwise;
    EXPECT_NEAR(arcBounds(clockwise.Player().Device()).Y, 50, 0.5);
    // WMF arcs run counterclockwise too, also when longer than half a turn.
    auto wmf = std::make_shared<MetafileDocument>(StreamOf(WmfBuilder().Placeable(0, 0, 100, 100, 96).Finish()));
    DisplayListDevice device(std::make_unique<PlaybackContext>(wmf, false, InstalledFonts()));
    EXPECT_EQ(device.State().GetArcBuilderDirection(), 1);
    EXPECT_NEAR(arcBounds(device).Y, 0, 0.5);
}

TEST(DisplayListDevice, PensBrushesAndRop2) {
    EmfHarness h;
    DisplayListDevice& d = h.Player().Device();
    d.RoundRect(RectangleF{0, 0, 20, 10}, 0, 4);
    d.SetPixel(ArgbColor::FromArgb(0xFF123456u), 3, 4);
    // Takes effect for the calls that follow: the state now has no pen, but keeps its brush.
    h.State().SetRop2(Rop2::kNop);
    d.LineTo(10, 10);
    d.Rectangle(RectangleF{0, 0, 5, 5});
    h.Play(37, Fields().U32(GdiObjectTable::kStockBit + 5));  // NULL_BRUSH
    d.Rectangle(RectangleF{0, 0, 5, 5});
    const auto items = LeavesOf<PathItem>(h.Root());
    // Of five calls, two leave nothing: the line has no pen, and the last rectangle has neither
    // pen nor brush.
    ASSERT_EQ(items.size(), 3u);
    // A round rectangle with a zero corner is a plain rectangle.
    EXPECT_EQ(items[0]->geometry->FigureAt(0).SegmentCount(), 1u);
    // The pixel: a zero-length line with a width-1 pen of its colour.
    EXPECT_EQ(items[1]->brush, nullptr);
    EXPECT_EQ(items[1]->pen->width, 1);
    EXPECT_EQ(dynamic_cast<SolidBrush&>(*items[1]->pen->brush).GetColor().Value(), 0xFF123456u);
    // R2_NOP: no line at all, the rectangle filled without outline.
    EXPECT_EQ(items[2]->pen, nullptr);
    EXPECT_NE(items[2]->brush, nullptr);
}

TEST(DisplayListDevice, FillModeOfTheState) {
    EmfHarness h;
    h.Play(19, Fields().I32(PolyFillMode::kWinding));
    const PointF triangle[] = {{0, 0}, {9, 0}, {4, 9}};
    h.Player().Device().Polygon(triangle);
    EXPECT_EQ(LeavesOf<PathItem>(h.Root())[0]->geometry->fillMode, PathGeometry::kFillWinding);
    // The record accepts the unknown mode 3 without an error. The failure comes only when a
    // polygon is drawn and the mode has to be translated.
    h.Play(19, Fields().I32(3));
    EXPECT_THROW(h.Player().Device().Polygon(triangle), InvalidOperationException);
}

TEST(DisplayListDevice, BlankTextByBackgroundMode) {
    EmfHarness opaque;
    // Blank text in opaque mode still paints its background box, but gets no glyph items.
    opaque.Player().Device().DrawText(u"   ", nullptr, 1, nullptr, 0, 0, 1, 1);
    TextRun run = LastRun(opaque);
    ASSERT_NE(run.inner, nullptr);
    EXPECT_TRUE(run.glyphs.empty());
    EXPECT_EQ(run.background.size(), 1u);

    EmfHarness clear;
    clear.State().backgroundMode = BackgroundMode::kTransparent;
    clear.Player().Device().DrawText(u"   ", nullptr, 1, nullptr, 0, 0, 1, 1);
    run = LastRun(clear);
    ASSERT_NE(run.outer, nullptr);
    ASSERT_NE(run.inner, nullptr);
    // In transparent mode the groups of the run are still created, with nothing inside.
    EXPECT_TRUE(run.inner->Children().empty());
}

TEST(DisplayListDevice, TextAlignmentAndCurrentPosition) {
    const std::vector<PointF> advances{{10, 0}, {20, 0}};
    struct Case {
        int32_t align;
        float x;
    };
    // The advances add up to 30. From the reference x of 50, right alignment starts at 50 - 30 =
    // 20 and centring at 50 - 15 = 35.
    for (const Case c : {Case{0, 50}, Case{TextAlign::kRight, 20}, Case{TextAlign::kCenter, 35}}) {
        EmfHarness h;
        // Baseline alignment keeps y at the given 40, so the loop varies only the horizontal part.
        h.State().textAlign = c.align | TextAlign::kBaseline;
        h.Player().Device().DrawText(u"ab", &advances, 1, nullptr, 50, 40, 1, 1);
        const TextRun run = LastRun(h);
        ASSERT_EQ(run.glyphs.size(), 2u);
        const PointF origin = run.inner->Matrix()->TransformPoint(0, 0);
        EXPECT_FLOAT_EQ(origin.X, c.x) << c.align;
        EXPECT_FLOAT_EQ(origin.Y, 40) << c.align;
        // The second glyph stands one advance further.
        EXPECT_FLOAT_EQ(run.glyphs[1]->matrix->TransformPoint(0, 0).X, 10);
    }
    // TA_TOP moves the baseline down by the ascent.
    EmfHarness top;
    top.Player().Device().DrawText(u"a", nullptr, 1, nullptr, 0, 0, 1, 1);
    EXPECT_FLOAT_EQ(LastRun(top).inner->Matrix()->TransformPoint(0, 0).Y,
                    top.State().GetFont()->GetMetrics().GetAscent());
    // TA_UPDATECP: drawn at the current position, which moves by the advances,
    // also for a blank text.
    EmfHarness cp;
    cp.State().textAlign = TextAlign::kUpdateCp | TextAlign::kBaseline;
    cp.State().currentPosition = PointF{5, 6};
    // The passed (100, 100) is ignored. The text starts at (5, 6), and the position moves on by 10
    // + 20 to x = 35.
    cp.Player().Device().DrawText(u"  ", &advances, 1, nullptr, 100, 100, 1, 1);
    EXPECT_EQ(cp.State().currentPosition, (PointF{35, 6}));
    EXPECT_EQ(LastRun(cp).inner->Matrix()->TransformPoint(0, 0), (PointF{5, 6}));
    // Fewer advances than characters fail.
    EXPECT_THROW(cp.Player().Device().DrawText(u"abc", &advances, 1, nullptr, 0, 0, 1, 1), IndexOutOfRangeException);
}

TEST(DisplayListDevice, ControlCharactersAndFallbackFaces) {
    EmfHarness h;
    h.State().backgroundMode = BackgroundMode::kTransparent;
    h.Play(37, Fields().U32(GdiObjectTable::kStockBit + 11));  // DejaVu Sans Mono has no U+4E2D
    // Three characters take three routes: the control character is drawn as a space, the accented
    // letter comes from the selected face, and the last one from a fallback face at the same size.
    // The family names depend on the fonts installed where the test runs.
    h.Player().Device().DrawText(u"\x01\u00E9\u4E2D", nullptr, 1, nullptr, 0, 0, 1, 1);
    const TextRun run = LastRun(h);
    ASSERT_EQ(run.glyphs.size(), 3u);
    EXPECT_EQ(run.glyphs[0]->GetText(), u" ");
    EXPECT_EQ(run.glyphs[1]->font->Face().familyName, u"DejaVu Sans Mono");
    EXPECT_EQ(run.glyphs[2]->font->Face().familyName, u"WenQuanYi Zen Hei");
    EXPECT_FLOAT_EQ(run.glyphs[2]->font->Size(), run.glyphs[1]->font->Size());
}

TEST(DisplayListDevice, TextIsDrawnWhereItIsPlaced) {
    EmfHarness h;
    h.State().textColor = ArgbColor::FromArgb(0xFF0000FFu);
    h.State().backgroundMode = BackgroundMode::kTransparent;
    auto clip = PathGeometry::CreateRectangle(0, 0, 20, 50);
    // Ownership of the clip passes to the call, so clip must not be used afterwards.
    h.Player().Device().DrawText(u"\u2588\u2588\u2588", nullptr, 1, std::move(clip), 5, 5, 1, 1);
    Picture picture(h.Root(), 100, 50);
    // The full blocks below the top-left reference point, cut at x = 20.
    EXPECT_TRUE(Near(picture.At(10, 12), ArgbColor::FromArgb(0xFF0000FFu), 40));
    // x = 30 lies beyond the clip and y = 2 above the text's top at 5. An alpha of 0 shows that
    // nothing was painted there.
    EXPECT_EQ(picture.At(30, 12) >> 24, 0u);
    EXPECT_EQ(picture.At(10, 2) >> 24, 0u);
}

// A BMP file of a w x h picture of one colour.
std::shared_ptr<const std::vector<uint8_t>> SolidBmp(int w, int h, uint32_t argb) {
    Dib32 dib;
    dib.width = w;
    dib.height = h;
    dib.pixels.assign(static_cast<size_t>(w * h), argb);
    // Header and pixel bits are joined into a DIB in memory, which ReadDibAsBmp then turns into
    // the bytes of a BMP file.
    Bytes data = dib.Header();
    const Bytes bits = dib.Bits();
    data.insert(data.end(), bits.begin(), bits.end());
    MemoryStream stream(data);
    BinaryReader reader(stream);
    return std::make_shared<const std::vector<uint8_t>>(ImageFormatSniffer::ReadDibAsBmp(reader, data.size()));
}

TEST(DisplayListDevice, BlendImage) {
    EmfHarness h(true);
    DisplayListDevice& d = h.Player().Device();
    // Blue on the left half, nothing on the right.
    d.FillRegionRects({RectangleF{0, 0, 50, 50}}, nullptr, std::make_shared<SolidBrush>(ArgbColor::FromArgb(0xFF0000FFu)));
    // SRCAND of white keeps the destination; of red on the transparent half gives red.
    d.BlendImage(SolidBmp(4, 4, 0xFFFFFFFFu), 0x008800C6, RectangleF{0, 0, 4, 4}, RectangleF{0, 0, 50, 50});
    // The plain AND of red and blue would be black. Where the destination is transparent there is
    // nothing to combine with, so the source colour is kept.
    d.BlendImage(SolidBmp(4, 4, 0xFFFF0000u), 0x008800C6, RectangleF{0, 0, 4, 4}, RectangleF{50, 0, 50, 50});
    // A blend adds one image item that covers its destination rectangle and holds the combined
    // pixels.
    const auto images = LeavesOf<ImageItem>(h.Root());
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[1]->x, 50);
    EXPECT_EQ(images[1]->width, 50);
    Picture picture(h.Root(), 100, 50);
    EXPECT_TRUE(Near(picture.At(25, 25), ArgbColor::FromArgb(0xFF0000FFu)));
    EXPECT_TRUE(Near(picture.At(75, 25), ArgbColor::FromArgb(0xFFFF0000u)));
    // SRCCOPY is no blend: nothing is drawn.
    d.BlendImage(SolidBmp(4, 4, 0xFF00FF00u), 0x00CC0020, RectangleF{0, 0, 4, 4}, RectangleF{0, 0, 50, 50});
    EXPECT_EQ(LeavesOf<ImageItem>(h.Root()).size(), 2u);
}

TEST(DisplayListDevice, BlendImageWorksOnABoundedBitmap) {
    // The lambda runs at once and returns a copy of the usual spec with a much larger frame, so
    // that the big destination below fits.
    EmfHarness h(true, [] {
        EmfSpec s = PixelSpec();
        s.frameRight = 299900;
        s.frameBottom = 99900;
        return s;
    }());
    h.Player().Device().BlendImage(SolidBmp(2, 2, 0xFF000000u), 0x00EE0086, RectangleF{0, 0, 2, 2},
                                   RectangleF{0, 0, 2500, 600});
    const auto images = LeavesOf<ImageItem>(h.Root());
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->width, 2500);
    EXPECT_EQ(images[0]->height, 600);
    const auto bitmap = BitmapImage::FromStream(std::make_shared<MemoryStream>(*images[0]->imageData));
    // Both sides are a quarter of the destination: 2500 / 4 = 625 and 600 / 4 = 150. The stored
    // bitmap is smaller, while the item keeps the full size and stretches it.
    EXPECT_EQ(bitmap->GetSize(), (Size{625, 150}));
}

}  // namespace
}  // namespace zelkar::graphics::metafile
