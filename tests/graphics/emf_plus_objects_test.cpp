// EMF+ objects: assembling continued objects, paths and point forms,
// regions, brushes, pens and their caps.

#include <gtest/gtest.h>

#include "emf_plus_builders.hpp"
#include "graphics/line_caps.hpp"
#include "graphics/metafile/emf_plus_images.hpp"
#include "graphics/metafile/emf_plus_objects.hpp"
#include "graphics/metafile/emf_plus_path_reader.hpp"
#include "graphics/metafile/region_data_converter.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics::metafile {
namespace {

using testing::Bytes;
using testing::EmfPlusHarness;
using testing::EmfPlusRecord;
using testing::Fields;
using testing::PathData;

constexpr uint32_t kVersion = 0xDBC01002;

RectangleF RegionBounds(const PolygonRegion& region) {
    const auto geometry = RegionDataConverter::ToPathGeometry(region);
    return BoundsAccumulator::GetBounds(geometry.get(), false, 0);
}

// An Object record of part of an object's data, continued (with the total size) or not.
Bytes Part(uint8_t id, int32_t type, const Bytes& data, bool continued, uint32_t total) {
    Fields f;
    if (continued) f.U32(total);
    f.Raw(data);
    return EmfPlusRecord(0x4008, static_cast<uint16_t>(id | (type << 8) | (continued ? 0x8000 : 0)), f);
}

TEST(EmfPlusObjects, ContinuedObjectsAreParsedOnceComplete) {
    EmfPlusHarness h;
    const Bytes image = testing::BitmapData(2, 1, {0xFFFF0000, 0xFF0000FF}).Data();
    const auto total = static_cast<uint32_t>(image.size());
    const Bytes a(image.begin(), image.begin() + 10), b(image.begin() + 10, image.begin() + 20),
        c(image.begin() + 20, image.end());
    h.Play(Part(7, 5, a, true, total));
    h.Play(Part(7, 5, b, true, total));
    EXPECT_FALSE(h.Objects().Has(7));
    // The third record completes it; its size field is not data.
    h.Play(Part(7, 5, c, true, total));
    ASSERT_TRUE(h.Objects().Has(7));
    EXPECT_NE(h.Objects().Get<EmfPlusImageObject>(7), nullptr);

    // A continued object of a kind not kept, then a pen: the pen is stored.
    const Bytes attributes(24, 0);
    h.Play(Part(8, 8, Bytes(attributes.begin(), attributes.begin() + 12), true, 24));
    h.Play(Part(8, 8, Bytes(attributes.begin() + 12, attributes.end()), true, 24));
    h.Define(8, 2, testing::PenData(2, 0xFF000000));
    EXPECT_NE(h.Objects().Get<EmfPlusPenObject>(8), nullptr);
    // A continuation that comes out negative fails.
    h.Play(Part(9, 3, Bytes(4, 0), true, 100));
    Bytes shortData = EmfPlusRecord(0x4008, 0x8309, Fields().U32(100));
    testing::SetU32(shortData, 8, 2);  // data size 2: 2 - 4 bytes to append
    EXPECT_THROW(h.Play(shortData), FormatException);
    EmfPlusHarness negative;
    EXPECT_THROW(negative.Play(Part(1, 3, {}, true, 0x80000000u)), FormatException);
}

TEST(EmfPlusObjects, PathFigures) {
    EmfPlusHarness h;
    // One point: an empty path.
    h.Define(1, 3, PathData({{1, 1}}, {0}));
    EXPECT_EQ(h.Objects().Get<PathGeometry>(1)->FigureCount(), 0u);
    // Lines, a Bezier, a closed figure and a new one.
    h.Define(2, 3, PathData({{0, 0}, {10, 0}, {10, 5}, {12, 5}, {14, 9}, {20, 9}, {30, 30}, {40, 30}},
                            {0, 1, 3, 3, 0x83, 0, 1, 0x81}));
    const auto path = h.Objects().Get<PathGeometry>(2);
    ASSERT_EQ(path->FigureCount(), 2u);
    const PathFigure& first = path->FigureAt(0);
    EXPECT_TRUE(first.closed);
    ASSERT_EQ(first.SegmentCount(), 2u);
    EXPECT_EQ(dynamic_cast<PolylineSegment&>(first.SegmentAt(0)).points, (std::vector<PointF>{{0, 0}, {10, 0}}));
    const auto& bezier = dynamic_cast<BezierSegment&>(first.SegmentAt(1));
    EXPECT_EQ(bezier.p0, (PointF{10, 0}));
    EXPECT_EQ(bezier.p3, (PointF{14, 9}));
    EXPECT_TRUE(path->FigureAt(1).closed);
    // A point type of 2 fails.
    EXPECT_THROW(h.Define(3, 3, PathData({{0, 0}, {1, 1}}, {0, 2})), ArgumentOutOfRangeException);
    // Run-length encoded types: an empty path and the conversion marked failed.
    h.Define(4, 3, Fields().U32(kVersion).U32(2).U16(0x1000).U16(0));
    EXPECT_EQ(h.Objects().Get<PathGeometry>(4)->FigureCount(), 0u);
    EXPECT_TRUE(h.Failed());
}

TEST(EmfPlusObjects, PathTypesArePaddedToFourBytes) {
    // A path of 3 points inside a path-gradient brush: the boundary size
    // field says where the brush goes on, the path's own padding ends it.
    ConversionContext context;
    const Bytes path = PathData({{0, 0}, {10, 0}, {0, 10}}, {0, 1, 0x81}).Data();
    ByteCursor r(path);
    const auto geometry = EmfPlusPathReader::ReadPath(r, context);
    EXPECT_EQ(r.Position(), path.size());
    EXPECT_EQ(path.size() % 4, 0u);
    EXPECT_TRUE(geometry->FigureAt(0).closed);
}

TEST(EmfPlusObjects, PointForms) {
    const Bytes relative = {0x3F, 0x40, 0x7F, 0x80, 0x01, 0xC0, 0x00};
    ByteCursor r(relative);
    EXPECT_EQ(EmfPlusPathReader::ReadRelativeInteger(r), 63);
    EXPECT_EQ(EmfPlusPathReader::ReadRelativeInteger(r), -64);
    EXPECT_EQ(EmfPlusPathReader::ReadRelativeInteger(r), -1);
    EXPECT_EQ(EmfPlusPathReader::ReadRelativeInteger(r), 1);
    EXPECT_EQ(EmfPlusPathReader::ReadRelativeInteger(r), -16384);
    // Relative points add up from (0, 0); 16-bit pairs; floats.
    const Bytes points = {0x0A, 0x05, 0x7F, 0x7F};
    ByteCursor rp(points);
    EXPECT_EQ(EmfPlusPathReader::ReadPoints(rp, 2, 0x0800), (std::vector<PointF>{{10, 5}, {9, 4}}));
    const Bytes shorts = Fields().I16(-3).I16(4).Data();
    ByteCursor rs(shorts);
    EXPECT_EQ(EmfPlusPathReader::ReadPoints(rs, 1, 0x4000), (std::vector<PointF>{{-3, 4}}));
    // Relative wins over 16-bit; counts are checked before reading.
    ByteCursor both(points);
    EXPECT_EQ(EmfPlusPathReader::ReadPoints(both, 1, 0x4800), (std::vector<PointF>{{10, 5}}));
    ByteCursor few(points);
    EXPECT_THROW(EmfPlusPathReader::ReadPoints(few, 3, 0), EndOfDataException);
    ByteCursor none(points);
    EXPECT_THROW(EmfPlusPathReader::ReadPoints(none, -1, 0), FormatException);
}

TEST(EmfPlusObjects, RegionNodeTrees) {
    EmfPlusHarness h;
    auto rect = [](Fields& f, float x, float y, float w, float hh) { f.U32(0x10000000).F32(x).F32(y).F32(w).F32(hh); };
    struct Case {
        uint32_t node;
        RectangleF bounds;
    };
    // Left A = (0, 0, 20, 10), right B = (10, 0, 20, 10).
    const Case cases[] = {{1, {10, 0, 10, 10}}, {2, {0, 0, 30, 10}}, {4, {0, 0, 10, 10}}, {5, {20, 0, 10, 10}}};
    for (const Case& c : cases) {
        Fields f;
        f.U32(kVersion).U32(3).U32(c.node);
        rect(f, 0, 0, 20, 10);
        rect(f, 10, 0, 20, 10);
        h.Define(1, 4, f);
        EXPECT_EQ(RegionBounds(*h.Objects().Get<PolygonRegion>(1)), c.bounds) << c.node;
    }
    // Empty and infinite leaves.
    h.Define(2, 4, Fields().U32(kVersion).U32(1).U32(0x10000002));
    EXPECT_EQ(RegionBounds(*h.Objects().Get<PolygonRegion>(2)).Width, 0);
    h.Define(2, 4, Fields().U32(kVersion).U32(1).U32(0x10000003));
    EXPECT_GT(RegionBounds(*h.Objects().Get<PolygonRegion>(2)).Width, 1e6);
    // A path leaf.
    Fields path;
    path.U32(kVersion).U32(1).U32(0x10000001).U32(0).Raw(PathData({{0, 0}, {8, 0}, {8, 8}}, {0, 1, 0x81}).Data());
    h.Define(3, 4, path);
    EXPECT_EQ(RegionBounds(*h.Objects().Get<PolygonRegion>(3)), (RectangleF{0, 0, 8, 8}));
    EXPECT_FALSE(h.Failed());
    // Nested deeper than the limit: unsupported, nothing stored.
    Fields deep;
    deep.U32(kVersion).U32(40);
    for (int i = 0; i < 20; ++i) deep.U32(1);
    for (int i = 0; i < 21; ++i) rect(deep, 0, 0, 1, 1);
    h.Define(4, 4, deep);
    EXPECT_FALSE(h.Objects().Has(4));
    EXPECT_TRUE(h.Failed());
}

TEST(EmfPlusObjects, Brushes) {
    EmfPlusHarness h;
    h.Define(1, 1, Fields().U32(kVersion).U32(1).U32(7).U32(0xFF112233).U32(0x80445566));
    const auto hatch = std::dynamic_pointer_cast<HatchBrush>(h.Objects().Get<Brush>(1));
    ASSERT_NE(hatch, nullptr);
    EXPECT_EQ(hatch->GetHatchStyle(), 7);
    EXPECT_EQ(hatch->GetBackgroundColor().Value(), 0x80445566u);

    // Linear gradient with a transform and blend factors, wrap mode 1.
    Fields linear;
    linear.U32(kVersion).U32(4).U32(0x0A).U32(1).F32(0).F32(0).F32(10).F32(5).U32(0xFFFF0000).U32(0xFF0000FF);
    linear.U32(0).U32(0).F32(2).F32(0).F32(0).F32(2).F32(0).F32(0);
    linear.U32(2).F32(0).F32(1).F32(0.25f).F32(0.75f);
    h.Define(2, 1, linear);
    const auto gradient = std::dynamic_pointer_cast<LinearGradientBrush>(h.Objects().Get<Brush>(2));
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->GetRectangle(), (RectangleF{0, 0, 10, 5}));
    EXPECT_EQ(gradient->GetWrapMode(), 1);
    EXPECT_EQ(gradient->GetTransform().m11, 2.0f);
    EXPECT_EQ(*gradient->blendFactors, (std::vector<float>{0.25f, 0.75f}));

    // Path gradient over boundary points with preset colours.
    Fields path;
    path.U32(kVersion).U32(3).U32(0x04).U32(0).U32(0xFFFFFFFF).F32(5).F32(5).U32(1).U32(0xFF000000);
    path.U32(3).F32(0).F32(0).F32(10).F32(0).F32(5).F32(10);
    path.U32(2).F32(0).F32(1).U32(0xFF00FF00).U32(0xFF0000FF);
    h.Define(3, 1, path);
    const auto pg = std::dynamic_pointer_cast<PathGradientBrush>(h.Objects().Get<Brush>(3));
    ASSERT_NE(pg, nullptr);
    EXPECT_EQ(pg->centerPoint, (PointF{5, 5}));
    ASSERT_EQ(pg->colorStops->size(), 2u);
    EXPECT_EQ((*pg->colorStops)[1].color.Value(), 0xFF0000FFu);
    // A boundary without area gives no brush; the id keeps its object.
    Fields flat;
    flat.U32(kVersion).U32(3).U32(0).U32(0).U32(0xFFFFFFFF).F32(0).F32(0).U32(0).U32(2).F32(0).F32(0).F32(10).F32(0);
    h.Define(3, 1, flat);
    EXPECT_EQ(h.Objects().Get<Brush>(3), pg);

    // Texture over a bitmap image.
    Fields texture;
    texture.U32(kVersion).U32(2).U32(0).U32(3).Raw(testing::BitmapData(1, 1, {0xFF00FF00}).Data());
    h.Define(4, 1, texture);
    const auto tex = std::dynamic_pointer_cast<TextureBrush>(h.Objects().Get<Brush>(4));
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->GetWrapMode(), 3);
    EXPECT_TRUE(tex->GetTransform().IsIdentity());

    EXPECT_THROW(h.Define(5, 1, Fields().U32(kVersion).U32(5)), ArgumentOutOfRangeException);
}

TEST(EmfPlusObjects, PenFieldsAndCaps) {
    EmfPlusHarness h;
    // Start cap ArrowAnchor, end cap Round, join, miter limit, dash style, dash offset.
    Fields optional;
    optional.I32(0x14).I32(2).I32(2).F32(4).I32(1).F32(0.5f);
    h.Define(1, 2, testing::PenData(3, 0xFF0000FF, 0x02 | 0x04 | 0x08 | 0x10 | 0x20 | 0x80, optional));
    const auto object = h.Objects().Get<EmfPlusPenObject>(1);
    ASSERT_NE(object, nullptr);
    const Pen& pen = *object->pen;
    EXPECT_EQ(pen.width, 3.0f);
    EXPECT_EQ(pen.endCap, LineCap::kRound);
    EXPECT_EQ(pen.lineJoin, 2);
    EXPECT_EQ(pen.miterLimit, 4.0f);
    EXPECT_EQ(pen.GetDashStyle(), 1);
    EXPECT_EQ(pen.dashOffset, 0.5f);
    EXPECT_EQ(pen.GetLineCaps()->start.arrowheadKind, LineEndKind::kTriangle);
    EXPECT_EQ(pen.GetLineCaps()->capWidth, 3.0f);
    EXPECT_EQ(dynamic_cast<SolidBrush&>(*pen.brush).GetColor().Value(), 0xFF0000FFu);

    // The cap table.
    struct Cap {
        int32_t value, cap, anchor;
    };
    const Cap caps[] = {{0, 0, 0},   {1, 1, 0},   {2, 2, 0},   {3, 2, 0},   {0x10, 16, 0},  {0x11, 0, 3},
                        {0x12, 0, 4}, {0x13, 0, 3}, {0x14, 0, 1}, {0xF0, 240, 0}, {0xFF, 0, 6}};
    for (const Cap& c : caps) {
        Pen p;
        EmfPlusObjectParser::ApplyLineCap(p, false, c.value, 1);
        EXPECT_EQ(p.endCap, c.cap) << c.value;
        EXPECT_EQ(p.GetLineCaps()->end.arrowheadKind, c.anchor) << c.value;
    }
    Pen bad;
    EXPECT_THROW(EmfPlusObjectParser::ApplyLineCap(bad, true, 4, 1), ArgumentOutOfRangeException);
    // A style outside 0-5 fails.
    EXPECT_THROW(h.Define(2, 2, testing::PenData(1, 0xFF000000, 0x20, Fields().I32(9))), ArgumentException);
}

TEST(EmfPlusObjects, CustomCaps) {
    EmfPlusHarness h;
    // A default custom start cap with a fill path, and an adjustable arrow at the end.
    const Bytes fillPath = PathData({{-1, 0}, {1, 0}, {0, 2}}, {0, 1, 0x81}).Data();
    Fields start;
    start.U32(kVersion).U32(0).U32(0x01).U32(0).F32(0.5f).U32(0).U32(0).U32(0).F32(10).F32(2);
    start.F32(0).F32(0).F32(0).F32(0).U32(static_cast<uint32_t>(fillPath.size())).Raw(fillPath);
    Fields arrow;
    arrow.U32(kVersion).U32(1).F32(1).F32(1).F32(0);
    Fields optional;
    optional.U32(static_cast<uint32_t>(start.Data().size())).Raw(start.Data());
    optional.U32(static_cast<uint32_t>(arrow.Data().size())).Raw(arrow.Data());
    h.Define(1, 2, testing::PenData(1, 0xFF000000, 0x0800 | 0x1000, optional));
    const auto object = h.Objects().Get<EmfPlusPenObject>(1);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->unsupportedCap);
    const auto cap = std::dynamic_pointer_cast<CustomLineCap>(object->pen->GetLineCaps()->start.customCap);
    ASSERT_NE(cap, nullptr);
    EXPECT_TRUE(cap->fill);
    EXPECT_EQ(cap->widthScale, 2.0f);
    EXPECT_EQ(cap->baseInset, 0.5f);
    EXPECT_FALSE(h.Failed());
    // Reported once, when the pen is first used.
    h.Play(0x400D, 1, Fields().U32(2).F32(0).F32(0).F32(10).F32(0));
    EXPECT_TRUE(h.Failed());
    EXPECT_TRUE(object->reported);
    // An unknown custom cap type fails.
    Fields unknown;
    unknown.U32(8).U32(kVersion).U32(2);
    EXPECT_THROW(h.Define(2, 2, testing::PenData(1, 0xFF000000, 0x0800, unknown)), InvalidOperationException);
}

TEST(EmfPlusObjects, TypesNotKeptLeaveTheTable) {
    EmfPlusHarness h;
    h.Define(1, 1, testing::SolidBrushData(0xFF00FF00));
    for (const int32_t type : {0, 8, 9, 0x7F}) h.Define(1, type, Fields().U32(kVersion).U32(0));
    EXPECT_NE(h.Objects().Get<Brush>(1), nullptr);
    // Images of type 0 too.
    h.Define(1, 5, Fields().U32(kVersion).U32(0));
    EXPECT_NE(h.Objects().Get<Brush>(1), nullptr);
    EXPECT_THROW(h.Objects().Get<EmfPlusPenObject>(1), InvalidCastException);
}

}  // namespace
}  // namespace zelkar::graphics::metafile
