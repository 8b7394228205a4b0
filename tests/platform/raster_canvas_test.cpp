#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/raster/raster.hpp"

namespace zelkar::raster {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u, kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;

std::unique_ptr<Bitmap> NewBitmap(int w, int h, uint32_t fill = 0) {
    auto b = Bitmap::Make(ImageInfo::Make(w, h, ColorType::Rgba8888, AlphaType::Premul));
    EXPECT_TRUE(b);
    if (fill) b->EraseColor(fill);
    return b;
}

Paint Fill(uint32_t color, bool aa = false) {
    Paint p;
    p.color = color;
    p.antiAlias = aa;
    return p;
}

// Every pixel is `inside(x, y) ? a : b`; reports the first mismatch.
void ExpectPixels(const Bitmap& b, const std::function<bool(int, int)>& inside, uint32_t a, uint32_t other,
                  const std::string& what) {
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            const uint32_t want = inside(x, y) ? a : other;
            if (b.GetPixel(x, y) != want) {
                ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << std::hex << b.GetPixel(x, y)
                              << ", expected " << want;
                return;
            }
        }
    }
}

bool CentreIn(const Rect& r, int x, int y) {
    return r.left <= x + 0.5f && x + 0.5f < r.right && r.top <= y + 0.5f && y + 0.5f < r.bottom;
}

TEST(RasterCanvas, NonAntiAliasedRectanglesFollowThePixelCentreRule) {
    const Rect cases[] = {
        {1.5f, 1.5f, 4.5f, 4.5f},     // centres exactly on every edge
        {0.49f, 0.51f, 3.49f, 3.51f},  // just before / after the centres
        {2.2f, 3.7f, 2.8f, 9.1f},      // narrower than a pixel, covering one centre
        {2.6f, 1.0f, 3.4f, 5.0f},      // narrower than a pixel, covering none
        {-3.0f, -2.25f, 5.75f, 4.0f},  // clipped at the bitmap edge
        {7.0f, 6.0f, 3.0f, 9.0f},      // inverted: nothing
        {9.999f, 0.0f, 16.0f, 1e9f},   // far past the bottom
    };
    for (const Rect& r : cases) {
        auto b = NewBitmap(12, 10, kWhite);
        Canvas c(*b);
        c.DrawRect(r, Fill(kBlack));
        ExpectPixels(*b, [&](int x, int y) { return CentreIn(r, x, y); }, kBlack, kWhite,
                     "rect " + std::to_string(r.left) + "," + std::to_string(r.top));
    }
}

TEST(RasterCanvas, AdjacentFractionalRectanglesNeitherOverlapNorLeaveGaps) {
    // Bars of width 1.3 side by side: each column belongs to exactly one bar.
    auto b = NewBitmap(20, 2, 0);
    Canvas c(*b);
    Paint p = Fill(0xFF010101u);
    p.blendMode = BlendMode::Plus;
    for (int i = 0; i < 15; ++i) c.DrawRect({i * 1.3f, 0, (i + 1) * 1.3f, 2}, p);
    for (int x = 0; x < 19; ++x) EXPECT_EQ(b->GetPixel(x, 0), 0xFF010101u) << x;
}

// DrawRect writes opaque fills of axis-aligned rectangles straight into the
// pixels; the same rectangle as a path takes the general fill. Both must
// cover the same pixels under scales, mirrors, quarter turns and clips.
TEST(RasterCanvas, DirectRectangleFillsMatchTheGeneralFill) {
    const Matrix matrices[] = {
        Matrix{},
        Matrix::Translate(0.3f, -1.7f),
        Matrix::Make(1.7f, 0, 2.25f, 0, 0.6f, 0.5f),
        Matrix::Make(-1.3f, 0, 30.1f, 0, 1, 0),       // mirrored
        Matrix::Make(0, -1, 29.5f, 1, 0, 0.25f),      // quarter turn
        Matrix::Make(0, 1.5f, -0.75f, -0.5f, 0, 24.f),  // three quarters, scaled
        Matrix::Make(1, 0.3f, 0, 0.2f, 1, 0),            // skewed: the general path
    };
    const Rect rects[] = {
        {1.5f, 1.5f, 4.5f, 4.5f}, {0.49f, 0.51f, 13.49f, 3.51f}, {2.2f, 3.7f, 2.8f, 19.1f},
        {-3.0f, -2.25f, 25.75f, 4.0f}, {9.999f, 0.0f, 16.0f, 1e9f}, {5, 5, 5.2f, 5.2f},
        {std::nanf(""), 2, 5, 6} /* not finite: the general path */,
        // A line through the first pixel row of the next two bars only (the
        // second row must not take the first's filled pixels between them).
        {0, 14.5f, 31, 15.5f}, {3, 14, 5, 16}, {8, 14, 9.5f, 16},
        // One row of bars sharing top and bottom, broken by an empty and a
        // non-finite one.
        {3, 10, 5, 12.5f}, {6, 10, 6, 12.5f}, {7.5f, 10, 9.25f, 12.5f}, {std::nanf(""), 10, 11, 12.5f},
        {12, 10, 14, 12.5f}, {15.5f, 10, 29, 12.5f},
    };
    for (size_t mi = 0; mi < std::size(matrices); ++mi) {
        for (const int clipped : {0, 1, 2}) {  // none, one box, a region of several boxes
            auto direct = NewBitmap(31, 23, kWhite), general = NewBitmap(31, 23, kWhite);
            auto batched = NewBitmap(31, 23, kWhite);
            Canvas cd(*direct), cg(*general), cb(*batched);
            for (Canvas* c : {&cd, &cg, &cb}) {
                if (clipped > 0) c->ClipRect({2, 3, 17, 20});
                if (clipped > 1) c->ClipRect({6, 8, 9, 11}, ClipOp::Difference);
                c->SetMatrix(matrices[mi]);
            }
            for (const Rect& r : rects) {
                cd.DrawRect(r, Fill(kBlue));
                Path p;
                p.AddRect(r);
                cg.DrawPath(p, Fill(kBlue));
            }
            cb.FillRects(rects, Fill(kBlue));
            const Rect over[] = {{0, 0, 3, 3}};
            cb.FillRects(over, Fill(kRed));
            cd.DrawRect({0, 0, 3, 3}, Fill(kRed));  // over earlier fills
            Path p;
            p.AddRect({0, 0, 3, 3});
            cg.DrawPath(p, Fill(kRed));
            for (int y = 0; y < 23; ++y) {
                for (int x = 0; x < 31; ++x) {
                    ASSERT_EQ(direct->GetPixel(x, y), general->GetPixel(x, y))
                        << "matrix " << mi << " clip " << clipped << " at " << x << "," << y;
                    ASSERT_EQ(batched->GetPixel(x, y), general->GetPixel(x, y))
                        << "batch, matrix " << mi << " clip " << clipped << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(RasterCanvas, BarsOverAClearedPictureKeepWhatWasDrawnBetween) {
    // Rows left alike by a clear take the first row's bars without being
    // compared; whatever changed a row since (through the canvas or the
    // bitmap) must survive the bars. Expected: the pixels just before the
    // bars, with the bars' columns filled on every row.
    const std::function<void(Bitmap&, Canvas&)> between[] = {
        [](Bitmap&, Canvas&) {},
        [](Bitmap&, Canvas& c) {
            Path p;
            p.AddRect({2, 3, 29, 5});
            c.DrawPath(p, Fill(kRed));
        },
        [](Bitmap& b, Canvas&) { b.Row(7)[11] = kRed; },
        [](Bitmap& b, Canvas&) {
            b.Pixels()[9 * (b.Stride() / 4) + 4] = kRed;
            b.NotifyPixelsChanged();
        },
        [](Bitmap&, Canvas& c) {
            const Rect some[] = {{0, 2, 31, 4}};  // bars on some rows only
            c.FillRects(some, Fill(kRed));
        },
        [](Bitmap&, Canvas& c) {
            c.Save();
            c.ClipRect({5, 5, 9, 9});
            c.Clear(kRed);
            c.Restore();
        },
    };
    const Rect bars[] = {{1, 0, 3, 23}, {4, 0, 4.5f, 23}, {6, 0, 10, 23}, {20, 0, 21, 23}};
    auto inBar = [&](int x) {
        for (const Rect& r : bars) {
            if (x + 0.5f >= r.left && x + 0.5f < r.right) return true;
        }
        return false;
    };
    // After the bars, a later canvas on the same bitmap draws over some rows.
    auto after = [](Canvas& c) {
        Path p;
        p.AddRect({0, 20, 31, 22});
        c.DrawPath(p, Fill(kRed));
    };
    for (const uint32_t back : {kWhite, 0xFF336699u}) {  // memset clear, word fill
        for (size_t i = 0; i < std::size(between); ++i) {
            // The expected pixels come from a twin whose rows cannot be
            // deferred (its surface has a second owner), read before the bars;
            // the bitmap under test is read only at the end.
            auto twin = NewBitmap(31, 23), b = NewBitmap(31, 23);
            cairo_surface_t* held = cairo_surface_reference(twin->Surface());
            std::vector<uint32_t> before;
            {
                Canvas t(*twin);
                t.Clear(back);
                between[i](*twin, t);
                before = twin->ReadPixels();
            }
            cairo_surface_destroy(held);
            {
                Canvas c(*b);
                c.Clear(back);
                between[i](*b, c);
                c.FillRects(bars, Fill(kBlack));
                const Rect more[] = {{24, 0, 26, 23}};  // a second call over rows still alike
                c.FillRects(more, Fill(kBlue));
            }
            {
                Canvas c(*b);
                after(c);
            }
            for (int y = 0; y < 23; ++y) {
                for (int x = 0; x < 31; ++x) {
                    const uint32_t want = (y == 20 || y == 21) ? kRed
                                          : inBar(x)           ? kBlack
                                          : (x == 24 || x == 25) ? kBlue
                                                                 : before[y * 31 + x];
                    ASSERT_EQ(b->GetPixel(x, y), want) << "case " << i << " back " << std::hex << back << " at "
                                                       << std::dec << x << "," << y;
                }
            }
        }
    }
}

TEST(RasterCanvas, BatchedFillsOfOtherPaintsMatchOneByOne) {
    // Translucent, anti-aliased and stroked paints leave the direct fill;
    // the batch must still draw each rectangle as DrawRect does (and skip
    // inverted rectangles as it does with an opaque fill).
    Paint translucent = Fill(0x80FF0000u);
    Paint smooth = Fill(kBlue, true);
    Paint stroke = Fill(kBlack);
    stroke.style = PaintStyle::Stroke;
    stroke.strokeWidth = 1.5f;
    const Rect rects[] = {{1.25f, 1.5f, 9.5f, 6.75f}, {4, 3, 14, 12}, {10.5f, 2, 12, 15}, {9, 9, 5, 5}};
    for (const Paint& paint : {translucent, smooth, stroke, Fill(kBlack)}) {
        auto single = NewBitmap(17, 17, kWhite), batched = NewBitmap(17, 17, kWhite);
        Canvas cs(*single), cb(*batched);
        for (const Rect& r : rects) cs.DrawRect(r, paint);
        cb.FillRects(rects, paint);
        for (int y = 0; y < 17; ++y) {
            for (int x = 0; x < 17; ++x) ASSERT_EQ(batched->GetPixel(x, y), single->GetPixel(x, y)) << x << "," << y;
        }
    }
}

TEST(RasterCanvas, MatrixSaveAndRestore) {
    auto b = NewBitmap(20, 20, kWhite);
    Canvas c(*b);
    EXPECT_EQ(c.Save(), 1);
    c.Translate(10, 5);
    c.Scale(2, 3);
    EXPECT_EQ(c.TotalMatrix(), Matrix::Make(2, 0, 10, 0, 3, 5));
    c.ClipRect({0, 0, 2, 2});  // device (10, 5) - (14, 11)
    c.DrawRect({-10, -10, 10, 10}, Fill(kRed));
    c.Restore();
    EXPECT_TRUE(c.TotalMatrix().IsIdentity());
    ExpectPixels(*b, [](int x, int y) { return x >= 10 && x < 14 && y >= 5 && y < 11; }, kRed, kWhite, "scaled clip");
    c.DrawRect({0, 0, 1, 1}, Fill(kBlue));  // clip is lifted again
    EXPECT_EQ(b->GetPixel(0, 0), kBlue);

    c.SetMatrix(Matrix::Make(0, -1, 20, 1, 0, 0));  // turn by 90 degrees
    c.Concat(Matrix::Translate(1, 2));
    EXPECT_EQ(c.TotalMatrix(), Matrix::Make(0, -1, 18, 1, 0, 1));
    c.RestoreToCount(1);
    EXPECT_EQ(c.SaveCount(), 1);
}

TEST(RasterCanvas, ClearReplacesInsideTheClipOnly) {
    auto b = NewBitmap(10, 10, kRed);
    Canvas c(*b);
    c.Scale(2, 2);  // the matrix does not move a clear, but does move the clip rectangle
    c.ClipRect({1, 1, 3, 2});
    c.Clear(0x80123456u);
    ExpectPixels(*b, [](int x, int y) { return x >= 2 && x < 6 && y >= 2 && y < 4; }, 0x80123456u, kRed, "clear");
    c.ClipRegion(Region(IRect{-4194304, -4194304, 4194304, 4194304}), ClipOp::Replace);
    c.Clear(0);
    ExpectPixels(*b, [](int, int) { return true; }, 0, 0, "clear all");
}

// Two shapes whose pixel sets are known by brute force: a rectangle and a
// triangle (no pixel centre lies on the triangle's edges).
const Rect kClipRectA{2, 3, 14, 11};
Path TriangleB() {
    Path p;
    p.MoveTo(5.1f, 0.2f).LineTo(17.7f, 13.3f).LineTo(1.3f, 12.9f).Close();
    return p;
}
bool InTriangle(float px, float py) {
    const float xs[3] = {5.1f, 17.7f, 1.3f}, ys[3] = {0.2f, 13.3f, 12.9f};
    bool in = false;
    for (int i = 0, j = 2; i < 3; j = i++) {
        if ((ys[i] > py) != (ys[j] > py) && px < (xs[j] - xs[i]) * (py - ys[i]) / (ys[j] - ys[i]) + xs[i]) in = !in;
    }
    return in;
}

bool Combine(RegionOp op, bool a, bool b) {
    switch (op) {
        case RegionOp::Difference: return a && !b;
        case RegionOp::Intersect: return a && b;
        case RegionOp::Union: return a || b;
        case RegionOp::Xor: return a != b;
        case RegionOp::ReverseDifference: return b && !a;
        case RegionOp::Replace: return b;
    }
    return false;
}

constexpr RegionOp kOps[] = {RegionOp::Difference, RegionOp::Intersect, RegionOp::Union,
                             RegionOp::Xor, RegionOp::ReverseDifference, RegionOp::Replace};

TEST(RasterCanvas, EveryClipOperationGivesTheCombinedPixelSet) {
    for (RegionOp op : kOps) {
        auto b = NewBitmap(16, 14, kWhite);
        Canvas c(*b);
        c.ClipRect(kClipRectA);
        c.ClipPath(TriangleB(), op);
        c.Clear(kBlack);
        ExpectPixels(*b, [&](int x, int y) {
            return Combine(op, CentreIn(kClipRectA, x, y), InTriangle(x + 0.5f, y + 0.5f));
        }, kBlack, kWhite, "clip op " + std::to_string(int(op)));
        // The same through a region.
        auto b2 = NewBitmap(16, 14, kWhite);
        Canvas c2(*b2);
        c2.ClipRect(kClipRectA);
        Region r;
        r.SetPath(TriangleB(), Region(IRect{0, 0, 100, 100}));
        c2.ClipRegion(r, op);
        c2.Clear(kBlack);
        EXPECT_EQ(b->ReadPixels(), b2->ReadPixels()) << int(op);
    }
}

TEST(RasterCanvas, DashedStrokeAlternatesOnAndOff) {
    auto b = NewBitmap(24, 6, kWhite);
    Canvas c(*b);
    Paint p = Fill(kBlack);
    p.style = PaintStyle::Stroke;
    p.strokeWidth = 2;
    p.pathEffect = MakeDashEffect({4, 2}, 1);  // starts one unit into the first dash
    c.DrawLine(0, 3, 24, 3, p);
    for (int x = 0; x < 24; ++x) {
        const int phase = (x + 1) % 6;
        EXPECT_EQ(b->GetPixel(x, 2), phase < 4 ? kBlack : kWhite) << x;
        EXPECT_EQ(b->GetPixel(x, 3), phase < 4 ? kBlack : kWhite) << x;
        EXPECT_EQ(b->GetPixel(x, 0), kWhite);
        EXPECT_EQ(b->GetPixel(x, 5), kWhite);
    }
    EXPECT_FALSE(MakeDashEffect({4}, 0));
    EXPECT_FALSE(MakeDashEffect({0, 0}, 0));
    EXPECT_FALSE(MakeDashEffect({1, -1}, 0));

    // A sum of two dash patterns draws both.
    auto s = NewBitmap(24, 6, kWhite);
    Canvas cs(*s);
    p.pathEffect = MakeSumEffect(MakeDashEffect({2, 10}, 0), MakeDashEffect({2, 10}, 6));
    cs.DrawLine(0, 3, 24, 3, p);
    for (int x = 0; x < 24; ++x) EXPECT_EQ(s->GetPixel(x, 3), (x % 6) < 2 ? kBlack : kWhite) << x;

    // Dashes longer than any picture (cairo's stroker fails on them) draw solid.
    auto huge = NewBitmap(24, 6, kWhite);
    Canvas ch(*huge);
    p.strokeWidth = 6e37f;
    p.pathEffect = MakeDashEffect({1.9e38f, 6e37f}, 0);
    ch.DrawLine(0, 3, 24, 3, p);
    EXPECT_EQ(huge->GetPixel(12, 3), kBlack);
    // A stroke far wider than the picture covers it all.
    auto wide = NewBitmap(24, 6, kWhite);
    Canvas cw(*wide);
    p.pathEffect.reset();
    p.strokeWidth = 3e12f;
    p.join = StrokeJoin::Round;
    p.cap = StrokeCap::Round;
    cw.DrawLine(2, 3, 20, 3, p);
    EXPECT_EQ(wide->GetPixel(0, 0), kBlack);
    EXPECT_EQ(wide->GetPixel(23, 5), kBlack);
}

TEST(RasterCanvas, HairlineIsOnePixelWhateverTheScale) {
    auto b = NewBitmap(10, 10, kWhite);
    Canvas c(*b);
    c.Scale(4, 4);
    Paint p = Fill(kBlack);
    p.style = PaintStyle::Stroke;
    p.strokeWidth = 0;
    c.DrawLine(0, 1.125f, 2.5f, 1.125f, p);  // device y = 4.5: row 4
    int dark = 0;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) dark += b->GetPixel(x, y) == kBlack;
    }
    EXPECT_EQ(dark, 10);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(b->GetPixel(x, 4), kBlack);
}

TEST(RasterCanvas, LinearGradientInEachTileMode) {
    // Black at x = 10 to white at x = 20; sampled at pixel centres.
    struct Case {
        TileMode mode;
        float x;
        int expected;  // grey level, -1: transparent
    };
    const Case cases[] = {
        {TileMode::Clamp, 5.5f, 0},     {TileMode::Clamp, 25.5f, 255},  {TileMode::Clamp, 15.5f, 140},
        {TileMode::Repeat, 5.5f, 140},  {TileMode::Repeat, 27.5f, 191}, {TileMode::Mirror, 5.5f, 115},
        {TileMode::Mirror, 27.5f, 64},  {TileMode::Decal, 5.5f, -1},    {TileMode::Decal, 12.5f, 64},
    };
    for (const Case& k : cases) {
        auto b = NewBitmap(32, 2, 0);
        Canvas c(*b);
        Paint p;
        p.shader = MakeLinearGradient({10, 0}, {20, 0}, {kBlack, kWhite}, {}, k.mode);
        ASSERT_TRUE(p.shader);
        c.DrawRect({0, 0, 32, 2}, p);
        const uint32_t px = b->GetPixel(int(k.x), 1);
        if (k.expected < 0) {
            EXPECT_EQ(px >> 24, 0u) << int(k.mode);
        } else {
            EXPECT_EQ(px >> 24, 255u);
            EXPECT_NEAR(int(px & 0xFF), k.expected, 3) << int(k.mode) << " at " << k.x;
        }
    }
    // Positions and a local matrix: red until 0.25, blue from 0.75 of a gradient that the
    // matrix stretches twofold.
    auto b = NewBitmap(40, 1, 0);
    Canvas c(*b);
    Paint p;
    const Matrix local = Matrix::Scale(2, 1);
    p.shader = MakeLinearGradient({0, 0}, {20, 0}, {kRed, kRed, kBlue, kBlue}, {0, 0.25f, 0.75f, 1}, TileMode::Clamp,
                                  &local);
    c.DrawRect({0, 0, 40, 1}, p);
    EXPECT_EQ(b->GetPixel(9, 0), kRed);
    EXPECT_EQ(b->GetPixel(31, 0), kBlue);
    EXPECT_NE(b->GetPixel(20, 0), kRed);
    EXPECT_FALSE(MakeLinearGradient({0, 0}, {1, 0}, {kRed}, {}, TileMode::Clamp));
    EXPECT_FALSE(MakeLinearGradient({0, 0}, {1, 0}, {kRed, kBlue}, {0.5f}, TileMode::Clamp));
}

std::unique_ptr<Bitmap> Checker2x2() {
    // (0,0) red, (1,0) green, (0,1) blue, (1,1) white
    auto b = Bitmap::Make(ImageInfo::Make(2, 2, kNative32, AlphaType::Premul));
    const uint32_t px[4] = {kRed, 0xFF00FF00u, kBlue, kWhite};
    b->WritePixels(px);
    return b;
}

TEST(RasterCanvas, BitmapShaderTilesPerAxis) {
    auto tile = Checker2x2();
    auto b = NewBitmap(8, 8, 0);
    Canvas c(*b);
    Paint p;
    p.shader = MakeBitmapShader(tile.get(), TileMode::Mirror, TileMode::Repeat, Sampling{});
    c.DrawRect({0, 0, 8, 8}, p);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int tx = (x / 2) % 2 ? 1 - x % 2 : x % 2;  // mirrored every other tile
            const int ty = y % 2;
            EXPECT_EQ(b->GetPixel(x, y), tile->GetPixel(tx, ty)) << x << "," << y;
        }
    }
    // Local matrix: each tile pixel covers 3 x 3 device pixels, starting at (1, 1).
    auto d = NewBitmap(13, 13, 0);
    Canvas cd(*d);
    const Matrix local = Matrix::Make(3, 0, 1, 0, 3, 1);
    p.shader = MakeBitmapShader(tile.get(), TileMode::Repeat, TileMode::Repeat, Sampling{}, &local);
    cd.DrawRect({0, 0, 13, 13}, p);
    EXPECT_EQ(d->GetPixel(1, 1), kRed);
    EXPECT_EQ(d->GetPixel(3, 3), kRed);
    EXPECT_EQ(d->GetPixel(4, 1), 0xFF00FF00u);
    EXPECT_EQ(d->GetPixel(1, 4), kBlue);
    EXPECT_EQ(d->GetPixel(0, 0), kWhite);  // wraps around
    EXPECT_EQ(d->GetPixel(7, 7), kRed);
}

TEST(RasterCanvas, ColourMatrixAndBlendFilters) {
    auto src = Bitmap::Make(ImageInfo::Make(2, 1, kNative32, AlphaType::Premul));
    const uint32_t px[2] = {0xFF336699u, 0x80FF0000u};
    src->WritePixels(px);
    // Swap red and blue, then add 0.2 to green.
    const std::array<float, 20> swap{0, 0, 1, 0, 0, 0, 1, 0, 0, 0.2f, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    auto out = NewBitmap(2, 1, 0);
    {
        Canvas c(*out);
        Paint p;
        p.colorFilter = MakeColorMatrixFilter(swap);
        c.DrawBitmap(*src, 0, 0, &p);
    }
    EXPECT_EQ(out->GetPixel(0, 0), 0xFF999933u);
    EXPECT_EQ(out->GetPixel(1, 0) >> 24, 0x80u);
    EXPECT_NEAR(int(out->GetPixel(1, 0) & 0xFF), 255, 2);
    EXPECT_NEAR(int((out->GetPixel(1, 0) >> 8) & 0xFF), 51, 2);
    EXPECT_NEAR(int((out->GetPixel(1, 0) >> 16) & 0xFF), 0, 2);

    // Destination-in with white at alpha 128 halves every channel (premultiplied).
    auto half = NewBitmap(2, 1, 0);
    {
        Canvas c(*half);
        Paint p;
        p.colorFilter = MakeBlendFilter(0x80FFFFFFu, BlendMode::DstIn);
        c.DrawBitmap(*src, 0, 0, &p);
    }
    EXPECT_EQ(half->GetPixel(0, 0) >> 24, 0x80u);
    EXPECT_NEAR(int((half->GetPixel(0, 0) >> 16) & 0xFF), 0x33, 2);
    EXPECT_NEAR(int(half->GetPixel(1, 0) >> 24), 0x40, 1);
}

TEST(RasterCanvas, BlendModesStayInsideTheShape) {
    for (BlendMode mode : {BlendMode::Src, BlendMode::SrcIn, BlendMode::DstIn, BlendMode::DstATop, BlendMode::SrcOut,
                           BlendMode::Clear}) {
        auto b = NewBitmap(6, 6, kRed);
        Canvas c(*b);
        c.DrawRect({2, 2, 4, 4}, Fill(0x800000FFu));
        EXPECT_EQ(b->GetPixel(0, 0), kRed) << int(mode);
        Paint p = Fill(0x800000FFu);
        p.blendMode = mode;
        auto fresh = NewBitmap(6, 6, kRed);
        Canvas cf(*fresh);
        cf.DrawRect({2, 2, 4, 4}, p);
        EXPECT_EQ(fresh->GetPixel(1, 1), kRed) << int(mode);
        EXPECT_EQ(fresh->GetPixel(4, 4), kRed) << int(mode);
        const uint32_t inside = fresh->GetPixel(2, 2);
        switch (mode) {
            case BlendMode::Src: EXPECT_EQ(inside, 0x800000FFu); break;
            case BlendMode::SrcIn: EXPECT_EQ(inside, 0x800000FFu); break;
            case BlendMode::DstIn: EXPECT_EQ(inside, 0x80FF0000u); break;
            case BlendMode::DstATop: EXPECT_EQ(inside >> 24, 0x80u); break;
            case BlendMode::SrcOut: EXPECT_EQ(inside, 0u); break;
            case BlendMode::Clear: EXPECT_EQ(inside, 0u); break;
            default: break;
        }
    }
}

TEST(RasterCanvas, ImageThroughARotationLandsExactly) {
    // A 3 x 2 picture drawn through the map that turns it by 90 degrees
    // clockwise into a 2 x 3 target: (0,0) -> (H,0), (W,0) -> (H,W), (0,H) -> (0,0).
    auto img = Bitmap::Make(ImageInfo::Make(3, 2, ColorType::Rgba8888, AlphaType::Premul));
    std::vector<uint32_t> px(6);
    for (int i = 0; i < 6; ++i) px[size_t(i)] = 0xFF000000u | uint32_t(i * 40);
    img->WritePixels(px);
    auto t = NewBitmap(2, 3, 0);
    Canvas c(*t);
    const float W = 3, H = 2;
    c.Save();
    c.Concat(Matrix::Make((H - H) / W, (0 - H) / H, H, (W - 0) / W, (0 - 0) / H, 0));
    c.DrawImageRect(*img, {0, 0, W, H}, {0, 0, W, H}, Sampling{});
    c.Restore();
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 2; ++x) EXPECT_EQ(t->GetPixel(x, y), img->GetPixel(y, 1 - x)) << x << "," << y;
    }
}

TEST(RasterCanvas, MirroredCopyThroughANegativeScale) {
    auto img = Bitmap::Make(ImageInfo::Make(4, 3, ColorType::Rgba8888, AlphaType::Premul));
    std::vector<uint32_t> px(12);
    for (int i = 0; i < 12; ++i) px[size_t(i)] = 0xFF000000u | uint32_t(i * 20) << 8;
    img->WritePixels(px);
    auto t = NewBitmap(4, 3, 0);
    Canvas c(*t);
    c.Scale(-1, -1);
    c.DrawImageRect(*img, {0, 0, 4, 3}, {-4, -3, 0, 0}, Sampling{});
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(t->GetPixel(x, y), img->GetPixel(3 - x, 2 - y)) << x << "," << y;
    }
}

TEST(RasterCanvas, DrawImageRectScalesASourceRectangle) {
    auto img = Checker2x2();
    auto t = NewBitmap(8, 4, 0);
    Canvas c(*t);
    c.DrawImageRect(*img, {1, 0, 2, 2}, {0, 0, 4, 4}, Sampling{});  // right column, 4x wider
    c.DrawBitmap(*img, 5, 1);
    EXPECT_EQ(t->GetPixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(t->GetPixel(3, 1), 0xFF00FF00u);
    EXPECT_EQ(t->GetPixel(3, 2), kWhite);
    EXPECT_EQ(t->GetPixel(4, 0), 0u);
    EXPECT_EQ(t->GetPixel(5, 1), kRed);
    EXPECT_EQ(t->GetPixel(6, 2), kWhite);
    EXPECT_EQ(t->GetPixel(7, 1), 0u);
    // A paint's alpha fades the image.
    auto f = NewBitmap(2, 2, 0);
    Canvas cf(*f);
    Paint half;
    half.color = 0x80000000u;
    cf.DrawBitmap(*img, 0, 0, &half);
    EXPECT_EQ(f->GetPixel(0, 0), 0x80FF0000u);
}

TEST(RasterCanvas, InverseFillsCoverTheOutside) {
    for (bool aa : {false, true}) {
        auto b = NewBitmap(8, 8, kWhite);
        Canvas c(*b);
        c.ClipRect({0, 0, 8, 6});
        Path p;
        p.AddRect({2, 2, 5, 5});
        p.SetFillType(FillType::InverseWinding);
        c.DrawPath(p, Fill(kBlack, aa));
        ExpectPixels(*b, [](int x, int y) { return y < 6 && !(x >= 2 && x < 5 && y >= 2 && y < 5); }, kBlack, kWhite,
                     aa ? "anti-aliased" : "aliased");
    }
}

TEST(RasterCanvas, AntiAliasedEdgesArePartial) {
    auto b = NewBitmap(4, 1, kWhite);
    Canvas c(*b);
    c.DrawRect({0.5f, 0, 2.5f, 1}, Fill(kBlack, true));
    EXPECT_NEAR(int(b->GetPixel(0, 0) & 0xFF), 128, 2);
    EXPECT_EQ(b->GetPixel(1, 0), kBlack);
    EXPECT_NEAR(int(b->GetPixel(2, 0) & 0xFF), 128, 2);
    EXPECT_EQ(b->GetPixel(3, 0), kWhite);
}

TEST(RasterCanvas, StrokeJoinsAndCaps) {
    // Square caps reach half the width past each end; butt caps do not.
    for (StrokeCap cap : {StrokeCap::Butt, StrokeCap::Square}) {
        auto b = NewBitmap(12, 5, kWhite);
        Canvas c(*b);
        Paint p = Fill(kBlack);
        p.style = PaintStyle::Stroke;
        p.strokeWidth = 2;
        p.cap = cap;
        c.DrawLine(3, 2, 9, 2, p);
        EXPECT_EQ(b->GetPixel(2, 1), cap == StrokeCap::Square ? kBlack : kWhite);
        EXPECT_EQ(b->GetPixel(3, 1), kBlack);
        EXPECT_EQ(b->GetPixel(8, 2), kBlack);
        EXPECT_EQ(b->GetPixel(9, 2), cap == StrokeCap::Square ? kBlack : kWhite);
    }
    // A miter corner fills the outer square of a right angle; a bevel cuts it.
    for (StrokeJoin join : {StrokeJoin::Miter, StrokeJoin::Bevel}) {
        auto b = NewBitmap(12, 12, kWhite);
        Canvas c(*b);
        Paint p = Fill(kBlack);
        p.style = PaintStyle::Stroke;
        p.strokeWidth = 4;
        p.join = join;
        Path path;
        path.MoveTo(4, 10).LineTo(4, 4).LineTo(10, 4);
        c.DrawPath(path, p);
        EXPECT_EQ(b->GetPixel(2, 2), join == StrokeJoin::Miter ? kBlack : kWhite);
        EXPECT_EQ(b->GetPixel(4, 4), kBlack);
    }
}

TEST(RasterCanvas, DegenerateInputDrawsNothingAndDoesNotFail) {
    auto b = NewBitmap(8, 8, kWhite);
    Canvas c(*b);
    Paint stroke = Fill(kBlack, true);
    stroke.style = PaintStyle::Stroke;
    stroke.strokeWidth = 3;
    Path nan;
    nan.MoveTo(0, 0).LineTo(NAN, 4).LineTo(4, 4);
    c.DrawPath(nan, Fill(kBlack));
    c.DrawPath(nan, stroke);
    c.DrawRect({0, 0, NAN, 4}, Fill(kBlack));
    stroke.strokeWidth = INFINITY;
    c.DrawLine(0, 0, 8, 8, stroke);
    c.Save();
    c.Scale(0, 1);
    c.DrawRect({0, 0, 8, 8}, Fill(kBlack));
    c.Restore();
    ExpectPixels(*b, [](int, int) { return true; }, kWhite, kWhite, "nothing drawn");
    // Enormous coordinates are clipped to the bitmap.
    stroke.strokeWidth = 2;
    c.DrawLine(-1e9f, 4, 1e9f, 4, stroke);
    c.DrawRect({-3e30f, -3e30f, 3e30f, 2}, Fill(kRed));
    EXPECT_EQ(b->GetPixel(7, 4), kBlack);
    EXPECT_EQ(b->GetPixel(7, 1), kRed);
    EXPECT_EQ(b->GetPixel(7, 7), kWhite);
    // An empty clip stops every draw.
    c.ClipRect({2, 2, 2, 6});
    EXPECT_TRUE(c.IsClipEmpty());
    c.Clear(0);
    EXPECT_EQ(b->GetPixel(2, 2), kWhite);
}

}  // namespace
}  // namespace zelkar::raster
