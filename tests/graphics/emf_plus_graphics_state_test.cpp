// EMF+ units, page and world transforms, clips and the saved-state stack,
// through the records that change them.

#include <gtest/gtest.h>

#include <cmath>

#include "emf_plus_builders.hpp"
#include "graphics/metafile/region_data_converter.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics::metafile {
namespace {

using testing::EmfPlusHarness;
using testing::Fields;

// The clip's bounds in device units.
RectangleF ClipBounds(EmfPlusGraphicsState& state) {
    const PolygonRegion* region = state.Clip().Region();
    if (region == nullptr) return RectangleF{-1, -1, -1, -1};
    const auto geometry = RegionDataConverter::ToPathGeometry(*region);
    return BoundsAccumulator::GetBounds(geometry.get(), false, 0);
}

Fields Rect(float x, float y, float w, float h) { return Fields().F32(x).F32(y).F32(w).F32(h); }

TEST(EmfPlusUnits, ToPixelsByUnit) {
    EmfPlusUnitConverter units;
    struct Case {
        int32_t unit;
        double expected;
    };
    const Case cases[] = {{0, 10}, {1, 10}, {2, 10}, {3, 10.0 / 72 * 96}, {4, 960}, {5, 10.0 / 300 * 96},
                          {6, 10 * 96 / 25.4}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(units.ToPixels(c.unit, 10), c.expected) << c.unit;
    EXPECT_THROW(units.ToPixels(7, 1), ArgumentOutOfRangeException);
    EXPECT_THROW(units.ToPixels(-1, 1), ArgumentOutOfRangeException);
    // Only the horizontal resolution counts, on both axes.
    units.dpiX = 72;
    units.dpiY = 300;
    const RectangleF r = units.RectToPixels(4, RectangleF{1, 1, 2, 0.5f});
    EXPECT_EQ(r, (RectangleF{72, 72, 144, 36}));
}

TEST(EmfPlusTransforms, PageTransformByUnitAndScale) {
    EmfPlusHarness h;
    h.Play(0x4030, 6, Fields().F32(1));  // millimetres, scale 1
    const AffineMatrix page = h.State().Transform().Page();
    EXPECT_NEAR(page.m11, 96 / 25.4, 1e-5);
    EXPECT_NEAR(page.m22, 96 / 25.4, 1e-5);
    EXPECT_NEAR(h.State().Transform().PageScale(), 96 / 25.4, 1e-5);
    // A scale of zero counts as 1 of the unit.
    h.Play(0x4030, 2, Fields().F32(0));
    EXPECT_EQ(h.State().Transform().PageScale(), 1.0f);
    h.Play(0x4030, 3, Fields().F32(0));
    EXPECT_NEAR(h.State().Transform().PageScale(), 96.0 / 72, 1e-6);
    // The unit is the whole flags value.
    EXPECT_THROW(h.Play(0x4030, 0x0102, Fields().F32(1)), ArgumentOutOfRangeException);
}

TEST(EmfPlusTransforms, WorldRecordsAppendOrPrepend) {
    EmfPlusHarness h;
    const EmfPlusTransformState& t = h.State().Transform();
    h.Play(0x402E, 0, Fields().F32(2).F32(2));                // scale
    h.Play(0x402D, 0, Fields().F32(10).F32(0));               // translate, prepended: before the scale
    EXPECT_EQ(t.World().TransformPoint(0, 0), (PointF{20, 0}));
    h.Play(0x402D, 0x2000, Fields().F32(1).F32(1));           // appended: after
    EXPECT_EQ(t.World().TransformPoint(0, 0), (PointF{21, 1}));
    h.Play(0x402B, 0);
    EXPECT_TRUE(t.World().IsIdentity());
    h.Play(0x402F, 0, Fields().F32(90));
    const PointF p = t.World().TransformPoint(1, 0);
    EXPECT_NEAR(p.X, 0, 1e-6);
    EXPECT_NEAR(p.Y, 1, 1e-6);
    h.Play(0x402A, 0, Fields().Identity());
    h.Play(0x402C, 0x2000, Fields().F32(1).F32(0).F32(0).F32(1).F32(5).F32(6));
    EXPECT_EQ(t.World().TransformPoint(0, 0), (PointF{5, 6}));
    // The combined matrix is the world matrix, then the page matrix.
    h.Play(0x4030, 2, Fields().F32(2));
    EXPECT_EQ(t.GetCombined().TransformPoint(1, 1), (PointF{12, 14}));
}

TEST(EmfPlusClip, CombineModes) {
    EmfPlusHarness h;
    EmfPlusGraphicsState& s = h.State();
    // Intersect with no clip: the rectangle itself.
    h.Play(0x4032, 1 << 8, Rect(10, 10, 20, 20));
    EXPECT_EQ(ClipBounds(s), (RectangleF{10, 10, 20, 20}));
    // Replace: the rectangle under the current transform.
    h.Play(0x402D, 0, Fields().F32(5).F32(0));
    h.Play(0x4032, 0, Rect(0, 0, 10, 10));
    EXPECT_EQ(ClipBounds(s), (RectangleF{5, 0, 10, 10}));
    h.Play(0x402B, 0);
    // Complement: the operand minus the clip.
    h.Play(0x4032, 0, Rect(0, 0, 10, 10));
    h.Play(0x4032, 5 << 8, Rect(0, 0, 30, 10));
    EXPECT_EQ(ClipBounds(s), (RectangleF{10, 0, 20, 10}));
    // Exclude: the clip minus the operand.
    h.Play(0x4032, 4 << 8, Rect(20, 0, 10, 10));
    EXPECT_EQ(ClipBounds(s), (RectangleF{10, 0, 10, 10}));
    h.Play(0x4031, 0);
    EXPECT_EQ(s.Clip().Region(), nullptr);
    EXPECT_THROW(h.Play(0x4032, 6 << 8, Rect(0, 0, 1, 1)), ArgumentOutOfRangeException);
}

TEST(EmfPlusClip, OffsetClipMovesByAVector) {
    EmfPlusHarness h;
    EmfPlusGraphicsState& s = h.State();
    h.Play(0x4035, 0, Fields().F32(5).F32(5));  // no clip: nothing
    EXPECT_EQ(s.Clip().Region(), nullptr);
    h.Play(0x4032, 0, Rect(0, 0, 10, 10));
    // A translation in the transform does not move the clip; the scale scales the vector.
    h.Play(0x402C, 0, Fields().F32(2).F32(0).F32(0).F32(2).F32(100).F32(100));
    h.Play(0x4035, 0, Fields().F32(0).F32(0));
    EXPECT_EQ(ClipBounds(s), (RectangleF{0, 0, 10, 10}));
    h.Play(0x4035, 0, Fields().F32(3).F32(1));
    EXPECT_EQ(ClipBounds(s), (RectangleF{6, 2, 10, 10}));
}

TEST(EmfPlusClip, OneRegionObjectClipsAlikeTwice) {
    EmfPlusHarness h;
    Fields region;
    region.U32(0xDBC01002).U32(1).U32(0x10000000).F32(0).F32(0).F32(10).F32(10);
    h.Define(3, 4, region);
    h.Play(0x402F, 0, Fields().F32(90));
    h.Play(0x4034, 3);  // replace
    const RectangleF first = ClipBounds(h.State());
    h.Play(0x4034, 3);
    EXPECT_EQ(ClipBounds(h.State()), first);
    EXPECT_EQ(first, (RectangleF{-10, 0, 10, 10}));
    // The object keeps its own coordinates.
    const auto geometry = RegionDataConverter::ToPathGeometry(*h.Objects().Get<PolygonRegion>(3));
    EXPECT_EQ(BoundsAccumulator::GetBounds(geometry.get(), false, 0), (RectangleF{0, 0, 10, 10}));
    // A clip path of a path object; the wrong kind of object fails.
    h.Define(4, 3, testing::PathData({{0, 0}, {4, 0}, {4, 4}}, {0, 1, 0x81}));
    h.Play(0x402B, 0);
    h.Play(0x4033, 4);
    EXPECT_EQ(ClipBounds(h.State()), (RectangleF{0, 0, 4, 4}));
    EXPECT_THROW(h.Play(0x4033, 3), InvalidCastException);
    // An id without an object leaves the clip.
    h.Play(0x4034, 9);
    EXPECT_EQ(ClipBounds(h.State()), (RectangleF{0, 0, 4, 4}));
}

TEST(EmfPlusSavedStates, SaveRestoreAndContainersShareOneStack) {
    EmfPlusHarness h;
    EmfPlusGraphicsState& s = h.State();
    const EmfPlusTransformState& t = s.Transform();
    h.Play(0x4025, 0, Fields().U32(1));
    h.Play(0x402D, 0, Fields().F32(1).F32(0));
    h.Play(0x4032, 0, Rect(0, 0, 5, 5));
    h.Play(0x4025, 0, Fields().U32(2));
    h.Play(0x402D, 0, Fields().F32(1).F32(0));
    // Restore(1) drops both states and restores the first.
    h.Play(0x4026, 0, Fields().U32(1));
    EXPECT_TRUE(t.World().IsIdentity());
    EXPECT_EQ(s.Clip().Region(), nullptr);
    EXPECT_EQ(s.Stack().Count(), 0u);
    h.Play(0x402D, 0, Fields().F32(7).F32(0));
    h.Play(0x4026, 0, Fields().U32(2));
    EXPECT_EQ(t.World().TransformPoint(0, 0), (PointF{7, 0}));
    // An id never saved leaves the stack as it is.
    h.Play(0x4028, 0, Fields().U32(5));
    h.Play(0x4026, 0, Fields().U32(99));
    EXPECT_EQ(s.Stack().Count(), 1u);
    h.Play(0x4029, 0, Fields().U32(5));
    EXPECT_EQ(s.Stack().Count(), 0u);
    EXPECT_EQ(t.World().TransformPoint(0, 0), (PointF{7, 0}));
    // The page scale is not saved.
    h.Play(0x4025, 0, Fields().U32(6));
    h.Play(0x4030, 2, Fields().F32(3));
    h.Play(0x4026, 0, Fields().U32(6));
    EXPECT_TRUE(t.Page().IsIdentity());
    EXPECT_EQ(t.PageScale(), 3.0f);
}

TEST(EmfPlusSavedStates, BeginContainerMapsSourceOntoDestination) {
    EmfPlusHarness h;
    const EmfPlusTransformState& t = h.State().Transform();
    h.Play(0x402D, 0, Fields().F32(100).F32(0));
    // Destination (10, 10, 20, 20) from source (0, 0, 10, 10) in pixels.
    Fields f = Rect(10, 10, 20, 20);
    f.Raw(Rect(0, 0, 10, 10).Data()).U32(4);
    h.Play(0x4027, 2 << 8, f);
    EXPECT_EQ(t.World().TransformPoint(0, 0), (PointF{110, 10}));
    EXPECT_EQ(t.World().TransformPoint(10, 10), (PointF{130, 30}));
    h.Play(0x4029, 0, Fields().U32(4));
    EXPECT_EQ(t.World().TransformPoint(0, 0), (PointF{100, 0}));
    // Equal rectangles change nothing; a source without area only saves.
    Fields same = Rect(0, 0, 10, 10);
    same.Raw(Rect(0, 0, 10, 10).Data()).U32(5);
    h.Play(0x4027, 2 << 8, same);
    EXPECT_EQ(t.World().TransformPoint(3, 3), (PointF{103, 3}));
    Fields flat = Rect(0, 0, 10, 10);
    flat.Raw(Rect(0, 0, 0, 10).Data()).U32(6);
    h.Play(0x4027, 2 << 8, flat);
    EXPECT_EQ(h.State().Stack().Count(), 2u);
    EXPECT_EQ(t.World().TransformPoint(3, 3), (PointF{103, 3}));
}

TEST(EmfPlusSavedStates, StackIsBounded) {
    EmfPlusGraphicsState state(RectangleF{0, 0, 10, 10});
    for (size_t i = 0; i < EmfPlusStateStack::kMaxStates; ++i) ASSERT_TRUE(state.Save(static_cast<uint32_t>(i)));
    EXPECT_FALSE(state.Save(1));
    EXPECT_EQ(state.Stack().Count(), EmfPlusStateStack::kMaxStates);
}

}  // namespace
}  // namespace zelkar::graphics::metafile
