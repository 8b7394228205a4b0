/*
 * Renders small display lists into bitmaps and checks the pixels. The renderer treats list units
 * as points and scales them by 4/3, so most tests go through RenderPixels, which cancels that
 * factor and lets coordinates be read as pixels. Groups, brushes, images and text are covered in
 * turn. Rendering must leave the canvas matrix and save count as it found them. Where pixels say
 * too little, a probe item or the renderer's record of its last text draw shows the state that was
 * used.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fonts/font_collection.hpp"
#include "fonts/sfnt_font_reader.hpp"
#include "graphics/bitmap_codec.hpp"
#include "graphics/display_list_renderer.hpp"
#include "util/errors.hpp"
#include "util/stream.hpp"

namespace zelkar::graphics {
namespace {

const ArgbColor kRed = ArgbColor::FromArgb(0xFFFF0000u);
const ArgbColor kBlue = ArgbColor::FromArgb(0xFF0000FFu);
const ArgbColor kBlack = ArgbColor::FromArgb(0xFF000000u);
const ArgbColor kNone = ArgbColor::FromArgb(0);

// The erase makes the background opaque white, so a pixel that still reads 0xFFFFFFFF was not
// drawn on.
std::unique_ptr<raster::Bitmap> White(int w, int h) {
    auto bitmap = raster::Bitmap::Make(raster::ImageInfo::Make(w, h, raster::kNative32, raster::AlphaType::Premul));
    bitmap->EraseColor(0xFFFFFFFFu);
    return bitmap;
}

std::shared_ptr<PathItem> FilledRect(float x, float y, float w, float h, ArgbColor color) {
    return std::make_shared<PathItem>(std::shared_ptr<PathGeometry>(PathGeometry::CreateRectangle(x, y, w, h)),
                                      nullptr, std::make_shared<SolidBrush>(color));
}

// Returns encoded bytes, not a bitmap, because image items and texture brushes are built from
// encoded data.
std::shared_ptr<const std::vector<uint8_t>> Png(int w, int h, uint32_t color) {
    auto bitmap = raster::Bitmap::Make(raster::ImageInfo::Make(w, h, raster::ColorType::Rgba8888,
                                                               raster::AlphaType::Premul));
    bitmap->EraseColor(color);
    return std::make_shared<const std::vector<uint8_t>>(BitmapEncoder::ToPngBytes(*bitmap));
}

// Renders in pixel units: the list's points are cancelled to pixels.
void RenderPixels(DisplayListRenderer& renderer, DrawingItem& list, raster::Canvas& canvas) {
    // 0.75 * 4/3 = 1. The canvas keeps this scale after the call.
    canvas.Scale(0.75f, 0.75f);
    renderer.Render(&list, &canvas);
}

// Records the canvas state when walked.
struct StateProbe final : DrawingItem {
    // Not owned. It must be set before rendering, since Accept uses it without a check.
    raster::Canvas* canvas = nullptr;
    raster::Matrix matrix;
    int saveCount = 0;
    // Ignores the visitor and draws nothing; it only notes the matrix and save count in force at
    // the moment the walk reaches it.
    void Accept(ItemVisitor&) override {
        matrix = canvas->TotalMatrix();
        saveCount = canvas->SaveCount();
    }
};

TEST(DisplayListRenderer, GroupsApplyMatrixAndClipOnlyWhenTheyHaveThem) {
    auto bitmap = White(10, 10);
    raster::Canvas canvas(*bitmap);
    DisplayListRenderer renderer({});
    struct Case {
        std::optional<AffineMatrix> matrix;
        std::shared_ptr<PathGeometry> clip;
        raster::Matrix expected;
        int saves;
    };
    // The expected matrix for a group that adds nothing: only the change from points to pixels.
    const raster::Matrix base = raster::Matrix::Scale(DisplayListRenderer::kPointsToPixels,
                                                      DisplayListRenderer::kPointsToPixels);
    const Case cases[] = {
        {std::nullopt, nullptr, base, 1},
        {AffineMatrix(), nullptr, base, 1},
        {std::nullopt, std::make_shared<PathGeometry>(), base, 1},  // no figures: no clip
        {AffineMatrix(1, 0, 0, 1, 5, 0), nullptr, base * raster::Matrix::Translate(5, 0), 1},
        {std::nullopt, std::shared_ptr<PathGeometry>(PathGeometry::CreateRectangle(0, 0, 3, 3)), base, 2},
    };
    // Only a clip with figures costs a save. A group matrix is applied without one, so the count
    // stays at 1. The shift of 5 is multiplied in after the base scale and is therefore measured
    // in points, about 6.67 pixels.
    for (const Case& c : cases) {
        GroupItem group;
        group.SetMatrix(c.matrix);
        group.SetClip(c.clip);
        auto probe = std::make_shared<StateProbe>();
        probe->canvas = &canvas;
        group.Add(probe);
        renderer.Render(&group, &canvas);
        EXPECT_EQ(probe->matrix, c.expected);
        EXPECT_EQ(probe->saveCount, c.saves);
        EXPECT_TRUE(canvas.TotalMatrix().IsIdentity());
        EXPECT_EQ(canvas.SaveCount(), 1);
        // Rendering a group as the root must not attach it to a parent.
        EXPECT_EQ(group.Parent(), nullptr);
    }
}

TEST(DisplayListRenderer, PathsAreFilledThenStrokedUnderMatrixAndClip) {
    auto bitmap = White(40, 40);
    raster::Canvas canvas(*bitmap);
    GroupItem group;
    group.SetMatrix(AffineMatrix(1, 0, 0, 1, 10, 10));
    // The clip lies in the group's own coordinates, so the matrix moves it too: 0 to 15 becomes x
    // = 10 to 25, while the rectangle reaches from 10 to 30.
    group.SetClip(std::shared_ptr<PathGeometry>(PathGeometry::CreateRectangle(0, 0, 15, 30)));
    auto item = FilledRect(0, 0, 20, 20, kRed);
    // The stroke is centred on the edge and covers x = 9 to 11, of which the clip leaves the inner
    // half. Pixel 10 is therefore covered by both fill and stroke, and its blue shows that the
    // stroke comes second.
    item->pen = Pen::FromBrush(std::make_shared<SolidBrush>(kBlue), 2);
    group.Add(item);
    DisplayListRenderer renderer({});
    RenderPixels(renderer, group, canvas);
    EXPECT_EQ(bitmap->GetPixel(15, 15), 0xFFFF0000u);  // filled
    EXPECT_EQ(bitmap->GetPixel(10, 15), 0xFF0000FFu);  // the stroke over the left edge
    EXPECT_EQ(bitmap->GetPixel(27, 15), 0xFFFFFFFFu);  // clipped away right of x = 25
    EXPECT_EQ(bitmap->GetPixel(5, 5), 0xFFFFFFFFu);    // outside the translated shape
    EXPECT_EQ(bitmap->GetPixel(20, 30), 0xFF0000FFu);  // bottom edge stroke
}

TEST(DisplayListRenderer, EveryBrushKindFillsAndStrokes) {
    auto linear = std::make_shared<LinearGradientBrush>(&kRed, &kBlue, 0, 0, 40, 40);
    auto path = std::make_shared<PathGradientBrush>();
    path->boundary = std::shared_ptr<PathGeometry>(PathGeometry::CreateRectangle(0, 0, 40, 40));
    path->centerPoint = {20, 20};
    path->centerColor = kRed;
    path->surroundColors = std::vector<ArgbColor>{kBlue};
    auto hatch = std::make_shared<HatchBrush>(0, kBlack, kRed);  // horizontal lines on red
    // The tile has a single colour, so the result does not depend on how tiles are aligned, and
    // the tolerance can be 0.
    auto texture = std::make_shared<TextureBrush>(Png(4, 4, 0xFF00FF00u), 0);
    struct Case {
        std::shared_ptr<Brush> brush;
        uint32_t left, middle;  // at (1, 20) and (20, 20)
        int tolerance;
    };
    const Case cases[] = {
        {linear, 0xFFFF0000u, 0xFF800080u, 12},
        {path, 0xFF0000FFu, 0xFFFF0000u, 16},
        {texture, 0xFF00FF00u, 0xFF00FF00u, 0},
    };
    // For the linear gradient, pixel 1 has its centre at 1.5, or 3.75 percent of the 40 pixels.
    // That is about 10 steps of 255 away from pure red and within the tolerance of 12.
    for (const Case& c : cases) {
        auto bitmap = White(40, 40);
        raster::Canvas canvas(*bitmap);
        auto item = std::make_shared<PathItem>(
            std::shared_ptr<PathGeometry>(PathGeometry::CreateRectangle(0, 0, 40, 40)), nullptr, c.brush);
        DisplayListRenderer renderer({});
        RenderPixels(renderer, *item, canvas);
        for (auto [x, want] : {std::pair{1, c.left}, std::pair{20, c.middle}}) {
            const uint32_t got = bitmap->GetPixel(x, 20);
            // Walks through the four channels, alpha included, so that the tolerance applies to
            // one channel at a time.
            for (int shift = 0; shift <= 24; shift += 8) {
                EXPECT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), c.tolerance)
                    << c.brush->Kind() << " at " << x;
            }
        }
    }
    // Hatch: the pattern alternates rows of foreground and background.
    {
        auto bitmap = White(40, 40);
        raster::Canvas canvas(*bitmap);
        PathItem item(std::shared_ptr<PathGeometry>(PathGeometry::CreateRectangle(0, 0, 40, 40)), nullptr, hatch);
        DisplayListRenderer renderer({});
        RenderPixels(renderer, item, canvas);
        int black = 0, red = 0;
        // Scans one column downwards, across the horizontal hatch lines.
        for (int y = 0; y < 40; ++y) {
            const uint32_t p = bitmap->GetPixel(5, y);
            // Adds 0 or 1. Only exact colours count, so a blended row would go into neither sum.
            black += p == 0xFF000000u;
            red += p == 0xFFFF0000u;
        }
        EXPECT_GT(black, 0);
        // The lines are thinner than the gaps between them, so the background must win.
        EXPECT_GT(red, black);
    }
    // A gradient pen.
    auto bitmap = White(40, 10);
    raster::Canvas canvas(*bitmap);
    PathItem line(std::shared_ptr<PathGeometry>(PathGeometry::CreateLine(0, 5, 40, 5)),
                  Pen::FromBrush(std::make_shared<LinearGradientBrush>(&kRed, &kBlue, 0, 0, 40, 10), 4), nullptr);
    DisplayListRenderer renderer({});
    RenderPixels(renderer, line, canvas);
    // Near the ends the gradient is almost pure: at pixel 2 red is still about 239, at pixel 37
    // blue is. The pen of width 4 covers y = 3 to 7, so row 0 stays white.
    EXPECT_GT(int((bitmap->GetPixel(2, 5) >> 16) & 0xFF), 200);
    EXPECT_GT(int(bitmap->GetPixel(37, 5) & 0xFF), 200);
    EXPECT_EQ(bitmap->GetPixel(20, 0), 0xFFFFFFFFu);
}

TEST(DisplayListRenderer, PointsBecomePixelsAtFourThirds) {
    auto bitmap = White(40, 40);
    raster::Canvas canvas(*bitmap);
    auto item = FilledRect(0, 0, 15, 15, kRed);  // 15 points are 20 pixels
    DisplayListRenderer renderer({});
    // Calls Render directly, without RenderPixels, because the factor of 4/3 is what is being
    // tested. The edge falls exactly between pixels 19 and 20.
    renderer.Render(item.get(), &canvas);
    EXPECT_EQ(bitmap->GetPixel(19, 19), 0xFFFF0000u);
    EXPECT_EQ(bitmap->GetPixel(20, 20), 0xFFFFFFFFu);
}

TEST(DisplayListRenderer, ArgumentFailures) {
    auto bitmap = White(4, 4);
    raster::Canvas canvas(*bitmap);
    DisplayListRenderer renderer({});
    GroupItem group;
    // The entry points fail in different ways: Render with NullReferenceException, RenderTo with
    // ArgumentNullException, and RenderFitted with ArgumentException, both for a missing item and
    // for a width or height that is not positive.
    EXPECT_THROW(renderer.Render(nullptr, &canvas), NullReferenceException);
    EXPECT_THROW(renderer.Render(&group, nullptr), NullReferenceException);
    EXPECT_THROW(renderer.RenderTo(nullptr, nullptr), ArgumentNullException);
    EXPECT_THROW(renderer.RenderFitted(&group, &canvas, 10, 10, 0, 0, 0, 10), ArgumentException);
    EXPECT_THROW(renderer.RenderFitted(&group, &canvas, 10, 10, 0, 0, 10, -1), ArgumentException);
    EXPECT_THROW(renderer.RenderFitted(nullptr, &canvas, 10, 10, 0, 0, 10, 10), ArgumentException);
}

TEST(DisplayListRenderer, RenderFittedKeepsTheAspect) {
    auto bitmap = White(100, 100);
    raster::Canvas canvas(*bitmap);
    GroupItem group;
    group.Add(FilledRect(0, 0, 200, 100, kRed));
    DisplayListRenderer renderer({});
    // 200 by 100 points are 266.7 by 133.3 pixels. The smaller ratio wins, 100 / 266.7 = 0.375,
    // and the height becomes 50. The returned scale therefore includes the change from points to
    // pixels.
    EXPECT_FLOAT_EQ(renderer.RenderFitted(&group, &canvas, 200, 100, 0, 0, 100, 100), 0.375f);
    EXPECT_EQ(bitmap->GetPixel(99, 49), 0xFFFF0000u);
    // The picture starts at the top of the box and is not centred, so row 49 is the last red one.
    EXPECT_EQ(bitmap->GetPixel(50, 50), 0xFFFFFFFFu);
    EXPECT_TRUE(canvas.TotalMatrix().IsIdentity());
}

TEST(DisplayListRenderer, RenderToUsesTheContextResolution) {
    auto image = std::make_shared<BitmapImage>(40, 40, raster::ColorType::Rgba8888, 192, 192);
    GraphicsContext context(image);
    context.Clear(ArgbColor::FromArgb(0xFFFFFFFFu));
    auto item = FilledRect(0, 0, 7.5f, 7.5f, kRed);  // 10 pixels at 96 dpi, 20 at 192
    DisplayListRenderer renderer({});
    // 7.5 * 192 / 72 = 20, so the edge lies at 20 and the two pixels checked stand on either side
    // of it.
    renderer.RenderTo(item.get(), &context);
    EXPECT_EQ(image->GetPixel(19, 19), 0xFFFF0000u);
    EXPECT_EQ(image->GetPixel(21, 21), 0xFFFFFFFFu);
}

TEST(DisplayListRenderer, ImagesFillTheirDestination) {
    auto bitmap = White(50, 50);
    raster::Canvas canvas(*bitmap);
    // Covers x = 10 to 29 and y = 10 to 39. The source has one colour, so stretching it from 2 by
    // 2 cannot change the pixels inside.
    ImageItem item(Png(2, 2, 0xFF00FF00u), 10, 10, 20, 30);
    DisplayListRenderer renderer({});
    renderer.renderSettings = CanvasRenderSettings{};
    RenderPixels(renderer, item, canvas);
    EXPECT_EQ(bitmap->GetPixel(10, 10), 0xFF00FF00u);
    EXPECT_EQ(bitmap->GetPixel(29, 39), 0xFF00FF00u);
    EXPECT_EQ(bitmap->GetPixel(30, 20), 0xFFFFFFFFu);
    EXPECT_EQ(bitmap->GetPixel(20, 40), 0xFFFFFFFFu);
}

TEST(DisplayListRenderer, UndecodableImagesDrawThePlaceholderOrNothing) {
    // 64 equal bytes that do not form an image, so decoding has to fail.
    auto junk = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>(64, 0x5A));
    ImageItem item(junk, 0, 0, 32, 32);
    auto placeholder = PlaceholderPicture::Decode();
    {
        auto bitmap = White(32, 32);
        raster::Canvas canvas(*bitmap);
        DisplayListRenderer renderer({});
        RenderPixels(renderer, item, canvas);
        // Compares the complete pixel arrays. Item and bitmap are both 32 by 32 and the scale is
        // 1, so the placeholder must appear pixel for pixel.
        EXPECT_EQ(bitmap->ReadPixels(), placeholder->ReadPixels());
    }
    {
        auto bitmap = White(32, 32);
        raster::Canvas canvas(*bitmap);
        DisplayListRenderer renderer({});
        // With the placeholder switched off, the failed image is skipped without an exception and
        // the canvas stays white.
        renderer.placeholderOnFailure = false;
        RenderPixels(renderer, item, canvas);
        for (uint32_t p : bitmap->ReadPixels()) ASSERT_EQ(p, 0xFFFFFFFFu);
    }
}

// The style goes to the lookup and to the font object alike. The face comes from the font
// collection of the current thread.
std::shared_ptr<Font> DejaVu(float size, int32_t style = 0) {
    return std::make_shared<Font>(fonts::FontCollection::GetThreadInstance().GetFont(u"DejaVu Sans", style), style,
                                  size);
}

// The end coordinates are exclusive. Looking at the blue channel alone is enough for black text on
// white, but blue ink would not be counted.
int DarkPixels(const raster::Bitmap& bitmap, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if ((bitmap.GetPixel(x, y) & 0xFF) < 128) ++n;
    return n;
}

TEST(DisplayListRenderer, TextIsDrawnOnItsBaselineWithoutLeavingState) {
    auto bitmap = White(120, 40);
    raster::Canvas canvas(*bitmap);
    const std::u16string text = u"HHH";
    // 10 is the left start and 30 the baseline. H has no part below the baseline, so ink from row
    // 31 on would mean a wrong position.
    TextItem item(DejaVu(20), &kBlack, &kNone, &text, 10, 30);
    DisplayListRenderer renderer({});
    RenderPixels(renderer, item, canvas);
    EXPECT_GT(DarkPixels(*bitmap, 10, 10, 60, 30), 100);
    EXPECT_EQ(DarkPixels(*bitmap, 0, 31, 120, 40), 0);  // nothing below the baseline
    EXPECT_EQ(DarkPixels(*bitmap, 0, 0, 9, 40), 0);
    EXPECT_EQ(canvas.SaveCount(), 1);

    // Both colours absent: nothing.
    auto blank = White(120, 40);
    raster::Canvas blankCanvas(*blank);
    TextItem invisible(DejaVu(20), &kNone, &kNone, &text, 10, 30);
    DisplayListRenderer other({});
    RenderPixels(other, invisible, blankCanvas);
    EXPECT_EQ(DarkPixels(*blank, 0, 0, 120, 40), 0);
}

TEST(DisplayListRenderer, ExtraSpacingSpreadsTheCharacters) {
    const std::u16string text = u"HH";
    // Returns the ink of the whole bitmap and the ink from x = 60 on. Without spacing both letters
    // end before 60; with 40 more pixels the second one lies beyond it.
    auto ink = [&](float spacing) {
        auto bitmap = White(160, 40);
        raster::Canvas canvas(*bitmap);
        TextItem item(DejaVu(20), &kBlack, &kNone, &text, 10, 30);
        item.extraSpacing = spacing;
        DisplayListRenderer renderer({});
        RenderPixels(renderer, item, canvas);
        return std::make_pair(DarkPixels(*bitmap, 0, 0, 160, 40), DarkPixels(*bitmap, 60, 0, 160, 40));
    };
    const auto plain = ink(0), spread = ink(40);
    // The same ink, the second character 40 pixels further right.
    EXPECT_NEAR(spread.first, plain.first, plain.first / 20);
    EXPECT_EQ(plain.second, 0);
    // The second letter should hold about half of the ink, and asking for a third leaves room for
    // edge pixels.
    EXPECT_GT(spread.second, plain.first / 3);
}

TEST(DisplayListRenderer, StruckOutTextGetsItsLine) {
    auto bitmap = White(120, 40);
    raster::Canvas canvas(*bitmap);
    const std::u16string text = u"    ";  // no ink but the line
    TextItem item(DejaVu(20, fonts::kStyleStrikeout), &kBlack, &kNone, &text, 10, 30);
    DisplayListRenderer renderer({});
    RenderPixels(renderer, item, canvas);
    EXPECT_GT(DarkPixels(*bitmap, 10, 10, 30, 30), 10);
}

TEST(DisplayListRenderer, LargeCanvasScalesDrawTextAtACompensatedSize) {
    const std::u16string text = u"A";
    struct Case {
        float scale;
        float expectedSize;
    };
    // At scales 4 and 0.05 the scale moves into the font size: 10 * 4 = 40 and 10 * 0.05 = 0.5. At
    // scale 2 the size stays 10 and the matrix does the scaling.
    for (const Case c : {Case{4, 40}, Case{2, 10}, Case{0.05f, 0.5f}}) {
        auto bitmap = White(8, 8);
        raster::Canvas canvas(*bitmap);
        // Cancel the points-to-pixels factor so that the total scale is c.scale.
        canvas.Scale(0.75f * c.scale, 0.75f * c.scale);
        TextItem item(DejaVu(10), &kBlack, &kNone, &text, 1, 2);
        DisplayListRenderer renderer({});
        renderer.Render(&item, &canvas);
        ASSERT_TRUE(renderer.LastTextDraw().has_value());
        EXPECT_NEAR(renderer.LastTextDraw()->fontSize, c.expectedSize, 1e-4) << c.scale;
        // With the scale moved into the size, the matrix scale must be 1 and the position must be
        // multiplied instead: (1, 2) becomes (4, 8). Otherwise the text would be scaled twice or
        // land in the wrong place.
        if (c.scale == 4) {
            EXPECT_NEAR(renderer.LastTextDraw()->matrix.scaleX, 1, 1e-5);
            EXPECT_NEAR(renderer.LastTextDraw()->x, 4, 1e-5);
            EXPECT_NEAR(renderer.LastTextDraw()->y, 8, 1e-5);
        }
    }
}

TEST(DisplayListRenderer, SymbolFacesDrawGlyphOutlinesSkippingSpaces) {
    auto bytes = ReadAllBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    // The face is read from the file's bytes, apart from the thread's font collection, and is then
    // marked as a symbol face by hand.
    auto face = fonts::SfntFontReader().LoadFaceFromStream(std::make_shared<MemoryStream>(bytes, false, false), u"");
    ASSERT_NE(face, nullptr);
    face->symbol = true;
    auto font = std::make_shared<Font>(face, 0, 20);
    const std::u16string text = u"H H";
    TextItem item(font, &kBlack, &kNone, &text, 10, 30);
    auto bitmap = White(120, 40);
    raster::Canvas canvas(*bitmap);
    DisplayListRenderer renderer({});
    RenderPixels(renderer, item, canvas);
    ASSERT_TRUE(renderer.LastTextDraw().has_value());
    EXPECT_TRUE(renderer.LastTextDraw()->glyphOutlines);
    // Drawing leaves the outline of H in the renderer's outline store, where it is found by face
    // and character.
    EXPECT_NE(renderer.GlyphOutlines().Find(*face, u'H'), nullptr);
    // The space draws nothing but must still move the pen, so the second H starts after the
    // advances of both H and the space.
    const float advance = font->GetMetrics().GetAdvance(u'H', 20) + font->GetMetrics().GetAdvance(u' ', 20);
    const int second = static_cast<int>(10 + advance);
    EXPECT_GT(DarkPixels(*bitmap, 10, 14, 14, 30), 20);               // first H's stem
    EXPECT_GT(DarkPixels(*bitmap, second, 14, second + 4, 30), 20);    // second H after the space
    EXPECT_EQ(DarkPixels(*bitmap, second - 6, 0, second - 1, 40), 0);  // the gap of the space
}

TEST(RasterPathWalker, FiguresBecomeContours) {
    PathGeometry geometry;
    auto bezier = std::make_unique<PathFigure>();
    bezier->AddSegment(std::make_unique<BezierSegment>(PointF{0, 0}, PointF{1, 1}, PointF{2, 1}, PointF{3, 0}));
    geometry.AddFigure(std::move(bezier));
    auto lines = std::make_unique<PathFigure>();
    // Two separate polylines in one figure: the end of the first, (11, 10), is not the start of
    // the second, (20, 20).
    lines->AddPolyline(std::vector<PointF>{{10, 10}, {11, 10}}, 2);
    lines->AddPolyline(std::vector<PointF>{{20, 20}, {21, 20}}, 2);
    lines->closed = true;
    geometry.AddFigure(std::move(lines));
    const raster::Path path = RasterPathWalker::ToPath(geometry);
    using V = raster::PathVerb;
    // The open Bezier figure gives Move and Cubic without a Close. The second figure gives one
    // Move, its own two lines with the joining line between them, and a Close because closed is
    // set.
    EXPECT_EQ(path.Verbs(), (std::vector<V>{V::Move, V::Cubic, V::Move, V::Line, V::Line, V::Line, V::Close}));
    // The geometry's fill mode was left at its default, which becomes Winding here.
    EXPECT_EQ(path.GetFillType(), raster::FillType::Winding);
    // The cubic figure takes points 0 to 3 and the first polyline 4 and 5, so index 6 is the start
    // of the second polyline.
    EXPECT_EQ(path.Points()[6], (raster::Point{20, 20}));  // joined by a line to the second polyline
}

}  // namespace
}  // namespace zelkar::graphics
