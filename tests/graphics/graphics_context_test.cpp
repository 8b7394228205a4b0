/*
 * Draws through GraphicsContext onto small in-memory images and checks the result pixel by pixel,
 * or through the native canvas's matrix and clip. A test builds its target with NewImage, wraps it
 * in a context, makes a few calls and hands the image to ExpectPixels with a function giving the
 * wanted colour at (x, y). Calls on one context share state: the first clear brings in a scale
 * from the image's resolution, a translation replaces that scale, and the clip lives both in a
 * recorded region and on the canvas. The order of calls inside a test is therefore part of what is
 * being tested.
 */
#include <gtest/gtest.h>

#include <functional>

#include "graphics/graphics_context.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics {
namespace {

using raster::ColorType;
using raster::Matrix;

constexpr uint32_t kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u, kRed = 0xFFFF0000u;

// The image is built at 96 dpi and the requested values then go through SetResolution on its
// header, the same call a later test uses to change the resolution under a live context.
std::shared_ptr<BitmapImage> NewImage(int w, int h, float dpiX = 96, float dpiY = 96) {
    auto image = std::make_shared<BitmapImage>(w, h, ColorType::Rgba8888, 96, 96);
    image->Header()->SetResolution(dpiX, dpiY);
    return image;
}

// Scans row by row and stops at the first difference, so a wholly wrong image gives one failure
// instead of one per pixel. The failure is not fatal: the calling test goes on. Coordinates are
// printed before std::hex takes effect, so they stay decimal while both colours are in hex.
void ExpectPixels(const BitmapImage& image, const std::function<uint32_t(int, int)>& want, const std::string& what) {
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            if (image.GetPixel(x, y) != want(x, y)) {
                ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << std::hex << image.GetPixel(x, y)
                              << ", expected " << want(x, y);
                return;
            }
        }
    }
}

TEST(BitmapCanvas, ConstructionDefaults) {
    auto image = NewImage(4, 4);
    GraphicsContext g(image);
    EXPECT_EQ(g.RenderSettings().filterMode, 1);
    EXPECT_EQ(g.RenderSettings().mipmapMode, 2);
    EXPECT_EQ(g.RenderSettings().shapeAntiAlias, 1);
    EXPECT_EQ(g.RenderSettings().imageAntiAlias, 0);
    EXPECT_EQ(g.textUnit, 1);
    EXPECT_EQ(g.fontScale, 1);
    EXPECT_EQ(g.AppliedResolutionX(), 96);
    // Fatal on null, because the next check dereferences the region.
    ASSERT_NE(g.GetClipRegion(), nullptr);
    EXPECT_EQ(g.GetClipRegion()->NativeRegion().Bounds().left, ClipRegion::kInfiniteOrigin);
    EXPECT_EQ(g.TargetImage(), image.get());
    // The cast gives the null a concrete pointer type, so the constructor taking an ImageBase
    // pointer is the one called.
    EXPECT_THROW(GraphicsContext(static_cast<ImageBase*>(nullptr)), ArgumentNullException);
}

TEST(BitmapCanvas, ResolutionScaleTable) {
    struct Case {
        float dpiX, dpiY;
        // Expected canvas matrix after each step. The scale is resolution over 96 on each axis, so
        // 300 by 150 dpi gives 3.125 by 1.5625.
        Matrix afterClear, afterSecondClear, afterTranslate;
    } cases[] = {
        {96, 96, Matrix{}, Matrix{}, Matrix::Translate(10, 5)},
        {192, 96, Matrix::Scale(2, 1), Matrix::Scale(2, 1), Matrix::Translate(10, 5)},
        {300, 150, Matrix::Scale(300.0f / 96, 150.0f / 96), Matrix::Scale(300.0f / 96, 150.0f / 96),
         Matrix::Translate(10, 5)},
        {0, 300, Matrix{}, Matrix{}, Matrix::Translate(10, 5)},  // either 0 defaults both
    };
    for (const Case& c : cases) {
        auto image = NewImage(8, 8, c.dpiX, c.dpiY);
        GraphicsContext g(image);
        // Constructing the context does not touch the matrix; the scale first shows after a
        // drawing call.
        EXPECT_TRUE(g.NativeCanvas()->TotalMatrix().IsIdentity());
        g.Clear(ArgbColor::FromArgb(kWhite));
        EXPECT_EQ(g.NativeCanvas()->TotalMatrix(), c.afterClear) << c.dpiX;
        g.Clear(ArgbColor::FromArgb(kWhite));
        // A repeated clear must not multiply the scale in again: at 192 dpi the x factor stays 2
        // and does not become 4.
        EXPECT_EQ(g.NativeCanvas()->TotalMatrix(), c.afterSecondClear) << c.dpiX;
        g.TranslateTransform(10, 5);
        // The translation sets the matrix instead of being combined with it, which is why the
        // expected value is the same for every resolution in the table.
        EXPECT_EQ(g.NativeCanvas()->TotalMatrix(), c.afterTranslate) << c.dpiX;
        g.Clear(ArgbColor::FromArgb(kWhite));  // the scale stays dropped
        EXPECT_EQ(g.NativeCanvas()->TotalMatrix(), c.afterTranslate) << c.dpiX;
    }
}

TEST(BitmapCanvas, ResolutionChangeAppliesOnTopOfTheMatrix) {
    auto image = NewImage(8, 8, 192, 192);
    GraphicsContext g(image);
    g.TranslateTransform(3, 4);  // scaled first, then replaced
    EXPECT_EQ(g.NativeCanvas()->TotalMatrix(), Matrix::Translate(3, 4));
    image->Header()->SetResolution(96, 192);
    g.ApplyResolutionScale();
    // The new factor is taken against 96, not against the resolution applied before: 96/96 and
    // 192/96 give (1, 2), where a ratio to the old 192 would give (0.5, 1). It is multiplied onto
    // the translation, which survives.
    EXPECT_EQ(g.NativeCanvas()->TotalMatrix(), (Matrix::Translate(3, 4) * Matrix::Scale(1, 2)));
    EXPECT_EQ(g.AppliedResolutionY(), 192);
}

TEST(GraphicsContext, FillRectangleRules) {
    auto image = NewImage(10, 6);
    GraphicsContext g(image);
    g.Clear(ArgbColor::FromArgb(kWhite));
    SolidBrush black(ArgbColor::FromArgb(kBlack));
    // A negative width here and a negative height in the next call, even a fractional one, are
    // ignored without an exception. Both come before the valid fill so that the all-white check
    // covers them.
    g.FillRectangle(&black, 1, 1, -1, 3);  // nothing
    g.FillRectangle(&black, 1, 1, 3, -0.5f);
    ExpectPixels(*image, [](int, int) { return kWhite; }, "negative sizes");
    g.FillRectangle(&black, 1, 1, 3, 2);
    // The right and bottom edges are exclusive: x runs from 1 to 1 + 3 = 4 and y from 1 to 1 + 2 =
    // 3, so six pixels turn black.
    ExpectPixels(*image, [](int x, int y) { return x >= 1 && x < 4 && y >= 1 && y < 3 ? kBlack : kWhite; }, "fill");
    HatchBrush hatch(0, ArgbColor::FromArgb(kBlack), ArgbColor::FromArgb(kWhite));
    EXPECT_THROW(g.FillRectangle(&hatch, 0, 0, 2, 2), InvalidCastException);
    EXPECT_THROW(g.FillRectangle(nullptr, 0, 0, 2, 2), ArgumentNullException);
}

TEST(GraphicsContext, FillsAreScaledUntilTheTranslation) {
    // Twice 96 dpi across and 96 down scales x alone, so the two axes can be told apart in the
    // pixels.
    auto image = NewImage(12, 4, 192, 96);
    GraphicsContext g(image);
    g.Clear(ArgbColor::FromArgb(kWhite));
    SolidBrush black(ArgbColor::FromArgb(kBlack));
    g.FillRectangle(&black, 1, 0, 2, 1);  // x doubled: pixels 2..5 of row 0
    g.TranslateTransform(0, 2);
    // The int32_t parameter cannot hold 0xFFFF0000 as a positive number; the cast passes on the
    // same 32 bits.
    Color red = Color::FromArgb(static_cast<int32_t>(kRed));
    // Same rectangle as the black one, but the translation has dropped the x scale and moved it
    // down by 2.
    g.FillRectangleColor(red, 1, 0, 2, 1);  // device pixels 1..2 of row 2
    ExpectPixels(*image,
                 [](int x, int y) {
                     if (y == 0 && x >= 2 && x < 6) return kBlack;
                     if (y == 2 && x >= 1 && x < 3) return kRed;
                     return kWhite;
                 },
                 "scaled then device");
}

TEST(GraphicsContext, ClipRectangleThenRegionLiftsIt) {
    auto image = NewImage(8, 6);
    GraphicsContext g(image);
    g.Clear(ArgbColor::FromArgb(kBlack));
    g.SetClipRectangle(2, 1, 3, 2);
    // Clearing with a fully transparent colour must overwrite. If it were blended over the black,
    // nothing inside the clip would change.
    g.Clear(ArgbColor::FromArgb(0));
    ExpectPixels(*image, [](int x, int y) { return x >= 2 && x < 5 && y >= 1 && y < 3 ? 0u : kBlack; }, "clip");
    EXPECT_FALSE(g.GetClipRegion()->IsPathInvalid());
    // A default region is infinite, so replacing the clip with it lets the next clear reach the
    // whole image again.
    ClipRegion infinite;
    g.SetClipRegion(&infinite, CombineMode::kReplace);
    g.Clear(ArgbColor::FromArgb(kRed));
    ExpectPixels(*image, [](int, int) { return kRed; }, "lifted");
}

TEST(GraphicsContext, ClipCombineModesMatchTheRegion) {
    // Current clip (0, 0, 6, 4); new rectangle (3, 2, 6, 4); pixels inside are cleared to red.
    auto inA = [](int x, int y) { return x < 6 && y < 4; };
    // The rectangles overlap in x 3..5, y 2..3, and each also has pixels of its own, so the six
    // named modes give six different sets. For example (4, 3) is in both, (0, 0) only in the first
    // and (8, 5) only in the second; xor keeps the last two and drops (4, 3).
    auto inB = [](int x, int y) { return x >= 3 && y >= 2 && x < 9 && y < 6; };
    struct Case {
        int mode;
        std::function<bool(int, int)> inside;
    } cases[] = {
        {CombineMode::kReplace, inB},
        {CombineMode::kIntersect, [&](int x, int y) { return inA(x, y) && inB(x, y); }},
        {CombineMode::kUnion, [&](int x, int y) { return inA(x, y) || inB(x, y); }},
        {CombineMode::kXor, [&](int x, int y) { return inA(x, y) != inB(x, y); }},
        {CombineMode::kExclude, [&](int x, int y) { return inA(x, y) && !inB(x, y); }},
        {CombineMode::kComplement, [&](int x, int y) { return inB(x, y) && !inA(x, y); }},
        {17, inB},  // unknown modes replace
    };
    for (const Case& c : cases) {
        // Both entry points must give the same result for the same rectangle. Each pass gets a new
        // image and context, so no clip carries over from the previous one.
        for (bool byRegion : {false, true}) {
            auto image = NewImage(10, 8);
            GraphicsContext g(image);
            // Cleared before any clip is set, so white reaches every pixel and later marks those
            // the combined clip kept out.
            g.Clear(ArgbColor::FromArgb(kWhite));
            g.SetClipRectangle(0, 0, 6, 4);
            GraphicsPath path;
            path.AddRectangle(3, 2, 6, 4);
            if (byRegion) {
                const ClipRegion region(path);
                g.SetClipRegion(&region, c.mode);
            } else {
                g.SetClipPath(&path, c.mode);
            }
            g.Clear(ArgbColor::FromArgb(kRed));
            ExpectPixels(*image, [&](int x, int y) { return c.inside(x, y) ? kRed : kWhite; },
                         "mode " + std::to_string(c.mode) + (byRegion ? " region" : " path"));
            // The recorded region agrees with the canvas clip within the image.
            raster::Region recorded = g.GetClipRegion()->NativeRegion();
            // Works on a local copy, so the context's own region is not altered. Cutting it to the
            // 10 by 8 image puts both sides of the comparison on the same area.
            recorded.Op(raster::IRect{0, 0, 10, 8}, raster::RegionOp::Intersect);
            EXPECT_EQ(recorded, g.NativeCanvas()->DeviceClip()) << c.mode << byRegion;
        }
    }
    auto image = NewImage(4, 4);
    GraphicsContext g(image);
    EXPECT_THROW(g.SetClipPath(nullptr, 0), ArgumentNullException);
    EXPECT_THROW(g.SetClipRegion(nullptr, 0), ArgumentNullException);
}

// Gives each pixel its own colour, so a misplaced or turned copy shows up: red is x * 20, green y
// * 30, blue 7, alpha 255. Pixel (2, 1) is 0xFF281E07.
std::shared_ptr<BitmapImage> Gradient(int w, int h) {
    auto image = NewImage(w, h);
    PixelBuffer px = image->LockPixels();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) px.SetPixel(y * w + x, 255, x * 20, y * 30, 7);
    }
    // The buffer is a copy of the pixels; without the commit the image would stay blank.
    px.Commit();
    return image;
}

TEST(BitmapCanvas, DrawImageToPointsTurnsAndRestoresState) {
    const int W = 5, H = 3;
    auto source = Gradient(W, H);
    struct Case {
        int turn;
        // Where the source's top left, top right and bottom left corners land, in that order. For
        // 90 degrees the top left goes to (H, 0) and the top right to (H, W), so source rows run
        // downwards in the target.
        std::vector<Point> points;
        // Target size; the quarter turns swap width and height.
        int tw, th;
        std::function<Point(int, int)> sourceOf;  // target pixel -> source pixel
    } cases[] = {
        {90, {{H, 0}, {H, W}, {0, 0}}, H, W, [&](int x, int y) { return Point{y, H - 1 - x}; }},
        {180, {{W, H}, {0, H}, {W, 0}}, W, H, [&](int x, int y) { return Point{W - 1 - x, H - 1 - y}; }},
        {270, {{0, W}, {0, 0}, {H, W}}, H, W, [&](int x, int y) { return Point{W - 1 - y, x}; }},
    };
    for (const Case& c : cases) {
        auto target = NewImage(c.tw, c.th);
        GraphicsContext g(target);
        g.SetClipRectangle(0, 0, 100, 100);
        g.TranslateTransform(0, 0);
        // Taken just before the draw, so the comparison below shows whether the call left its own
        // rotation or clip on the canvas.
        const raster::Region clipBefore = g.NativeCanvas()->DeviceClip();
        g.DrawImageToPoints(source.get(), &c.points);
        EXPECT_TRUE(g.NativeCanvas()->TotalMatrix().IsIdentity()) << c.turn;
        EXPECT_EQ(g.NativeCanvas()->DeviceClip(), clipBefore) << c.turn;
        ExpectPixels(*target,
                     [&](int x, int y) {
                         const Point s = c.sourceOf(x, y);
                         return source->GetPixel(s.X, s.Y);
                     },
                     "turn " + std::to_string(c.turn));
    }
    auto target = NewImage(10, 10);
    GraphicsContext g(target);
    const std::vector<Point> two = {{0, 0}, {1, 1}};
    EXPECT_THROW(g.DrawImageToPoints(source.get(), &two), ArgumentException);
    EXPECT_THROW(g.DrawImageToPoints(source.get(), nullptr), ArgumentNullException);
    // A picture without pixels has no source rectangle to map from.
    auto disposed = Gradient(2, 2);
    disposed->Dispose();
    const std::vector<Point> three = {{0, 0}, {2, 0}, {0, 2}};
    EXPECT_THROW(g.DrawImageToPoints(disposed.get(), &three), ArgumentException);
    EXPECT_TRUE(g.NativeCanvas()->TotalMatrix().IsIdentity());
    // Four points: the bounding box, no rotation.
    const std::vector<Point> four = {{7, 2}, {2, 2}, {2, 5}, {7, 5}};
    // The box from (2, 2) to (7, 5) is exactly the source's 5 by 3, so pixels are copied unscaled.
    // The list starts at the upper right corner, yet the picture stays upright: the order of four
    // points has no effect. The failed draws above used this same target and must have left no
    // pixels on it.
    g.DrawImageToPoints(source.get(), &four);
    ExpectPixels(*target,
                 [&](int x, int y) {
                     return x >= 2 && x < 7 && y >= 2 && y < 5 ? source->GetPixel(x - 2, y - 2) : 0u;
                 },
                 "four points");
}

TEST(BitmapCanvas, ImageDrawsAndRelease) {
    auto source = Gradient(4, 2);
    auto target = NewImage(12, 6);
    GraphicsContext g(target);
    g.DrawImageAt(source.get(), 1, 1);
    g.DrawImage(source.get(), 0, 4, 8, 2);  // stretched x2 horizontally
    g.DrawImageRegion(source.get(), 4, 8, 0, 2, 1, 2, 1, 2, 1);  // source (2,1)-(4,2)
    EXPECT_EQ(target->GetPixel(1, 1), source->GetPixel(0, 0));
    EXPECT_EQ(target->GetPixel(4, 2), source->GetPixel(3, 1));
    // With x stretched by 2, target column 5 comes from source column 5 / 2 = 2.
    EXPECT_EQ(target->GetPixel(5, 4), source->GetPixel(2, 0));
    EXPECT_EQ(target->GetPixel(8, 0), source->GetPixel(2, 1));
    EXPECT_EQ(target->GetPixel(9, 0), source->GetPixel(3, 1));
    // The region draw covers two pixels, columns 8 and 9; the next one must stay untouched.
    EXPECT_EQ(target->GetPixel(10, 0), 0u);
    g.ReleaseNative();
    // Releasing a second time is allowed and does nothing more.
    g.ReleaseNative();
    EXPECT_EQ(g.NativeCanvas(), nullptr);
    EXPECT_EQ(target->GetPixel(1, 1), source->GetPixel(0, 0));  // the image keeps the pixels
    g.ApplyResolutionScale();                                     // returns early
    EXPECT_THROW(g.Clear(ArgbColor::FromArgb(kWhite)), ObjectDisposedException);
    // A clip that cannot reach the canvas leaves the recorded region as it was.
    EXPECT_THROW(g.SetClipRectangle(0, 0, 2, 2), ObjectDisposedException);
    EXPECT_EQ(g.GetClipRegion()->NativeRegion().Bounds().left, ClipRegion::kInfiniteOrigin);
}

}  // namespace
}  // namespace zelkar::graphics
