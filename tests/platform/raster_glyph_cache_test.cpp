// Glyphs taken from the per-thread cache give exactly the pixels of filling
// their outlines: each case draws the same glyphs on two bitmaps, one by
// filling every outline, the other from the cache where it takes them, and
// compares every pixel word. Glyphs repeat at whole-pixel shifts (cache
// hits), overlap (the cache must refuse), sit on bars or under a cutting
// clip, in opaque and translucent colours on several backgrounds.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/raster/canvas.hpp"
#include "platform/raster/glyph_cache.hpp"
#include "platform/raster/typeface.hpp"

namespace zelkar::raster {
namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Case {
    const char* name;
    uint32_t background;  // unpremultiplied ARGB
    uint32_t colour;
    bool bars;          // bars under the text
    bool clipped;       // a clip rectangle through the text
    bool overlapping;   // glyphs drawn over each other
    float translateX;   // canvas matrix
    float translateY;
};

struct Outcome {
    int cached = 0;
    int filled = 0;
};

// Draws rows of glyphs on both canvases: the reference fills, the other
// takes the cache first.
Outcome DrawBoth(const Case& c, Canvas& reference, Canvas& cached, uint32_t seed) {
    const Font font(Typeface::MakeFromFile(kDejaVu), 0);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> fraction(0, 1);
    const std::u16string glyphs = u"0123456789ItemCODE-()Wgjy@%";
    Outcome out;
    for (Canvas* canvas : {&reference, &cached}) {
        canvas->Clear(c.background);
        canvas->Translate(c.translateX, c.translateY);
        if (c.clipped) canvas->ClipRect(Rect{10.5f, 4, 170, 90});
        if (c.bars) {
            Paint bar;
            bar.color = 0xFF000000u;
            for (int x = 0; x < 200; x += 7) canvas->DrawRect(Rect{float(x), 20, float(x) + 3, 60}, bar);
        }
    }
    for (int row = 0; row < 6; ++row) {
        Font f = font;
        f.SetSize(8 + 4.5f * float(row));
        // A few fractional phases, each met again at whole-pixel shifts.
        const float phaseX = fraction(rng), phaseY = fraction(rng);
        const float baseline = 14 + 15 * float(row) + phaseY;
        float x = 2 + phaseX;
        for (int k = 0; k < 14; ++k) {
            const std::u16string one(1, glyphs[rng() % glyphs.size()]);
            Paint paint;
            paint.color = c.colour;
            paint.antiAlias = true;
            const Path path = f.TextPath(one, x, baseline);
            reference.DrawPath(path, paint);
            if (FillGlyphFromCache(cached, path, paint)) {
                ++out.cached;
            } else {
                cached.DrawPath(path, paint);
                ++out.filled;
            }
            x += c.overlapping ? f.Size() * 0.25f : std::ceil(f.MeasureText(one)) + 1.0f;
            if (x > 180) x = 2 + phaseX + float(k % 3);
        }
    }
    return out;
}

TEST(GlyphCache, GivesThePixelsOfTheFill) {
    const Case cases[] = {
        {"black on white", 0xFFFFFFFFu, 0xFF000000u, false, false, false, 0, 0},
        {"colour on grey", 0xFF808080u, 0xFF2050E0u, false, false, false, 0, 0},
        {"translucent on transparent", 0x00000000u, 0x80FF0000u, false, false, false, 0, 0},
        {"translated canvas", 0xFFFFFFFFu, 0xFF000000u, false, false, false, 3.25f, 1.5f},
        {"over bars", 0xFFFFFFFFu, 0xFF106010u, true, false, false, 0, 0},
        {"cut by a clip", 0xFFFFFFFFu, 0xFF000000u, false, true, false, 0, 0},
        {"glyphs over each other", 0xFFFFFFFFu, 0xFF000000u, false, false, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = Bitmap::Make(ImageInfo::Make(200, 100, kNative32, AlphaType::Premul));
        auto b = Bitmap::Make(ImageInfo::Make(200, 100, kNative32, AlphaType::Premul));
        Outcome total;
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            Outcome o;
            {
                Canvas reference(*a), cached(*b);
                o = DrawBoth(c, reference, cached, seed);
            }
            total.cached += o.cached;
            total.filled += o.filled;
            ASSERT_EQ(a->ReadPixels(), b->ReadPixels()) << "seed " << seed;
        }
        EXPECT_GT(total.cached, 0);
        if (c.overlapping || c.bars || c.clipped) EXPECT_GT(total.filled, 0);
    }
}

// Outlines far beyond caption sizes are not cached (an entry would be a
// picture of their size): they fill as before.
TEST(GlyphCache, LeavesLargeOutlinesToTheFill) {
    auto b = Bitmap::Make(ImageInfo::Make(700, 700, kNative32, AlphaType::Premul));
    Canvas canvas(*b);
    canvas.Clear(0xFFFFFFFFu);
    const Font font(Typeface::MakeFromFile(kDejaVu), 600);
    Paint paint;
    paint.antiAlias = true;
    EXPECT_FALSE(FillGlyphFromCache(canvas, font.TextPath(u"W", 20, 600), paint));
    EXPECT_EQ(b->GetPixel(350, 300), 0xFFFFFFFFu);  // nothing drawn
}

}  // namespace
}  // namespace zelkar::raster
