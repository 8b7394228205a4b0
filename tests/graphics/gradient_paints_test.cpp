/*
 * Checks the colours that gradient and texture brushes produce, from the list of stops up to drawn
 * pixels. A brush is either painted over a small surface through the paint factory and sampled, or
 * turned into its paint object directly so that stops, method and picture can be inspected. Path
 * gradients and textures are held as a picture, while linear gradients expose colours and
 * positions. Blended pixels are compared within a tolerance, tiled ones exactly.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "graphics/bitmap_codec.hpp"
#include "graphics/gradient_paints.hpp"
#include "platform/raster/canvas.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics {
namespace {

const ArgbColor kRed = ArgbColor::FromArgb(0xFFFF0000u);
const ArgbColor kBlue = ArgbColor::FromArgb(0xFF0000FFu);
const ArgbColor kGreen = ArgbColor::FromArgb(0xFF00FF00u);

std::unique_ptr<raster::Bitmap> Surface(int w, int h) {
    return raster::Bitmap::Make(raster::ImageInfo::Make(w, h, raster::kNative32, raster::AlphaType::Premul));
}

// Fills the whole surface with the brush's paint.
std::unique_ptr<raster::Bitmap> Fill(const std::shared_ptr<Brush>& brush, int w, int h) {
    auto bitmap = Surface(w, h);
    auto factory = BrushPaintFactory::Create(brush);
    raster::Canvas canvas(*bitmap);
    canvas.DrawRect({0, 0, float(w), float(h)}, factory->GetPaint().Paint());
    return bitmap;
}

int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// Each channel within tolerance.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 3) {
    // Shifts 0, 8, 16 and 24 pick blue, green, red and alpha, so opacity is held to the same
    // tolerance as the colours.
    for (int shift = 0; shift <= 24; shift += 8) {
        if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance) {
            return ::testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
        }
    }
    return ::testing::AssertionSuccess();
}

std::vector<Color> Colors(std::initializer_list<uint32_t> words) {
    std::vector<Color> out;
    // The cast keeps the bit pattern: 0xFFFF0000 turns negative but still means opaque red.
    for (uint32_t w : words) out.push_back(Color::FromArgb(static_cast<int32_t>(w)));
    return out;
}

// Stops that miss 0 or 1 are extended by repeating the nearest colour: {0.2, 0.8} becomes {0, 0.2,
// 0.8, 1}. A list that reaches both ends is kept as it is. A position beyond 1, a single stop and
// unequal counts are argument errors, and a null list has its own exception.
TEST(ColorBlend, GrowsToTheEndsAndRejectsBadStops) {
    std::vector<float> inner = {0.2f, 0.8f};
    auto two = Colors({0xFFFF0000u, 0xFF0000FFu});
    ColorBlend grown(&inner, &two);
    EXPECT_EQ(grown.Positions(), (std::vector<float>{0, 0.2f, 0.8f, 1}));
    ASSERT_EQ(grown.Colors().size(), 4u);
    EXPECT_EQ(grown.Colors()[0].ToArgb(), grown.Colors()[1].ToArgb());
    EXPECT_EQ(grown.Colors()[3].ToArgb(), grown.Colors()[2].ToArgb());

    std::vector<float> full = {0, 1};
    EXPECT_EQ(ColorBlend(&full, &two).Positions().size(), 2u);

    std::vector<float> outside = {0, 1.5f};
    std::vector<float> one = {0};
    auto single = Colors({0xFF000000u});
    auto three = Colors({1, 2, 3});
    EXPECT_THROW(ColorBlend(&outside, &two), ArgumentException);
    EXPECT_THROW(ColorBlend(&one, &single), ArgumentException);
    EXPECT_THROW(ColorBlend(&full, &three), ArgumentException);
    EXPECT_THROW(ColorBlend(nullptr, &two), ArgumentNullException);
    EXPECT_THROW(ColorBlend(&full, nullptr), ArgumentNullException);
}

// The gradient runs from x = 10 to 110 and depends on x alone: row 0 lies above the rectangle's
// top at 20 and still gets the same colours. Pixel 60 samples at 60.5, just past halfway, and
// pixel 111 is 1.5 units into the repeat.
TEST(LinearGradient, RunsAlongXAcrossTheRectangle) {
    auto brush = std::make_shared<LinearGradientBrush>(&kRed, &kBlue, 10, 20, 100, 50);
    auto bitmap = Fill(brush, 130, 60);
    for (int y : {0, 30, 59}) {
        EXPECT_TRUE(Near(bitmap->GetPixel(10, y), 0xFFFF0000u, 4)) << y;
        EXPECT_TRUE(Near(bitmap->GetPixel(109, y), 0xFF0000FFu, 4)) << y;
        EXPECT_TRUE(Near(bitmap->GetPixel(60, y), 0xFF800080u, 4)) << y;
    }
    // Wrap mode 0 repeats: just past the end the start colour returns.
    EXPECT_TRUE(Near(bitmap->GetPixel(111, 5), 0xFFFF0000u, 8));
}

TEST(LinearGradient, WrapModesRepeatOrMirror) {
    struct Case {
        int32_t wrap;
        uint32_t past;  // colour just beyond the end
    };
    // Pixel 51 samples at 51.5, or 1.03 lengths. Modes 0 and 4 start over at 0.03, near red; 1, 3
    // and 7 turn back to 0.97, near blue. Both are about 8 levels off the pure colour, within the
    // tolerance of 12. Mode 4 repeats here, while for a texture brush it clamps.
    for (const Case c : {Case{0, 0xFFFF0000u}, Case{1, 0xFF0000FFu}, Case{3, 0xFF0000FFu}, Case{4, 0xFFFF0000u},
                         Case{7, 0xFF0000FFu}}) {
        auto brush = std::make_shared<LinearGradientBrush>(&kRed, &kBlue, 0, 0, 50, 10);
        brush->SetWrapMode(c.wrap);
        auto bitmap = Fill(brush, 60, 4);
        EXPECT_TRUE(Near(bitmap->GetPixel(51, 1), c.past, 12)) << c.wrap;
    }
}

// A factor is the share of the second colour, and the inputs' alpha of 0x80 is dropped. At 0.5 red
// and blue are 127.5, cut to 0x7F. A single factor for three positions fails on the index.
TEST(LinearGradient, BlendFactorsMakeOpaqueStops) {
    const ArgbColor red = ArgbColor::FromArgb(0x80FF0000u), blue = ArgbColor::FromArgb(0x800000FFu);
    LinearGradientBrush brush(&red, &blue, 0, 0, 100, 10);
    brush.blendFactors = std::vector<float>{0, 0.5f, 1};
    brush.blendPositions = std::vector<float>{0, 0.5f, 1};
    LinearGradientPaint paint(brush);
    ASSERT_EQ(paint.colors.size(), 3u);
    EXPECT_EQ(paint.colors[0], 0xFFFF0000u);
    EXPECT_EQ(paint.colors[1], 0xFF7F007Fu);
    EXPECT_EQ(paint.colors[2], 0xFF0000FFu);

    brush.blendFactors = std::vector<float>{0.25f};
    EXPECT_THROW(LinearGradientPaint{brush}, IndexOutOfRangeException);
}

TEST(LinearGradient, StopsGetEndEntriesAndATransform) {
    LinearGradientBrush brush(&kRed, &kBlue, 0, 0, 100, 10);
    // The stops replace the brush's own two colours: the entry added at 0 copies green, not red,
    // and the one at 1 copies blue.
    brush.colorStops = std::vector<ColorStop>{{kGreen, 0.5f}, {kBlue, 0.75f}};
    LinearGradientPaint paint(brush);
    EXPECT_EQ(paint.positions, (std::vector<float>{0, 0.5f, 0.75f, 1}));
    EXPECT_EQ(paint.colors.front(), kGreen.Value());
    EXPECT_EQ(paint.colors.back(), kBlue.Value());

    // A transform moves the gradient: translated by 100 the start colour is at x = 100.
    auto moved = std::make_shared<LinearGradientBrush>(&kRed, &kBlue, 0, 0, 100, 10);
    moved->SetWrapMode(4);
    moved->GetTransform().Translate(MatrixOrder::Append, 100, 0);
    auto bitmap = Fill(moved, 210, 2);
    EXPECT_TRUE(Near(bitmap->GetPixel(100, 0), 0xFFFF0000u, 4));
    EXPECT_TRUE(Near(bitmap->GetPixel(199, 0), 0xFF0000FFu, 4));
}

std::shared_ptr<const std::vector<uint8_t>> TwoByTwoPng() {
    auto bitmap = raster::Bitmap::Make(
        raster::ImageInfo::Make(2, 2, raster::ColorType::Rgba8888, raster::AlphaType::Premul));
    // The pixels are encoded because the brush takes picture file bytes, which the paint has to
    // decode.
    bitmap->WritePixels(std::vector<uint32_t>{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
    return std::make_shared<const std::vector<uint8_t>>(BitmapEncoder::ToPngBytes(*bitmap));
}

TEST(TextureBrush, TilesAndMirrorsThePicture) {
    struct Case {
        int32_t wrap;
        uint32_t at2x0, at0x2, at2x2;
    };
    // Picture: red green / blue white.
    const Case cases[] = {
        {0, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u},  // repeat both
        {1, 0xFF00FF00u, 0xFFFF0000u, 0xFF00FF00u},  // mirror x
        {2, 0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu},  // mirror y
        {3, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu},  // mirror both
        {4, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu},  // clamp: edge pixels
    };
    // Index 2 is the first pixel past the picture. Repeating maps it to 0; mirroring and clamping
    // both map it to 1, which is why modes 3 and 4 expect the same colours. They part only at
    // index 3, where mirroring gives 0 and clamping stays at 1.
    for (const Case& c : cases) {
        auto brush = std::make_shared<TextureBrush>(TwoByTwoPng(), c.wrap);
        auto bitmap = Fill(brush, 4, 4);
        EXPECT_EQ(bitmap->GetPixel(0, 0), 0xFFFF0000u) << c.wrap;
        EXPECT_EQ(bitmap->GetPixel(1, 1), 0xFFFFFFFFu) << c.wrap;
        EXPECT_EQ(bitmap->GetPixel(2, 0), c.at2x0) << c.wrap;
        EXPECT_EQ(bitmap->GetPixel(0, 2), c.at0x2) << c.wrap;
        EXPECT_EQ(bitmap->GetPixel(2, 2), c.at2x2) << c.wrap;
    }
}

TEST(TextureBrush, SourceRectangleRemapAndTransform) {
    auto brush = std::make_shared<TextureBrush>(TwoByTwoPng(), 0);
    brush->sourceRectangle = {1, 0, 1, 2};  // the right column: green over white
    brush->colorRemap = std::vector<ArgbColor>{ArgbColor::FromArgb(0xFFFFFFFFu), ArgbColor::FromArgb(0xFF000000u)};
    // The remap pair turns white into black, and the scale makes the 1 x 2 column a tile 2 wide
    // and 4 high: rows 0 and 1 are green, rows 2 and 3 black, repeated across x.
    brush->GetTransform().Scale(MatrixOrder::Append, 2, 2);
    auto bitmap = Fill(brush, 4, 4);
    EXPECT_EQ(bitmap->GetPixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(bitmap->GetPixel(3, 1), 0xFF00FF00u);
    EXPECT_EQ(bitmap->GetPixel(0, 2), 0xFF000000u);
    EXPECT_EQ(bitmap->GetPixel(3, 3), 0xFF000000u);
}

TEST(TextureBrush, BytesThatAreNoPicturePaintThePlaceholder) {
    auto junk = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8});
    TextureBrush brush(junk, 0);
    TexturePaint paint(brush);
    auto placeholder = PlaceholderPicture::Decode();
    ASSERT_NE(paint.Bitmap(), nullptr);
    EXPECT_EQ(paint.Bitmap()->ReadPixels(), placeholder->ReadPixels());
    TextureBrush none(nullptr, 0);
    EXPECT_EQ(TexturePaint(none).Bitmap()->ReadPixels(), placeholder->ReadPixels());
}

// Sets no colours, because they decide the method: colour stops give 1, surround colours give 2,
// and neither gives 0.
std::shared_ptr<PathGradientBrush> SquareGradient(float x, float y, float side) {
    auto brush = std::make_shared<PathGradientBrush>();
    brush->boundary = std::shared_ptr<PathGeometry>(PathGeometry::CreateRectangle(x, y, side, side));
    brush->centerPoint = {x + side / 2, y + side / 2};
    return brush;
}

// Stop 0 is the boundary and stop 1 the centre, so blue turns to red inwards. The second square
// starts at 20 with side 50, which puts its red centre at 45.
TEST(PathGradient, DistanceMethodFromCentreToBoundary) {
    auto brush = SquareGradient(0, 0, 100);
    brush->colorStops = std::vector<ColorStop>{{kBlue, 0}, {kRed, 1}};
    PathGradientPaint paint(*brush);
    EXPECT_EQ(paint.method, 1);
    const raster::Bitmap& picture = *paint.Bitmap();
    EXPECT_EQ(picture.Width(), 100);
    EXPECT_EQ(picture.GetPixel(50, 50), 0xFFFF0000u);
    EXPECT_EQ(picture.GetPixel(51, 50), 0xFFFF0000u);
    EXPECT_TRUE(Near(picture.GetPixel(50, 0), 0xFF0000FFu, 6));
    EXPECT_TRUE(Near(picture.GetPixel(0, 50), 0xFF0000FFu, 6));
    // Halfway out: half of each.
    EXPECT_TRUE(Near(picture.GetPixel(75, 50), 0xFF800080u, 6));

    // Drawn over the boundary's box through the shader's matrix.
    auto moved = SquareGradient(20, 20, 50);
    moved->colorStops = brush->colorStops;
    auto bitmap = Fill(moved, 90, 90);
    EXPECT_TRUE(Near(bitmap->GetPixel(45, 45), 0xFFFF0000u, 6));
    EXPECT_TRUE(Near(bitmap->GetPixel(45, 21), 0xFF0000FFu, 12));
}

TEST(PathGradient, DistanceMethodPaintsTheOuterColourOutside) {
    // A diamond inside its box leaves the corners outside the boundary.
    auto brush = std::make_shared<PathGradientBrush>();
    std::vector<PointF> pts = {{50, 0}, {100, 50}, {50, 100}, {0, 50}};
    brush->boundary = std::make_shared<PathGeometry>();
    brush->boundary->AddFigure(PathFigure::FromPoints(pts, 4, true));
    brush->centerPoint = {50, 50};
    brush->colorStops = std::vector<ColorStop>{{kGreen, 0}, {kRed, 1}};
    PathGradientPaint paint(*brush);
    EXPECT_EQ(paint.Bitmap()->GetPixel(2, 2), 0xFF00FF00u);
    EXPECT_EQ(paint.Bitmap()->GetPixel(97, 97), 0xFF00FF00u);
    EXPECT_EQ(paint.Bitmap()->GetPixel(50, 50), 0xFFFF0000u);

    // One stop is refused with the same exception that ColorBlend gives for a single stop.
    brush->colorStops = std::vector<ColorStop>{{kGreen, 0}};
    EXPECT_THROW(PathGradientPaint{*brush}, ArgumentException);
}

TEST(PathGradient, ColourAtDistanceInterpolatesBetweenStops) {
    std::vector<float> positions = {0, 0.5f, 1};
    auto colors = Colors({0xFF000000u, 0xFF0000FFu, 0xFFFFFFFFu});
    ColorBlend blend(&positions, &colors);
    raster::Path path;
    path.AddRect({0, 0, 10, 10});
    // Distance is 0 at the centre and 1 at the boundary, and the blend position b is 1 minus it.
    // Distance 0.75 gives b = 0.25, halfway between black at 0 and blue at 0.5, so blue is 127.5,
    // cut to 0x7F.
    PathGradientRaster raster(path, blend, {5, 5}, 0);
    EXPECT_EQ(raster.ColorAt(0), 0xFFFFFFFFu);    // b = 1: last stop
    EXPECT_EQ(raster.ColorAt(1), 0xFF000000u);    // b = 0: first stop
    EXPECT_EQ(raster.ColorAt(0.5), 0xFF0000FFu);  // exactly on the middle stop
    EXPECT_EQ(raster.ColorAt(0.75), 0xFF00007Fu);
    EXPECT_EQ(raster.ColorAt(-3), 0xFFFFFFFFu);   // clamped
}

// Colours blend from the centre out to the boundary. One surround colour serves all of it, so (50,
// 25), halfway up, is an even mix. With four colours, neighbouring corners differ and opposite
// ones match; the samples sit slightly inside the corners, where other colours mix in, hence the
// tolerance of 16.
TEST(PathGradient, TriangleMethodCentreAndSurroundColours) {
    auto brush = SquareGradient(0, 0, 100);
    brush->centerColor = kRed;
    brush->surroundColors = std::vector<ArgbColor>{kBlue};
    PathGradientPaint paint(*brush);
    EXPECT_EQ(paint.method, 2);
    const raster::Bitmap& picture = *paint.Bitmap();
    EXPECT_TRUE(Near(picture.GetPixel(50, 50), 0xFFFF0000u, 8));
    EXPECT_TRUE(Near(picture.GetPixel(50, 1), 0xFF0000FFu, 8));
    EXPECT_TRUE(Near(picture.GetPixel(99, 50), 0xFF0000FFu, 8));
    EXPECT_TRUE(Near(picture.GetPixel(50, 25), 0xFF800080u, 8));

    // One surround colour per corner: each corner region takes its own.
    brush->surroundColors = std::vector<ArgbColor>{kBlue, kGreen, kBlue, kGreen};
    PathGradientPaint corners(*brush);
    EXPECT_TRUE(Near(corners.Bitmap()->GetPixel(1, 1), 0xFF0000FFu, 16));
    EXPECT_TRUE(Near(corners.Bitmap()->GetPixel(98, 1), 0xFF00FF00u, 16));
    EXPECT_TRUE(Near(corners.Bitmap()->GetPixel(98, 98), 0xFF0000FFu, 16));
}

// 3e9 is beyond the largest int32 value, 2147483647, so converting the centre to a pixel position
// without limiting it would overflow. Both methods must still give the 10-unit square a picture
// 100 wide, whatever the centre.
TEST(PathGradient, ACentreFarOutsideStaysInsideThePicture) {
    auto brush = SquareGradient(0, 0, 10);
    brush->centerColor = kRed;
    brush->surroundColors = std::vector<ArgbColor>{kBlue};
    brush->centerPoint = {3e9f, -3e9f};
    PathGradientPaint triangles(*brush);
    EXPECT_EQ(triangles.Bitmap()->Width(), 100);
    brush->colorStops = std::vector<ColorStop>{{kBlue, 0}, {kRed, 1}};
    PathGradientPaint distance(*brush);
    EXPECT_EQ(distance.Bitmap()->Width(), 100);
}

TEST(PathGradient, WithoutStopsOrSurroundItPaintsThePlaceholder) {
    auto brush = SquareGradient(0, 0, 10);
    PathGradientPaint paint(*brush);
    EXPECT_EQ(paint.method, 0);
    EXPECT_EQ(paint.Bitmap()->ReadPixels(), PlaceholderPicture::Decode()->ReadPixels());
    // An empty list counts the same as none set.
    brush->surroundColors = std::vector<ArgbColor>{};
    EXPECT_EQ(PathGradientPaint(*brush).method, 0);
}

}  // namespace
}  // namespace zelkar::graphics
