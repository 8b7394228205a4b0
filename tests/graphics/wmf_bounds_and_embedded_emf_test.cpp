// The WMF structure readers, the measuring device and the bounds dry run of a
// WMF without placeable header, and the EMF a WMF carries in its comments.

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "graphics/metafile/embedded_emf_extractor.hpp"
#include "graphics/metafile/metafile_converter.hpp"
#include "graphics/metafile/wmf_record_reader.hpp"
#include "util/errors.hpp"
#include "wmf_player_harness.hpp"

namespace zelkar::graphics::metafile {
namespace {

using namespace testing;

constexpr uint16_t kCreatePen = 0x02FA, kSelectObject = 0x012D, kRectangle = 0x041B, kSetWindowExt = 0x020C;
constexpr uint16_t kSetMapMode = 0x0103, kLineTo = 0x0213, kEscape = 0x0626;

Fields Rect(int16_t l, int16_t t, int16_t r, int16_t b) { return Fields().I16(b).I16(r).I16(t).I16(l); }

TEST(WmfRecordReader, FieldOrders) {
    using namespace WmfRecordReader;
    const Bytes point{0x0A, 0, 0x14, 0};
    ByteCursor p(point);
    EXPECT_EQ(ReadPointYX(p), (PointF{20, 10}));
    Bytes b = Rect(0, 10, 40, 50).Data();
    ByteCursor brtl(b);
    EXPECT_EQ(ReadRectBRTL(brtl), (RectangleF{0, 10, 40, 40}));
    // Not normalised: a right below the left gives a negative width.
    b = Fields().I16(10).I16(0).I16(5).I16(8).Data();
    ByteCursor ltrb(b);
    EXPECT_EQ(ReadRectLTRB(ltrb), (RectangleF{10, 0, -5, 8}));
    b = Fields().I16(4).I16(3).I16(2).I16(1).Data();
    ByteCursor reversed(b);
    EXPECT_EQ(ReadRectReversed(reversed), (RectangleF{1, 2, 3, 4}));
    b = Fields().I16(4).I16(3).I16(2).I16(1).Data();
    ByteCursor scale(b);
    const ExtentScale s = ReadExtentScale(scale);
    EXPECT_EQ((std::vector<int32_t>{s.XNum, s.XDenom, s.YNum, s.YDenom}), (std::vector<int32_t>{1, 2, 3, 4}));
    b = Fields().U16(2).I16(1).I16(2).I16(-1).I16(-2).I16(3).I16(4).I16(5).I16(6).Data();
    ByteCursor poly(b);
    const auto polygons = ReadPolyPolygon(poly);
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(polygons[0], (std::vector<PointF>{{-1, -2}}));
    EXPECT_EQ(polygons[1], (std::vector<PointF>{{3, 4}, {5, 6}}));
}

TEST(BoundsDevice, MeasuresWithThePenAndTheTransform) {
    WmfHarness h(4, true);
    const MeasuredBounds& fresh = h.Measured();
    EXPECT_EQ(fresh.minX, std::numeric_limits<float>::max());
    EXPECT_EQ(fresh.maxY, -std::numeric_limits<float>::max());
    h(kCreatePen, WmfPen(0, 4, 0))(kSelectObject, Fields().U16(0));
    h(kRectangle, Rect(0, 0, 100, 50));
    const MeasuredBounds b = h.Measured();
    EXPECT_EQ((std::vector<float>{b.minX, b.minY, b.maxX, b.maxY}), (std::vector<float>{-2, -2, 102, 52}));
    auto& device = dynamic_cast<BoundsDevice&>(h.Player().Device());
    EXPECT_THROW(device.DrawImage(AffineMatrix(), nullptr, {}, {}), InvalidOperationException);
    EXPECT_THROW(device.SelectClipPath(5), InvalidOperationException);
}

TEST(BoundsDevice, ArcsAddTheAxisPointsTheyPass) {
    struct Case {
        PointF p1, p2;
        MeasuredBounds expected;
    };
    const Case cases[] = {
        // Both in quadrant 1, the second on the near side: the two points alone.
        {{90, 60}, {80, 55}, {80, 55, 90, 60}},
        // Both in quadrant 1, the long way round: all four axis points.
        {{90, 60}, {80, 70}, {0, 0, 100, 100}},
        // From quadrant 1 to quadrant 2: the point (cx, y) alone.
        {{90, 60}, {10, 60}, {10, 0, 90, 60}},
    };
    for (const Case& c : cases) {
        WmfHarness h(4, true);
        h(0x02FA, WmfPen(5, 1, 0))(kSelectObject, Fields().U16(0));  // a null pen: no half width
        dynamic_cast<BoundsDevice&>(h.Player().Device()).IncludeArc({0, 0, 100, 100}, c.p1, c.p2);
        const MeasuredBounds& b = h.Measured();
        EXPECT_EQ((std::vector<float>{b.minX, b.minY, b.maxX, b.maxY}),
                  (std::vector<float>{c.expected.minX, c.expected.minY, c.expected.maxX, c.expected.maxY}))
            << c.p2.X << ", " << c.p2.Y;
    }
}

class WmfDocuments : public WithWmfPlayers {
protected:
    static Rectangle BoundsOf(const std::vector<Bytes>& records) {
        return MetafileDocument(StreamOf(WmfOf(records, 4, false))).Bounds();
    }
};

TEST_F(WmfDocuments, TheDryRunMeasuresTheDrawing) {
    const Bytes rect = WmfRecord(kRectangle, Rect(10, 20, 110, 70));
    // The default pen is one unit wide: (9.5, 19.5) - (110.5, 70.5), rounded ties to even.
    EXPECT_EQ(BoundsOf({rect}), (Rectangle{10, 20, 101, 51}));
    // The first window extent other than (0, 0) wins over the drawing.
    EXPECT_EQ(BoundsOf({WmfRecord(kSetWindowExt, Fields().I16(0).I16(0)), rect,
                        WmfRecord(kSetWindowExt, Fields().I16(100).I16(200)),
                        WmfRecord(kSetWindowExt, Fields().I16(5).I16(5))}),
              (Rectangle{0, 0, 200, 100}));
    // Nothing measured: the extreme rectangle.
    EXPECT_EQ(BoundsOf({WmfRecord(kSetMapMode, Fields().I16(8))}), (Rectangle{INT_MIN, INT_MIN, INT_MAX, INT_MAX}));
    // A failing record ends the run with what was measured before it.
    EXPECT_EQ(BoundsOf({rect, WmfRecord(kLineTo, Fields().I16(1)), WmfRecord(kRectangle, Rect(0, 0, 900, 900))}),
              (Rectangle{10, 20, 101, 51}));
}

TEST_F(WmfDocuments, WithoutPlaceableHeaderThePictureFillsItsMeasuredBounds) {
    const Bytes wmf = WmfOf({WmfRecord(kRectangle, Rect(10, 20, 110, 70))}, 4, false);
    auto document = std::make_shared<MetafileDocument>(StreamOf(wmf));
    auto context = std::make_shared<ConversionContext>(InstalledFonts(), nullptr);
    MetafilePlaybackOptions options;
    options.renderMode = 0;
    auto group = MetafileConverter::Create(document, context)->ConvertToSize(options, 101, 51);
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(context->Failed());
    const auto items = LeavesOf<PathItem>(*group);
    ASSERT_EQ(items.size(), 1u);
    // The measured bounds (10, 20, 101, 51) fill the picture.
    AffineMatrix m = *group->Matrix();
    m.MultiplyPrepend(*items[0]->Parent()->GetMatrix());
    EXPECT_EQ(m.TransformPoint(10, 20), (PointF{0, 0}));
    EXPECT_EQ(m.TransformPoint(111, 71), (PointF{101, 51}));
}

// The EMF cut into parts, each in one WMFC comment escape.
std::vector<Bytes> Comments(const Bytes& emf, size_t parts, int32_t lastRemaining = 0) {
    std::vector<Bytes> records;
    const size_t step = (emf.size() + parts - 1) / parts;
    int32_t remaining = static_cast<int32_t>(emf.size());
    for (size_t i = 0; i < parts; ++i) {
        const size_t from = i * step, to = std::min(emf.size(), from + step);
        remaining -= static_cast<int32_t>(to - from);
        Fields f;
        f.I16(15).U16(static_cast<uint16_t>(34 + to - from)).I32(0x43464D57).I32(1).I32(0x00010000).U16(0).I32(0);
        f.I32(static_cast<int32_t>(parts)).I32(static_cast<int32_t>(to - from));
        f.I32(i + 1 == parts ? lastRemaining : remaining).I32(static_cast<int32_t>(emf.size()));
        f.Raw(Bytes(emf.begin() + static_cast<std::ptrdiff_t>(from), emf.begin() + static_cast<std::ptrdiff_t>(to)));
        records.push_back(WmfRecord(kEscape, f));
    }
    return records;
}

std::optional<Bytes> Extracted(const std::vector<Bytes>& records) {
    return EmbeddedEmfExtractor::Extract(std::make_shared<MetafileDocument>(StreamOf(WmfOf(records))));
}

std::vector<Bytes> Then(std::vector<Bytes> records, const Bytes& record, bool before = false) {
    records.insert(before ? records.begin() : records.end(), record);
    return records;
}

TEST_F(WmfDocuments, TheEmfInTheOpeningComments) {
    const Bytes emf = EmfBuilder().Record(17, {8}).Finish();
    const Bytes rect = WmfRecord(kRectangle, Rect(0, 0, 10, 10));
    EXPECT_EQ(Extracted(Then(Comments(emf, 3), rect)), emf);
    // The comments must open the records, and carry the whole EMF.
    EXPECT_EQ(Extracted(Then(Comments(emf, 3), WmfRecord(kSetMapMode, Fields().I16(8)), true)), std::nullopt);
    EXPECT_EQ(Extracted(Comments(emf, 3, 1)), std::nullopt);
    std::vector<Bytes> two = Comments(emf, 3);
    two.pop_back();
    EXPECT_EQ(Extracted(two), std::nullopt);
    // A part larger than its record gives none, without a failure.
    std::vector<Bytes> lying = Comments(emf, 1);
    SetU32(lying[0], 6 + 2 + 2 + 12 + 2 + 4 + 4, 100000);
    EXPECT_EQ(Extracted(lying), std::nullopt);
    // Other escapes are no EMF.
    EXPECT_EQ(Extracted({WmfRecord(kEscape, Fields().I16(15).U16(4).U32(0))}), std::nullopt);
}

TEST_F(WmfDocuments, ThePreferredEmbeddedEmfIsPlayedOnlyWhenItIsAnEmf) {
    auto playedRectangles = [](const Bytes& wmf) {
        MetafilePlaybackOptions options;
        options.renderMode = 1;
        options.firstFlag = true;
        auto context = std::make_shared<ConversionContext>(InstalledFonts(), nullptr);
        auto group = MetafileConverter::Create(std::make_shared<MetafileDocument>(StreamOf(wmf)), context)
                         ->ConvertToSize(options, 100, 50);
        EXPECT_NE(group, nullptr);
        return group ? LeavesOf<PathItem>(*group).size() : 0;
    };
    const Bytes rect = WmfRecord(kRectangle, Rect(0, 0, 10, 10));
    // The EMF draws nothing; the WMF records draw one rectangle.
    EXPECT_EQ(playedRectangles(WmfOf(Then(Comments(EmfBuilder().Finish(), 2), rect))), 0u);
    // A WMF in the comments is not opened (it could nest without end): the WMF records play.
    EXPECT_EQ(playedRectangles(WmfOf(Then(Comments(WmfOf({rect, rect}), 2), rect))), 1u);
}

TEST_F(WmfDocuments, LibreOfficeCarriesItsEmfRendition) {
    std::ifstream f(std::filesystem::path(ZELKAR_TEST_SOURCE_DIR) / "data" / "metafile" / "libreoffice-qr.wmf",
                    std::ios::binary);
    const Bytes wmf{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    const auto emf = EmbeddedEmfExtractor::Extract(std::make_shared<MetafileDocument>(StreamOf(wmf)));
    ASSERT_TRUE(emf.has_value());
    EXPECT_EQ(MetafileDocument(StreamOf(*emf)).Kind(), MetafileKind::kEmfPlusDual);
    const Bytes plain(wmf.begin(), wmf.begin() + 40);
    EXPECT_EQ(EmbeddedEmfExtractor::Extract(std::make_shared<MetafileDocument>(StreamOf(plain))), std::nullopt);
}

}  // namespace
}  // namespace zelkar::graphics::metafile
