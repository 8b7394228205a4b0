/*
 * Checks text measuring, line breaking and drawing, mostly by comparing one result with another.
 * The drawing tests take a bitmap from White, paint black text on it through a GraphicsContext and
 * look for dark pixels, with InkOf or a row scan, where the box and the font metrics say they
 * belong. The measuring tests set GraphicsContext results against each other or against a
 * FontPaint of the same face and size. The last two tests need no canvas: one shares the font
 * system between threads, the other examines Font itself.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "graphics/font.hpp"
#include "graphics/graphics_context.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics {
namespace {

using Box = GraphicsContext::TextBox;

// The context used for clearing ends with this function, so each test opens its own on the
// returned bitmap.
std::shared_ptr<BitmapImage> White(int w, int h) {
    auto image = std::make_shared<BitmapImage>(w, h, raster::ColorType::Rgba8888, 96, 96);
    GraphicsContext g(image);
    g.Clear(ArgbColor::FromArgb(0xFFFFFFFFu));
    return image;
}

Font MakeFont(const std::u16string& family, int32_t style, float size) {
    return Font(fonts::FontCollection::GetThreadInstance().GetFont(family, style), style, size);
}

// Reads the lowest byte alone, which is enough because the tests paint black on white: 0xFF000000
// gives 0 and counts, 0xFFFFFFFF gives 255 and does not. Antialiased pixels count once they are
// darker than half.
bool Inked(uint32_t argb) { return (argb & 0xFF) < 128; }

// Columns and rows holding dark pixels within a window.
struct Ink {
    // Start values that any real pixel replaces through min and max. With no ink, right stays -1
    // and right - left is hugely negative, so both "right >= 0" and a minimum extent fail as they
    // should.
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};
// The window excludes x1 and y1, and a negative value there means the image's own edge. The
// resulting right and bottom are inclusive, so a width is right + 1 - left. The window is not
// clamped to the image.
Ink InkOf(const BitmapImage& image, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
    if (x1 < 0) x1 = image.GetWidth();
    if (y1 < 0) y1 = image.GetHeight();
    Ink ink;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (Inked(image.GetPixel(x, y))) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

TEST(TextMeasuring, BoxesFollowTheRules) {
    auto image = White(10, 10);
    GraphicsContext g(image);
    Font font = MakeFont(u"DejaVu Sans", 0, 10);
    EXPECT_EQ(g.MeasureString(u"", &font).Width, 0);
    EXPECT_EQ(g.MeasureString(u"", &font).Height, 0);
    EXPECT_THROW(g.MeasureString(u"A", nullptr), ArgumentNullException);

    const FontPaint paint(font.Face().fullName, 0, 1, 10, 1);
    const float spacing = paint.font.GetMetrics().LineSpacing();
    EXPECT_FLOAT_EQ(g.MeasureString(u"A", &font).Height, spacing);

    // Trailing spaces count only with the flag (or no format at all).
    TextFormat measureSpaces;
    measureSpaces.SetFlags(TextFormat::kMeasureTrailingSpaces);
    const std::u16string text = u"AB ";
    const Box withFlag = g.MeasureTextBounds(&text, &font, &measureSpaces);
    // The default format leaves the space after "AB" out of the width, while the null format below
    // must equal the flagged result.
    const Box ink = g.MeasureTextBounds(&text, &font, &TextFormat::GetDefault());
    EXPECT_EQ(withFlag.left, 0);
    EXPECT_FLOAT_EQ(withFlag.right, paint.font.MeasureText(text));
    EXPECT_LT(ink.Width(), withFlag.Width());
    EXPECT_EQ(g.MeasureTextBounds(&text, &font, nullptr), withFlag);

    // Small sizes are measured at ten times and scaled back.
    Font half = MakeFont(u"DejaVu Sans", 0, 0.5f), five = MakeFont(u"DejaVu Sans", 0, 5);
    const std::u16string hello = u"Hello";
    const Box a = g.MeasureTextBounds(&hello, &half, nullptr), b = g.MeasureTextBounds(&hello, &five, nullptr);
    // 0.5 and 5 differ by a factor of ten, so measuring the small font at ten times its size must
    // give the larger font's box divided by ten.
    EXPECT_NEAR(a.Width(), b.Width() / 10, 1e-4);
    EXPECT_NEAR(a.top, b.top / 10, 1e-4);

    // Lines: the widest width and the summed heights.
    const std::u16string two = u"Hi\nHello\n";
    // "Hi" is narrower than "Hello", so the width is that of "Hello". The final line feed opens no
    // third line: the height is two lines, not three.
    const Box lines = g.MeasureTextBounds(&two, &font, nullptr);
    const Box one = g.MeasureTextBounds(&hello, &font, nullptr);
    EXPECT_NEAR(lines.Width(), one.Width(), 1e-4);
    EXPECT_NEAR(lines.Height(), 2 * one.Height(), 1e-4);
}

TEST(TextMeasuring, BreakingAndMerging) {
    auto image = White(10, 10);
    GraphicsContext g(image);
    Font font = MakeFont(u"DejaVu Sans", 0, 10);
    // No letter fits into 0.5, yet each line still takes one character, so breaking always moves
    // forward.
    const auto chars = g.BreakLines(u"abc", &font, nullptr, 0.5f);
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_EQ(chars[0].text, u"a");
    // Width is no limit here, so the pieces are the three words. Merging puts one space between
    // them, which is why the double space before "ef" comes back single.
    const auto words = g.BreakLines(u"ab cd  ef", &font, nullptr, 1000);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(GraphicsContext::MergeLines(words, 1000), std::vector<std::u16string>{u"ab cd ef"});
    // The extra 0.5 keeps rounding from pushing out the fourth letter but is too little for a
    // fifth. The unspaced text must therefore split inside the word, after "abcd".
    const float w = g.MeasureString(u"abcd", &font).Width;
    const auto split = g.BreakLines(u"abcdabcd", &font, nullptr, w + 0.5f);
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0].text, u"abcd");
    const auto fitted = g.MeasureStringFitted(u"abcd abcd abcd", &font, nullptr, w + 0.5f, 1);
    EXPECT_EQ(fitted.linesFilled, 1);
    // Four, not five: the space after the first "abcd" is not counted as fitted.
    EXPECT_EQ(fitted.charactersFitted, 4);
}

TEST(TextDrawing, AlignmentPlacesTheInk) {
    Font font = MakeFont(u"DejaVu Sans", 0, 14);
    SolidBrush black(ArgbColor::FromArgb(0xFF000000u));
    const std::u16string text = u"HELLO";
    for (int alignment : {0, 1, 2}) {
        auto image = White(260, 60);
        GraphicsContext g(image);
        TextFormat format;
        format.SetAlignment(alignment);
        format.SetLineAlignment(1);
        g.DrawString(&text, &font, &black, &format, 30, 10, 200, 40);
        const Ink ink = InkOf(*image);
        // Stops on an empty picture, before the start values of Ink enter the sums below.
        ASSERT_GE(ink.right, 0);
        const float inkCentre = (ink.left + ink.right + 1) / 2.0f;
        // The box runs from x = 30 to 230. Alignment 0 compares the left edge with 30, 1 the
        // centre with 130, and 2 the right edge with 230; the edges get more tolerance because
        // glyphs keep a little space at their sides.
        const float want[] = {30, 130, 230};
        const float got[] = {static_cast<float>(ink.left), inkCentre, static_cast<float>(ink.right + 1)};
        EXPECT_NEAR(got[alignment], want[alignment], alignment == 1 ? 1.0 : 1.5) << alignment;
        const float rowCentre = (ink.top + ink.bottom + 1) / 2.0f;
        EXPECT_NEAR(rowCentre, 30, 4) << alignment;  // the line box, not the cap height, is centred
    }
}

TEST(TextDrawing, FallbackDrawsCharactersTheFaceLacks) {
    Font font = MakeFont(u"DejaVu Sans", 0, 20);
    SolidBrush black(ArgbColor::FromArgb(0xFF000000u));
    auto image = White(200, 50);
    GraphicsContext g(image);
    // The last character lies beyond the 16-bit range and takes two UTF-16 units, so fallback also
    // has to cope with a surrogate pair.
    const std::u16string text = u"AB\u4E2D\U0001D400";
    g.DrawString(text, &font, &black, 5, 5);
    GraphicsContext probe(White(1, 1));
    const float ab = probe.MeasureString(u"AB", &font).Width;
    const FontPaint p(font.Face().fullName, 0, 1, 20, 1);
    // Begins past the advance of "AB", rounded up and one column further, so that the ink of "B"
    // cannot pass for the ideograph.
    const int start = static_cast<int>(std::ceil(5 + p.font.MeasureText(u"AB"))) + 1;
    const Ink cjk = InkOf(*image, start, 0, start + 24, 50);
    EXPECT_GE(cjk.right - cjk.left, 15) << ab;  // a whole ideograph, not a missing-glyph box gap
    EXPECT_GE(cjk.bottom - cjk.top, 15);
}

TEST(TextDrawing, UnderlineAndStrikeoutRows) {
    SolidBrush black(ArgbColor::FromArgb(0xFF000000u));
    const std::u16string text = u"_";
    // Returns, from top to bottom, the rows that are tinted in every column from 70 to 99. "xx"
    // starts at 10 and ends well before 70, so such a row can come only from a line drawn across
    // the box.
    auto lineRow = [&](int32_t style) {
        Font font = MakeFont(u"DejaVu Sans", style, 20);
        auto image = White(120, 60);
        GraphicsContext g(image);
        const std::u16string word = u"xx";
        g.DrawString(&word, &font, &black, nullptr, 10, 10, 100, 40);
        // A line spans the box: find a row inked across columns 70..100 (past the glyphs).
        std::vector<int> rows;
        for (int y = 0; y < 60; ++y) {
            bool all = true;
            // Anything under 250 is accepted, since a line falling between two pixel rows is
            // blended into grey on both.
            for (int x = 70; x < 100 && all; ++x) all = Inked(image->GetPixel(x, y)) || (image->GetPixel(x, y) & 0xFF) < 250;
            if (all) rows.push_back(y);
        }
        return rows;
    };
    // The control case: without a line style no row qualifies, so the glyphs do not reach the
    // scanned columns.
    EXPECT_TRUE(lineRow(0).empty());
    GraphicsContext probe(White(1, 1));
    Font font = MakeFont(u"DejaVu Sans", 0, 20);
    const std::u16string word = u"xx";
    const Box b = probe.MeasureTextBounds(&word, &font, nullptr);
    const FontPaint p(font.Face().fullName, 0, 1, 20, 1);
    // The shift that brings the measured top onto the box's top edge at 10; a top of -5 would give
    // 15.
    const float y0 = 10 - b.top;
    const float baseline = y0 + p.font.GetMetrics().descent;
    const auto under = lineRow(fonts::kStyleUnderline);
    ASSERT_FALSE(under.empty());
    EXPECT_NEAR(under.front(), baseline + 0.25f * b.bottom, 1.0);
    const auto strike = lineRow(fonts::kStyleStrikeout);
    ASSERT_FALSE(strike.empty());
    EXPECT_NEAR(strike.front(), y0, 1.0);
}

TEST(FontSystem, SharedByEightThreads) {
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    const std::u16string names[] = {u"Arial", u"DejaVu Serif", u"Unknown Family", u"WenQuanYi Zen Hei",
                                    u"Courier New", u"Liberation Sans Narrow", u"MS Gothic", u"Times"};
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop changes it while threads run. The rest is
        // captured by reference and outlives them thanks to the join below.
        threads.emplace_back([&, t] {
            auto& system = FontSystem::Instance();
            for (int i = 0; i < 40; ++i) {
                // At equal i the eight threads ask for eight different names. Over the run they
                // meet on the same names, and together they request each name in all four styles.
                const auto& name = names[(t + i) % 8];
                auto face = system.GetTypeface(name, i % 4);
                // Failures are counted in an atomic and checked after the join. "Unknown Family"
                // must yield a face too.
                if (!face) ++failures;
                auto found = system.Fallback().FindFaceForCodePoint(face.get(), 0x4E00 + i);
                if (!found.face) ++failures;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(FontObject, MetricsAndSyntheticStyles) {
    auto& registry = fonts::FontCollection::GetThreadInstance();
    auto regular = registry.GetFont(u"WenQuanYi Zen Hei", 0);
    // A regular face asked to be bold, so the weight has to be synthesised; each advance then
    // grows by 0.0008 of the size, 0.008 at size 10.
    Font bold(regular, fonts::kStyleBold, 10);
    EXPECT_TRUE(bold.NeedsSyntheticBold());
    EXPECT_TRUE(bold.GetMetrics().SpacingApplies());
    EXPECT_NEAR(bold.GetMetrics().GetAdvance('A', 10) - Font(regular, 0, 10).GetMetrics().GetAdvance('A', 10),
                10 * 0.0008f, 1e-5);
    Font realBold(registry.GetFont(u"DejaVu Sans", 1), 1, 10);
    EXPECT_FALSE(realBold.NeedsSyntheticBold());
    EXPECT_THROW(Font(nullptr, 0, 10), ArgumentNullException);
    bool kerned = false;
    Font plain(regular, 0, 10);
    const auto size = plain.MeasureText(u"", false, 0, kerned);
    EXPECT_EQ(size.width, 0);
    // Unlike MeasureString on the context, which gives height 0 for empty text, the font keeps its
    // cell height.
    EXPECT_EQ(size.height, plain.GetMetrics().GetCellHeight());
    EXPECT_THROW(FontUnitConverter::Convert(7, 1, 1), IndexOutOfRangeException);
    EXPECT_FLOAT_EQ(FontUnitConverter::Convert(3, 1, 4), 3);
}

}  // namespace
}  // namespace zelkar::graphics
