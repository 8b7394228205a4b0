/*
 * Builds small EMF and WMF files in memory, opens them as documents and checks what is read from
 * them: kind, bounds, resolution, where the header ends and the size of the object table. The
 * expected numbers follow from the header fields the builders are given, so a change in rounding
 * or in a fallback shows up as a changed rectangle or DPI. A plain WMF has no bounds in its
 * header, so its tests install a measuring callback in the static factory set, which has to be
 * cleared around each of them. The last test checks the mapping state that playback starts from
 * for EMF, plain WMF and placeable WMF.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "graphics/metafile/metafile_document.hpp"
#include "graphics/metafile/metafile_player_factories.hpp"
#include "metafile_builders.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics::metafile {
namespace {

using namespace testing;

MetafileDocument Open(const Bytes& bytes) { return MetafileDocument(StreamOf(bytes)); }

TEST(MetafileDocument, EmfHeaderFieldsBoundsAndResolution) {
    const MetafileDocument doc = Open(EmfBuilder().Finish());
    EXPECT_EQ(doc.Kind(), MetafileKind::kEmf);
    ASSERT_TRUE(doc.Emf().has_value());
    EXPECT_FALSE(doc.Wmf().has_value());
    const EmfHeader& h = *doc.Emf();
    EXPECT_EQ(h.devicePixels, (Size{1024, 768}));
    EXPECT_EQ(h.deviceMillimetres, (Size{320, 240}));
    // The value is also 320 mm times 1000, so this check alone does not tell the record's own
    // field from the fallback; the next test separates them.
    EXPECT_EQ(h.deviceMicrometres, (Size{320000, 240000}));
    EXPECT_EQ(h.frame, (Rectangle{0, 0, 10000, 5000}));
    // 3.2 pixels per millimetre: 100 mm x 50 mm, ends inclusive.
    EXPECT_EQ(doc.Bounds(), (Rectangle{0, 0, 321, 161}));
    EXPECT_EQ(doc.HeaderEnd(), 108u);
    // 1024 pixels over 320 mm is 3.2 per millimetre, and 3.2 * 25.4 gives 81.28; 768 over 240
    // comes to the same.
    EXPECT_FLOAT_EQ(doc.GetDpiX(), 81.28f);
    EXPECT_FLOAT_EQ(doc.GetDpiY(), 81.28f);
    EXPECT_EQ(doc.GetObjectTableSize(), 0);
}

TEST(MetafileDocument, EmfMicrometresFromTheRecordOrFromMillimetres) {
    EmfSpec s;
    s.micrometresX = 123456;
    s.micrometresY = 654321;
    EXPECT_EQ(Open(EmfBuilder(s).Finish()).Emf()->deviceMicrometres, (Size{123456, 654321}));
    // An 88-byte header ends before the micrometre fields, so 123456 and 654321 must not be used
    // and the size comes from 320 x 240 mm times 1000.
    s.headerSize = 88;
    const MetafileDocument short88 = Open(EmfBuilder(s).Finish());
    EXPECT_EQ(short88.Emf()->deviceMicrometres, (Size{320000, 240000}));
    EXPECT_EQ(short88.HeaderEnd(), 88u);
}

TEST(MetafileDocument, EmfDeviceRectangleRoundsHalvesToEven) {
    struct Case {
        int32_t l, t, r, b;
        Rectangle expected;
    };
    // One pixel per millimetre: frame values are hundredths of a pixel.
    const Case cases[] = {
        {250, 150, 350, 450, {2, 2, 3, 3}},        // 2.5 -> 2, 3.5 -> 4; 1.5 -> 2, 4.5 -> 4
        {1000, 2000, 10900, 6900, {10, 20, 100, 50}},
        {10900, 6900, 1000, 2000, {10, 20, 100, 50}},  // reversed frame
        {0, 0, 0, 0, {0, 0, 1, 1}},
        {-5000, -100, 5000, 100, {-50, -1, 101, 3}},
    };
    // Corners are rounded first and both end pixels count: -50 to 50 is 101 wide and -1 to 1 is 3
    // high. An all-zero frame therefore still covers one pixel.
    for (const Case& c : cases) {
        EmfSpec s;
        s.frameLeft = c.l;
        s.frameTop = c.t;
        s.frameRight = c.r;
        s.frameBottom = c.b;
        s.pixelsX = s.millimetresX = 100;
        s.pixelsY = s.millimetresY = 100;
        EXPECT_EQ(Open(EmfBuilder(s).Finish()).Bounds(), c.expected) << c.l << "," << c.t << "," << c.r << "," << c.b;
    }
}

TEST(MetafileDocument, EmfWithoutMillimetresCountsAs96Dpi) {
    EmfSpec s;
    s.millimetresX = 0;
    s.millimetresY = 0;
    s.frameRight = 2540;  // 1 inch
    s.frameBottom = 5080;
    const MetafileDocument doc = Open(EmfBuilder(s).Finish());
    EXPECT_FLOAT_EQ(doc.GetDpiX(), 96.0f);
    EXPECT_FLOAT_EQ(doc.GetDpiY(), 96.0f);
    // One inch is 96 pixels and two inches are 192; the inclusive end adds one to each.
    EXPECT_EQ(doc.Bounds(), (Rectangle{0, 0, 97, 193}));
}

// The builder's flag decides whether the EMF records can stand in for the EMF+ ones (dual) or not
// (EMF+ only).
TEST(MetafileDocument, EmfPlusKinds) {
    EXPECT_EQ(Open(EmfBuilder().EmfPlusHeader(true).Finish()).Kind(), MetafileKind::kEmfPlusDual);
    EXPECT_EQ(Open(EmfBuilder().EmfPlusHeader(false).Finish()).Kind(), MetafileKind::kEmfPlusOnly);
}

TEST(MetafileDocument, PlaceableWmfHeaderBoundsAndResolution) {
    const MetafileDocument doc = Open(WmfBuilder(7).Placeable(10, 20, 110, 70, 1440).Finish());
    EXPECT_EQ(doc.Kind(), MetafileKind::kPlaceableWmf);
    ASSERT_TRUE(doc.Placeable().has_value());
    EXPECT_EQ(doc.Placeable()->inch, 1440);
    // The header gives corners, and the size is their plain difference: 110 - 10 by 70 - 20, with
    // no extra pixel as in an EMF.
    EXPECT_EQ(doc.Bounds(), (Rectangle{10, 20, 100, 50}));
    // 22 bytes of placeable header and the 18 bytes of the WMF header proper.
    EXPECT_EQ(doc.HeaderEnd(), 40u);
    EXPECT_EQ(doc.GetObjectTableSize(), 7);
    EXPECT_FLOAT_EQ(doc.GetDpiX(), 1440.0f);
    EXPECT_FLOAT_EQ(doc.GetDpiY(), 1440.0f);
}

TEST(MetafileDocument, PlaceableWmfWithoutAreaGetsTheDefaultSize) {
    // Zero width, bottom above top, and right before left: unlike an EMF frame, reversed corners
    // are not swapped. The first element spells out its type so that the others can be bare brace
    // lists.
    for (const auto& [l, t, r, b] : {std::array<int16_t, 4>{10, 0, 10, 50}, {0, 60, 100, 50}, {5, 5, -5, 50}}) {
        const MetafileDocument doc = Open(WmfBuilder().Placeable(l, t, r, b, 600).Finish());
        EXPECT_EQ(doc.Bounds(), (Rectangle{0, 0, 1280, 1024}));
        // Only the size is replaced; the resolution still comes from the header's 600 units per
        // inch.
        EXPECT_FLOAT_EQ(doc.GetDpiX(), 600.0f);
    }
}

TEST(MetafileDocument, PlaceableWmfWithoutInchTakes96Dpi) {
    for (int16_t inch : {0, -1}) {
        const MetafileDocument doc = Open(WmfBuilder().Placeable(0, 0, 100, 100, inch).Finish());
        EXPECT_FLOAT_EQ(doc.GetDpiX(), 96) << inch;
        EXPECT_FLOAT_EQ(doc.GetDpiY(), 96) << inch;
        // MM_TEXT keeps a viewport: the resolution scale is 1, not 0.
        auto mapping = doc.CreateMappingState();
        mapping->SetMapMode(MapMode::kText);
        EXPECT_EQ(mapping->viewportExtent, (PointF{1, 1})) << inch;
    }
}

TEST(MetafileDocument, PlaceableChecksumMismatchFails) {
    EXPECT_THROW(Open(WmfBuilder().Placeable(0, 0, 100, 100, 96, false).Finish()), InvalidOperationException);
}

TEST(MetafileDocument, NotAMetafileFails) {
    EXPECT_THROW(Open(Bytes{1, 2, 3, 4}), InvalidOperationException);
    // A null stream is a caller's mistake and has its own exception type, apart from that for
    // bytes which are no metafile.
    EXPECT_THROW(MetafileDocument(nullptr), ArgumentNullException);
}

class WmfDryRun : public ::testing::Test {
protected:
    void SetUp() override { MetafilePlayerFactories::Set({}); }
    // The factories outlive the test, and a measurer left behind would call into a destroyed
    // fixture and change the default bounds that other tests expect.
    void TearDown() override { MetafilePlayerFactories::Set({}); }
    void Measure(RectangleF r) {
        MetafilePlayerFactories f;
        // The callback keeps the rectangle by value but the fixture by pointer, so it may run only
        // while the fixture lives.
        f.measureWmfBounds = [this, r](MetafileDocument& d, ConversionContext& c) {
            seenBounds = d.Bounds();
            seenParent = c.Parent();
            return r;
        };
        MetafilePlayerFactories::Set(f);
    }
    Rectangle seenBounds;
    // Starts at a non-null address so that the null expected later proves the measurer ran and saw
    // a context without a parent.
    const ConversionContext* seenParent = &dummy;
    ConversionContext dummy;
};

TEST_F(WmfDryRun, BoundsFromTheMeasuredDrawing) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        RectangleF measured;
        Rectangle expected;
    };
    const Case cases[] = {
        {{1.4f, 2.5f, 10.5f, 3.5f}, {1, 2, 10, 4}},
        {{0, 0, 0, 0}, {0, 0, 1280, 1024}},
        {{0, 0, inf, 5}, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
        {{0, 0, 5, -inf}, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
    };
    // The four numbers are rounded one by one, halves to even: 2.5 gives 2, 10.5 gives 10 and 3.5
    // gives 4. An empty drawing takes the default size, and one infinite value of either sign
    // turns the whole result into the widest rectangle.
    for (const Case& c : cases) {
        Measure(c.measured);
        const MetafileDocument doc = Open(WmfBuilder(2).Finish());
        EXPECT_EQ(doc.Bounds(), c.expected);
        // While the drawing is being measured the document already answers with the default size,
        // so asking for its bounds does not start another measurement.
        EXPECT_EQ(seenBounds, (Rectangle{0, 0, 1280, 1024}));
        EXPECT_EQ(seenParent, nullptr);
    }
}

TEST_F(WmfDryRun, WithoutAMeasurerTheDefaultSize) {
    const MetafileDocument doc = Open(WmfBuilder(2).Finish());
    EXPECT_EQ(doc.Kind(), MetafileKind::kWmf);
    EXPECT_EQ(doc.Bounds(), (Rectangle{0, 0, 1280, 1024}));
    EXPECT_EQ(doc.HeaderEnd(), 18u);
    EXPECT_EQ(doc.GetObjectTableSize(), 2);
    EXPECT_FLOAT_EQ(doc.GetDpiX(), 96.0f);
    EXPECT_FLOAT_EQ(doc.GetDpiY(), 96.0f);
}

TEST(MetafileDocument, InitialMappingStates) {
    {
        // The document is a temporary that is gone after this statement, so the state has to carry
        // its own copy of the device sizes checked below.
        auto m = Open(EmfBuilder().Finish()).CreateMappingState();
        auto* emf = dynamic_cast<EmfMapModeState*>(m.get());
        ASSERT_NE(emf, nullptr);
        EXPECT_EQ(emf->GetMapMode(), MapMode::kText);
        EXPECT_EQ(emf->DevicePixels(), (Size{1024, 768}));
        EXPECT_EQ(emf->DeviceMicrometres(), (Size{320000, 240000}));
        EXPECT_TRUE(emf->GetTransform().IsIdentity());
    }
    {
        auto m = Open(WmfBuilder().Finish()).CreateMappingState();
        auto* wmf = dynamic_cast<WmfMapModeState*>(m.get());
        ASSERT_NE(wmf, nullptr);
        EXPECT_EQ(wmf->GetMapMode(), MapMode::kAnisotropic);
        // Window and viewport are equal, so logical units map one to one until a record changes
        // either extent.
        EXPECT_EQ(wmf->windowExtent, (PointF{1280, 1024}));
        EXPECT_EQ(wmf->viewportExtent, (PointF{1280, 1024}));
        EXPECT_EQ(wmf->ResolutionScale(), (PointF{1, 1}));
        EXPECT_EQ(wmf->Frame(), (SizeF{1280, 1024}));
    }
    {
        auto m = Open(WmfBuilder().Placeable(10, 20, 110, 70, 1440).Finish()).CreateMappingState();
        auto* wmf = dynamic_cast<WmfMapModeState*>(m.get());
        ASSERT_NE(wmf, nullptr);
        EXPECT_EQ(wmf->windowOrigin, (PointF{10, 20}));
        EXPECT_EQ(wmf->viewportOrigin, (PointF{10, 20}));
        EXPECT_EQ(wmf->windowExtent, (PointF{100, 50}));
        // 1440 units per inch over 96 gives 15.
        EXPECT_EQ(wmf->ResolutionScale(), (PointF{15, 15}));
        EXPECT_EQ(m->GetTransform().TransformPoint(110, 70), (PointF{110, 70}));
        m->SetMapMode(MapMode::kText);
        // Text mode replaces the viewport extent with the resolution scale, 15 here, where the
        // anisotropic start ignored it.
        EXPECT_EQ(wmf->viewportExtent, (PointF{15, 15}));
    }
}

}  // namespace
}  // namespace zelkar::graphics::metafile
