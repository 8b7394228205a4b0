/*
 * Checks pens and brushes and how they become raster paints, against tables of expected paint
 * fields, dash intervals and pixels. A pen goes through PenPaintBuilder together with a scale,
 * which also fills a PenStrokeSettings on request. A brush goes through BrushPaintFactory, which
 * picks the paint by the brush's kind and then needs the class to match. Hatch patterns are also
 * read straight from HatchPatternCache and decoded again to look at their pixels. That cache is
 * one instance for the whole program, so its test compares counts before and after instead of
 * expecting a fixed number.
 */
#include <gtest/gtest.h>

#include <thread>

#include "graphics/brushes.hpp"
#include "graphics/graphics_context.hpp"
#include "graphics/paints.hpp"
#include "platform/raster/codec.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics {
namespace {

using raster::StrokeCap;

const ArgbColor kBlack = ArgbColor::FromArgb(0xFF000000u);
const ArgbColor kWhite = ArgbColor::FromArgb(0xFFFFFFFFu);

// Gives the intervals of the first dash effect. A paint without an effect and an effect without
// dashes both give an empty list, which is how the tables below write a solid line.
std::vector<double> Intervals(const raster::Paint& paint) {
    if (!paint.pathEffect) return {};
    std::vector<raster::PathEffect::Dash> dashes;
    paint.pathEffect->Collect(dashes);
    return dashes.empty() ? std::vector<double>{} : dashes[0].intervals;
}

TEST(Pen, DefaultsAndDashStyles) {
    Pen pen;
    EXPECT_EQ(pen.width, 1);
    EXPECT_EQ(pen.miterLimit, 10);
    EXPECT_EQ(pen.GetDashStyle(), 0);
    EXPECT_TRUE(pen.GetDashPattern()->empty());
    EXPECT_EQ(pen.GetLineCaps()->capMode, 1);
    EXPECT_EQ(pen.GetLineCaps()->capWidth, 0.75f);

    // Indexed by dash style, from 0 for solid to 4. The numbers are dash and gap lengths in turn,
    // which the paint builder later scales by the pen width.
    const std::vector<std::vector<float>> presets = {{}, {3, 1}, {1, 1}, {3, 1, 1, 1}, {3, 1, 1, 1, 1, 1}};
    for (int style = 0; style <= 4; ++style) {
        pen.SetDashStyle(style);
        EXPECT_EQ(*pen.GetDashPattern(), presets[style]) << style;
    }
    // Sets a pattern that is not empty first, so that keeping it can be told apart from clearing
    // it.
    pen.SetDashStyle(3);
    pen.SetDashStyle(5);  // custom keeps the pattern
    EXPECT_EQ(*pen.GetDashPattern(), presets[3]);
    EXPECT_THROW(pen.SetDashStyle(7), ArgumentException);
    // The throw does not undo the style: 7 is read back, while the pattern is still that of style
    // 3.
    EXPECT_EQ(pen.GetDashStyle(), 7);
    EXPECT_EQ(*pen.GetDashPattern(), presets[3]);
    EXPECT_THROW(pen.SetDashStyle(-1), ArgumentException);

    // Giving a pattern of one's own switches the style to 5, the custom one, without a call to
    // SetDashStyle.
    pen.SetDashPattern(std::make_shared<const std::vector<float>>(std::vector<float>{2, 5}));
    EXPECT_EQ(pen.GetDashStyle(), 5);
    EXPECT_THROW(pen.SetDashPattern(nullptr), ArgumentNullException);
    EXPECT_THROW(pen.SetCompoundArray(nullptr), ArgumentNullException);
    EXPECT_THROW(Pen::FromBrush(nullptr, 2), ArgumentNullException);
}

TEST(Pen, CloneCopiesTheBrushAndSharesArrays) {
    auto pen = Pen::FromBrush(std::make_shared<SolidBrush>(kBlack), 3);
    pen->SetDashStyle(1);
    auto copy = pen->Clone();
    // Compares addresses: the clone must own a brush of its own, or the colour change below would
    // reach the first pen too.
    EXPECT_NE(copy->brush, pen->brush);
    // These are pointers as well, so equality means the same object in both pens and not merely
    // equal contents.
    EXPECT_EQ(copy->GetDashPattern(), pen->GetDashPattern());
    EXPECT_EQ(copy->GetLineCaps(), pen->GetLineCaps());
    static_cast<SolidBrush&>(*copy->brush).SetColor(&kWhite);
    EXPECT_EQ(static_cast<SolidBrush&>(*pen->brush).GetColor(), kBlack);
    EXPECT_EQ(copy->width, 3);
}

TEST(PenPaintBuilder, WidthJoinCapAndDashTable) {
    struct Case {
        // The stroke width is their product, so 0.5 at scale 4 gives 2. A product of 0.5 is
        // expected as 0, the hairline, while a product of exactly 1 stays 1.
        float width, scale;
        // startCap sets the cap of a solid line, and dashCap takes over once dashStyle is not 0.
        // The last row shows the reverse: its dashCap of 3 has no effect on a solid pen.
        int dashStyle, dashCap, startCap, join;
        float wantWidth;
        StrokeCap wantCap;
        raster::StrokeJoin wantJoin;
        // Pattern 3, 1 at width 2 gives 6, 2. Round caps stick out by half a width at both ends of
        // a dash, so the dash loses 2 and the gap gains 2, giving 4, 4. Pattern 1, 1 would end
        // with a dash of 0, and it is kept slightly above that, at 0.02.
        std::vector<double> wantIntervals;
    } cases[] = {
        {0.5f, 1, 0, 0, 0, 0, 0, StrokeCap::Butt, raster::StrokeJoin::Miter, {}},    // hairline
        {1, 2, 0, 0, 0, 1, 2, StrokeCap::Butt, raster::StrokeJoin::Bevel, {}},
        {2, 1, 1, 0, 2, 2, 2, StrokeCap::Butt, raster::StrokeJoin::Round, {6, 2}},  // dash cap decides when dashed
        {2, 1, 1, 2, 0, 3, 2, StrokeCap::Round, raster::StrokeJoin::Round, {4, 4}},
        {2, 1, 2, 2, 0, 0, 2, StrokeCap::Round, raster::StrokeJoin::Miter, {0.02, 4}},  // dot of 1 with round cap
        {0.5f, 4, 1, 0, 0, 0, 2, StrokeCap::Butt, raster::StrokeJoin::Miter, {3, 1}},   // dashes follow the width only
        {1, 1, 0, 0, 18, 0, 1, StrokeCap::Round, raster::StrokeJoin::Miter, {}},        // round anchor
        {1, 1, 0, 0, 17, 0, 1, StrokeCap::Square, raster::StrokeJoin::Miter, {}},
        {1, 1, 0, 0, 3, 0, 1, StrokeCap::Butt, raster::StrokeJoin::Miter, {}},
        {1, 1, 0, 3, 0, 0, 1, StrokeCap::Butt, raster::StrokeJoin::Miter, {}},
    };
    for (const Case& c : cases) {
        auto pen = Pen::FromBrush(std::make_shared<SolidBrush>(ArgbColor::FromArgb(0xFF123456u)), c.width);
        pen->SetDashStyle(c.dashStyle);
        pen->dashCap = c.dashCap;
        pen->startCap = c.startCap;
        pen->lineJoin = c.join;
        PenStrokeSettings settings;
        const raster::Paint paint = PenPaintBuilder::CreateStrokePaint(pen.get(), c.scale, &settings);
        SCOPED_TRACE(testing::Message() << "width " << c.width << " scale " << c.scale << " style " << c.dashStyle);
        EXPECT_EQ(paint.style, raster::PaintStyle::Stroke);
        EXPECT_FLOAT_EQ(paint.strokeWidth, c.wantWidth);
        EXPECT_EQ(paint.cap, c.wantCap);
        EXPECT_EQ(paint.join, c.wantJoin);
        EXPECT_EQ(paint.miterLimit, 10);
        EXPECT_EQ(paint.color, 0xFF123456u);
        EXPECT_TRUE(paint.antiAlias);
        // The flag must agree with the effect on the paint, so a caller can rely on either to tell
        // whether the line is dashed.
        EXPECT_EQ(settings.dashed, !c.wantIntervals.empty());
        const auto got = Intervals(paint);
        // ASSERT, because the loop below indexes both lists by the length of the first.
        ASSERT_EQ(got.size(), c.wantIntervals.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.wantIntervals[i], 1e-6);
    }
}

TEST(PenPaintBuilder, PenWithoutBrushAndAbsentPen) {
    Pen pen;
    const raster::Paint paint = PenPaintBuilder::CreateStrokePaint(&pen, 1);
    // Without a brush the stroke falls back to opaque black, with anti-aliasing off, unlike the
    // strokes above that have a solid brush.
    EXPECT_EQ(paint.color, 0xFF000000u);
    EXPECT_FALSE(paint.antiAlias);
    EXPECT_THROW(PenPaintBuilder::CreateStrokePaint(nullptr, 1), ArgumentException);
    pen.dashOffset = 1.5f;
    pen.width = 2;
    pen.SetDashStyle(1);
    PenStrokeSettings settings;
    PenPaintBuilder::CreateStrokePaint(&pen, 1, &settings);
    // The offset is counted in pen widths, like the pattern: 1.5 times a width of 2 gives 3. The
    // scale is 1 here, so this says nothing about how the phase follows the scale.
    EXPECT_EQ(settings.phase, 3);
}

TEST(Brushes, SettersRejectAbsentColoursAndGradientRectangles) {
    SolidBrush solid(kBlack);
    EXPECT_THROW(solid.SetColor(nullptr), ArgumentNullException);
    HatchBrush hatch(0, kBlack, kWhite);
    EXPECT_THROW(hatch.SetForegroundColor(nullptr), ArgumentNullException);
    EXPECT_THROW(hatch.SetBackgroundColor(nullptr), ArgumentNullException);
    EXPECT_THROW(LinearGradientBrush(&kBlack, &kWhite, 0, 0, 0, 5), ArgumentException);
    EXPECT_THROW(LinearGradientBrush(&kBlack, &kWhite, 0, 0, 5, 0), ArgumentException);
    EXPECT_THROW(LinearGradientBrush(nullptr, &kWhite, 0, 0, 5, 5), ArgumentNullException);
    // A negative width is accepted; the two rectangles refused above have a side of exactly 0.
    LinearGradientBrush gradient(&kBlack, &kWhite, 1, 2, -3, 4);
    EXPECT_EQ(gradient.Kind(), BrushKind::kLinearGradient);
    // The order of these three checks matters. GetTransform makes an identity matrix when the
    // brush has none, so merely reading it turns HasTransform to true.
    EXPECT_FALSE(gradient.HasTransform());
    EXPECT_TRUE(gradient.GetTransform().IsIdentity());
    EXPECT_TRUE(gradient.HasTransform());

    TextureBrush texture(std::make_shared<const std::vector<uint8_t>>(), 1);
    EXPECT_EQ(texture.Kind(), BrushKind::kTexture);
    EXPECT_EQ(texture.opacity, -3.4028235e38f);
    // Unlike the gradient, a texture brush has its matrix from the start, before GetTransform is
    // called.
    EXPECT_TRUE(texture.HasTransform());
    texture.GetTransform().Translate(MatrixOrder::Append, 5, 6);
    auto clone = std::static_pointer_cast<TextureBrush>(texture.Clone());
    // Moves only the clone: it goes from 5 to 6, while the first brush must stay at 5.
    clone->GetTransform().Translate(MatrixOrder::Append, 1, 1);
    EXPECT_EQ(texture.GetTransform().dx, 5);
    EXPECT_EQ(clone->GetTransform().dx, 6);

    PathGradientBrush path;
    path.boundary = std::shared_ptr<PathGeometry>(PathGeometry::CreateRectangle(0, 0, 4, 4));
    auto pathClone = std::static_pointer_cast<PathGradientBrush>(path.Clone());
    EXPECT_NE(pathClone->boundary, path.boundary);
    EXPECT_EQ(pathClone->boundary->FigureCount(), 1u);

    // Three different values, so that two fields printed in the wrong order would show. The text
    // gives length, arrowhead kind and width.
    LineEnd end;
    end.lengthIndex = 2;
    end.arrowheadKind = 1;
    end.widthIndex = 3;
    EXPECT_EQ(end.ToString(), u"LineEnd(2, 1, 3)");
    LineCapRecord caps;
    caps.start = end;
    auto capsCopy = caps.Clone();
    EXPECT_EQ(capsCopy->start.widthIndex, 3);
}

TEST(BrushPaintFactory, DispatchesByKind) {
    // The static Create passes an absent brush on as null, whereas constructing a factory around
    // one is an error.
    EXPECT_EQ(BrushPaintFactory::Create(nullptr), nullptr);
    EXPECT_THROW(BrushPaintFactory(nullptr), ArgumentException);
    auto solid = BrushPaintFactory::Create(std::make_shared<SolidBrush>(ArgbColor::FromArgb(0x80FF0000u)));
    EXPECT_EQ(solid->GetPaint().Paint().color, 0x80FF0000u);
    EXPECT_TRUE(solid->GetPaint().Paint().antiAlias);
    EXPECT_EQ(solid->GetPaint().Paint().style, raster::PaintStyle::Fill);

    auto hatch = BrushPaintFactory::Create(std::make_shared<HatchBrush>(5, kBlack, kWhite));
    EXPECT_TRUE(hatch->GetPaint().Paint().shader);
    ASSERT_NE(hatch->GetPaint().Bitmap(), nullptr);
    EXPECT_EQ(hatch->GetPaint().Bitmap()->Width(), 8);

    // A style outside the table falls back to the placeholder picture.
    auto bad = BrushPaintFactory::Create(std::make_shared<HatchBrush>(53, kBlack, kWhite));
    ASSERT_NE(bad->GetPaint().Bitmap(), nullptr);
    EXPECT_EQ(bad->GetPaint().Bitmap()->Width(), 32);
    // A second Dispose must do no harm, and afterwards the bitmap is gone, so pointers taken from
    // Bitmap() earlier must not be kept.
    hatch->GetPaint().Dispose();
    hatch->GetPaint().Dispose();
    EXPECT_EQ(hatch->GetPaint().Bitmap(), nullptr);
}

// A brush whose kind does not match its class.
class MislabelledBrush final : public Brush {
public:
    // Passes any kind on to Brush unchecked, which lets the tests pair a kind with a class that
    // does not belong to it.
    explicit MislabelledBrush(int32_t kind) : Brush(kind) {}
    std::shared_ptr<Brush> Clone() const override { return std::make_shared<MislabelledBrush>(*this); }
};

TEST(BrushPaintFactory, KindAndClassMustAgree) {
    // The kinds 0 to 4 are known, so the failure comes when the brush is cast to the class that
    // the kind promises. The kinds 5 and -1 fail earlier, with a different exception, because no
    // paint is listed for them.
    for (int32_t kind : {0, 1, 2, 3, 4}) {
        EXPECT_THROW(BrushPaintFactory::MakePaint(MislabelledBrush(kind)), InvalidCastException) << kind;
    }
    EXPECT_THROW(BrushPaintFactory::MakePaint(MislabelledBrush(5)), ArgumentException);
    EXPECT_THROW(BrushPaintFactory::MakePaint(MislabelledBrush(-1)), ArgumentException);
}

TEST(HatchPatternCache, PatternsFollowTheTable) {
    // Style 0: only the top row is foreground; style 1: only the left column;
    // style 2: bytes 01, 02, ... put the diagonal from the top-left.
    struct Case {
        int style;
        // A plain function pointer is enough, since none of the lambdas captures anything.
        bool (*fore)(int x, int y);
    } cases[] = {
        {0, [](int, int y) { return y == 0; }},
        {1, [](int x, int) { return x == 0; }},
        {2, [](int x, int y) { return x == y; }},
        {26, [](int x, int) { return x % 2 == 1; }},
        {52, [](int x, int y) {
             // Stored with the bottom row first, hence the index 7 - y, and with the leftmost
             // pixel in the highest bit, hence 0x80 >> x.
             static const uint8_t rows[8] = {0x00, 0x10, 0x38, 0x7C, 0xFE, 0x7C, 0x38, 0x10};
             return (rows[7 - y] & (0x80 >> x)) != 0;
         }},
    };
    // All the colour channels differ, within and between the two colours, so swapped channels or
    // swapped colours cannot pass unnoticed.
    const ArgbColor fore = ArgbColor::FromArgb(0xFF102030u), back = ArgbColor::FromArgb(0xFFF0E0D0u);
    for (const Case& c : cases) {
        // The cache hands out an encoded picture and not raw pixels, so it has to be decoded
        // before the comparison.
        const auto bytes = HatchPatternCache::Instance().Get(HatchBrush(c.style, fore, back));
        auto bitmap = raster::DecodeBitmap(*bytes);
        ASSERT_TRUE(bitmap);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                EXPECT_EQ(bitmap->GetPixel(x, y), c.fore(x, y) ? fore.Value() : back.Value())
                    << "style " << c.style << " at " << x << "," << y;
            }
        }
    }
    // 53 is one past the last style tried above. The cache itself throws for it, while
    // BrushPaintFactory gives a placeholder picture for the same style.
    EXPECT_THROW(HatchPatternCache::Instance().Get(HatchBrush(53, fore, back)), IndexOutOfRangeException);
    EXPECT_THROW(HatchPatternCache::Instance().Get(HatchBrush(-1, fore, back)), IndexOutOfRangeException);
}

TEST(HatchPatternCache, SameKeyReturnsTheCachedBytesAcrossThreads) {
    const HatchBrush brush(9, ArgbColor::FromArgb(0xFF0000FEu), ArgbColor::FromArgb(0xFFFEFEFEu));
    const auto first = HatchPatternCache::Instance().Get(brush);
    // Counted once style 9 is in the cache, so the one new key that the threads add is style 10 in
    // these colours.
    const size_t count = HatchPatternCache::Instance().Count();
    std::vector<std::thread> threads;
    std::vector<std::shared_ptr<const std::vector<uint8_t>>> got(8);
    for (int i = 0; i < 8; ++i) {
        // i is captured by value because the loop changes it while the threads run. Each thread
        // writes only its own slot of got, which therefore needs no lock.
        threads.emplace_back([&, i] {
            got[i] = HatchPatternCache::Instance().Get(HatchBrush(9 + i % 2, ArgbColor::FromArgb(0xFF0000FEu),
                                                                  ArgbColor::FromArgb(0xFFFEFEFEu)));
        });
    }
    // The slots may be read only after every thread has ended.
    for (auto& t : threads) t.join();
    for (int i = 0; i < 8; i += 2) EXPECT_EQ(got[i], first);
    // Style 10 was not cached beforehand, so four threads may ask for it at the same moment. All
    // of them must still receive the same object, and the count below may grow by just one.
    for (int i = 1; i < 8; i += 2) EXPECT_EQ(got[i], got[1]);
    EXPECT_EQ(HatchPatternCache::Instance().Count(), count + 1);
}

TEST(MatrixConverter, MapsRowVectorElements) {
    // Six different elements and a point with unequal coordinates make a swap of the two
    // off-diagonal elements visible, which an identity or a symmetric matrix would hide.
    const AffineMatrix m(2, 3, 4, 5, 6, 7);
    const raster::Matrix r = MatrixConverter::ToRasterMatrix(m);
    const PointF want = m.TransformPoint(1.5f, -2);
    const raster::Point got = r.Map({1.5f, -2});
    EXPECT_FLOAT_EQ(got.x, want.X);
    EXPECT_FLOAT_EQ(got.y, want.Y);
}

}  // namespace
}  // namespace zelkar::graphics
