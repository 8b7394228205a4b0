/*
 * Checks how window and viewport extents, origins and the world transform combine into one mapping
 * for EMF and WMF playback. The map mode decides which extents a caller may set and which are
 * derived from the device or frame, so tests choose the mode first and the extents afterwards.
 * GetTransform applies the world transform and then the page mapping, which moves by the window
 * origin, scales by viewport over window extent and adds the viewport origin. The EMF and WMF
 * classes share this scheme but differ in their defaults and in which rectangle gives way in
 * isotropic mode. Listeners are told about changes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/metafile/map_mode_state.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics::metafile {
namespace {

// The three sizes are the device in pixels, in millimetres and in micrometres. Here the last two
// agree, so they give the same aspect ratio.
EmfMapModeState Emf1024x768() { return EmfMapModeState({1024, 768}, {320, 240}, {320000, 240000}); }

// The scale multiplies the viewport defaults and leaves the window extents alone.
WmfMapModeState WmfFrame(PointF scale) {
    return WmfMapModeState({}, {1280, 1024}, {}, {1280, 1024}, {1280, 1024}, scale);
}

// Registered by plain pointer from the stack, so the state object must not take ownership of it.
struct CountingListener final : TransformListener {
    int changes = 0;
    void OnTransformChanged() override { ++changes; }
};

TEST(EmfMapModeState, MetricModesSetExtentsFromTheDeviceSize) {
    struct Case {
        int32_t mode;
        PointF window;
    };
    // Each window extent is the device size in the mode's unit, rounded to whole units. For
    // kLoEnglish, 320 mm / 25.4 x 100 = 1259.8 gives 1260, and 240 mm gives 944.9, so 945.
    const Case cases[] = {
        {MapMode::kLoMetric, {3200, 2400}},   {MapMode::kHiMetric, {32000, 24000}},
        {MapMode::kLoEnglish, {1260, 945}},   {MapMode::kHiEnglish, {12598, 9449}},
        {MapMode::kTwips, {18142, 13606}},
    };
    for (const Case& c : cases) {
        EmfMapModeState m = Emf1024x768();
        m.SetMapMode(c.mode);
        EXPECT_EQ(m.GetMapMode(), c.mode);
        // The viewport is the whole device with a negative height, because y points up in the
        // metric modes.
        EXPECT_EQ(m.viewportExtent, (PointF{1024, -768})) << c.mode;
        EXPECT_EQ(m.windowExtent, c.window) << c.mode;
    }
    EmfMapModeState m = Emf1024x768();
    m.SetMapMode(MapMode::kLoMetric);
    // 100 x 1024 / 3200 = 32, and the negative viewport height turns the y value into -32.
    EXPECT_EQ(m.GetTransform().TransformPoint(100, 100), (PointF{32, -32}));
}

TEST(EmfMapModeState, MapModeChangesAndWhatTheyKeep) {
    EmfMapModeState m = Emf1024x768();
    CountingListener l;
    m.AddListener(&l);
    m.SetMapMode(MapMode::kAnisotropic);
    m.SetWindowExt(100, 100);
    m.SetViewportExt(200, -50);
    EXPECT_EQ(l.changes, 3);
    m.SetMapMode(MapMode::kAnisotropic);  // same mode: nothing, not even an announcement
    EXPECT_EQ(l.changes, 3);
    EXPECT_EQ(m.windowExtent, (PointF{100, 100}));
    EXPECT_EQ(m.GetTransform().TransformPoint(10, 10), (PointF{20, -5}));
    // Numbers outside the known modes are ignored without an exception, and the current mode and
    // extents stay in force.
    for (int32_t bad : {0, 9, -1}) {
        m.SetMapMode(bad);
        EXPECT_EQ(m.GetMapMode(), MapMode::kAnisotropic);
        EXPECT_EQ(m.windowExtent, (PointF{100, 100}));
    }
    m.SetMapMode(MapMode::kLoMetric);
    // Extents are fixed in a metric mode, so both setters leave the values derived from the device
    // in place.
    m.SetWindowExt(7, 7);
    m.SetViewportExt(9, 9);
    EXPECT_EQ(m.windowExtent, (PointF{3200, 2400}));
    EXPECT_EQ(m.viewportExtent, (PointF{1024, -768}));
    m.SetMapMode(MapMode::kText);
    EXPECT_EQ(m.windowExtent, (PointF{1, 1}));
    EXPECT_EQ(m.viewportExtent, (PointF{1, 1}));
    m.RemoveListener(&l);
    m.SetMapMode(MapMode::kTwips);
    // Four announcements came after the count of 3; the switch to kTwips follows the removal and
    // is no longer heard.
    EXPECT_EQ(l.changes, 7);
}

TEST(EmfMapModeState, IsotropicKeepsTheAspectRatio) {
    EmfMapModeState m = Emf1024x768();
    m.SetMapMode(MapMode::kIsotropic);
    // The fields are written directly to get a plain square start, as the setters would adjust the
    // viewport in this mode.
    m.windowExtent = {100, 100};
    m.viewportExtent = {500, 500};
    m.SetWindowExt(200, 100);
    EXPECT_EQ(m.windowExtent, (PointF{200, 100}));
    // The window is now 2:1, so the 500 x 500 viewport shrinks to the largest 2:1 box inside it,
    // 500 x 250.
    EXPECT_EQ(m.viewportExtent, (PointF{500, 250}));
    EXPECT_EQ(m.GetTransform().TransformPoint(200, 100), (PointF{500, 250}));
    m.SetViewportExt(800, 100);  // keeps the former 2:1 of the viewport
    // The largest 2:1 box inside the requested 800 x 100 is 200 x 100.
    EXPECT_EQ(m.viewportExtent, (PointF{200, 100}));
}

TEST(EmfMapModeState, IsotropicDefaults) {
    // Square device pixels: the viewport stays the device.
    EmfMapModeState square({1000, 1000}, {250, 250}, {250000, 250000});
    square.SetMapMode(MapMode::kIsotropic);
    EXPECT_EQ(square.windowExtent, (PointF{2500, 2500}));
    EXPECT_EQ(square.viewportExtent, (PointF{1000, -1000}));
    // Micrometres of another aspect than the millimetres: ratio 2/4*2 = 1.
    EmfMapModeState odd({1000, 500}, {200, 100}, {200000, 50000});
    odd.SetMapMode(MapMode::kIsotropic);
    EXPECT_EQ(odd.windowExtent, (PointF{2000, 1000}));
    EXPECT_EQ(odd.viewportExtent, (PointF{500, -500}));
}

TEST(EmfMapModeState, IsotropicWithZeroSizesStaysFinite) {
    // Zero millimetre and micrometre sizes give no aspect ratio: taken as 1.
    EmfMapModeState zero({1000, 500}, {0, 0}, {0, 0});
    zero.SetMapMode(MapMode::kIsotropic);
    // A height of zero would make the window's own ratio a division by zero, on top of the missing
    // device ratio.
    zero.SetWindowExt(100, 0);
    zero.SetViewportExt(50, 0);
    for (float v : {zero.windowExtent.X, zero.windowExtent.Y, zero.viewportExtent.X, zero.viewportExtent.Y}) {
        EXPECT_TRUE(std::isfinite(v)) << v;
    }
}

TEST(MapModeState, WorldTransformModes) {
    const AffineMatrix translate(1, 0, 0, 1, 10, 0);
    const AffineMatrix scale(2, 0, 0, 2, 0, 0);
    struct Case {
        int32_t firstMode, secondMode;
        float x;
    };
    // Translate, then scale: first by mode, second by mode.
    const Case cases[] = {
        {WorldTransformMode::kLeftMultiply, WorldTransformMode::kRightMultiply, 22},
        {WorldTransformMode::kRightMultiply, WorldTransformMode::kRightMultiply, 22},
        {WorldTransformMode::kLeftMultiply, WorldTransformMode::kLeftMultiply, 12},
        {WorldTransformMode::kSet, WorldTransformMode::kSet, 2},
        {WorldTransformMode::kSet, WorldTransformMode::kIdentity, 1},
    };
    // Left multiplication applies the new matrix before the existing one, right multiplication
    // after it. For x = 1 that is 1 x 2 + 10 = 12 against (1 + 10) x 2 = 22. The first step starts
    // from the identity, so its side makes no difference.
    for (const Case& c : cases) {
        EmfMapModeState m = Emf1024x768();
        m.ModifyWorldTransform(translate, c.firstMode);
        m.ModifyWorldTransform(scale, c.secondMode);
        EXPECT_EQ(m.WorldTransform().TransformPoint(1, 0), (PointF{c.x, 0})) << c.firstMode << c.secondMode;
        // The page mapping of a new state is the identity, so the full transform equals the world
        // transform.
        EXPECT_EQ(m.GetTransform().TransformPoint(1, 0), (PointF{c.x, 0}));
    }
    EmfMapModeState m = Emf1024x768();
    EXPECT_THROW(m.ModifyWorldTransform(scale, 0), InvalidOperationException);
    EXPECT_THROW(m.ModifyWorldTransform(scale, 5), InvalidOperationException);
}

TEST(MapModeState, WorldActsBeforeThePage) {
    EmfMapModeState m = Emf1024x768();
    m.SetMapMode(MapMode::kAnisotropic);
    m.SetWindowExt(100, 100);
    m.SetViewportExt(200, 200);
    m.windowOrigin = {10, 0};
    m.viewportOrigin = {0, 5};
    m.ModifyWorldTransform(AffineMatrix(1, 0, 0, 1, 10, 0), WorldTransformMode::kSet);
    // (0, 0) -> world (10, 0) -> page ((10 - 10) * 2, 0 * 2 + 5).
    EXPECT_EQ(m.GetTransform().TransformPoint(0, 0), (PointF{0, 5}));
    // The page mapping alone skips the world shift: (0 - 10) x 2 = -20.
    EXPECT_EQ(m.PageTransform().TransformPoint(0, 0), (PointF{-20, 5}));
}

TEST(MapModeState, ZeroExtents) {
    EmfMapModeState m = Emf1024x768();
    m.SetMapMode(MapMode::kAnisotropic);
    m.SetViewportExt(0, 5);
    // Setting a zero viewport extent is accepted; the exception comes when the transform is asked
    // for, and a zero in one axis is enough.
    EXPECT_THROW(m.GetTransform(), InvalidOperationException);
    m.SetViewportExt(5, 0);
    EXPECT_THROW(m.GetTransform(), InvalidOperationException);
    m.SetViewportExt(5, 5);
    m.SetWindowExt(0, 1);
    // A zero window extent does not throw. Its axis is scaled by 0, while y still gives 3 x 5 / 1
    // = 15.
    EXPECT_EQ(m.GetTransform().TransformPoint(3, 3), (PointF{0, 15}));
}

TEST(MapModeState, ExtentScales) {
    EmfMapModeState m = Emf1024x768();
    m.SetMapMode(MapMode::kAnisotropic);
    m.SetViewportExt(100, 100);
    // The fields are numerator and denominator for x, then for y: 100 x 2 / 1 = 200 and 100 x 1 /
    // 4 = 25.
    m.ScaleViewportExt(ExtentScale{2, 1, 1, 4});
    EXPECT_EQ(m.viewportExtent, (PointF{200, 25}));
    EXPECT_THROW(m.ScaleViewportExt(ExtentScale{1, 0, 1, 1}), InvalidOperationException);
    EXPECT_THROW(m.ScaleViewportExt(ExtentScale{1, 1, 1, 0}), InvalidOperationException);
    // The zero denominators are rejected before anything is written, so the extents are unchanged.
    EXPECT_EQ(m.viewportExtent, (PointF{200, 25}));
}

TEST(MapModeState, SnapshotAndRestore) {
    EmfMapModeState m = Emf1024x768();
    m.SetMapMode(MapMode::kAnisotropic);
    m.SetWindowExt(10, 20);
    m.windowOrigin = {1, 2};
    m.ModifyWorldTransform(AffineMatrix(2, 0, 0, 2, 0, 0), WorldTransformMode::kSet);
    const MapModeSnapshot saved = m.Snapshot();
    m.SetMapMode(MapMode::kText);
    m.windowOrigin = {};
    m.ModifyWorldTransform(AffineMatrix(), WorldTransformMode::kIdentity);
    CountingListener l;
    m.AddListener(&l);
    m.Restore(saved);
    // Restoring mode, extents, origin and world transform together is announced as a single
    // change.
    EXPECT_EQ(l.changes, 1);
    EXPECT_EQ(m.GetMapMode(), MapMode::kAnisotropic);
    EXPECT_EQ(m.windowExtent, (PointF{10, 20}));
    EXPECT_EQ(m.windowOrigin, (PointF{1, 2}));
    EXPECT_EQ(m.WorldTransform().m11, 2);
}

TEST(WmfMapModeState, TextAndMetricDefaultsUseTheFrameAndResolution) {
    WmfMapModeState m = WmfFrame({1.5f, 1.5f});
    m.SetMapMode(MapMode::kText);
    EXPECT_EQ(m.windowExtent, (PointF{1, 1}));
    EXPECT_EQ(m.viewportExtent, (PointF{1.5f, 1.5f}));
    m.SetMapMode(MapMode::kTwips);
    EXPECT_EQ(m.viewportExtent, (PointF{1920, -1536}));
    // The expected values repeat the float division, so the exact comparison holds. The scale of
    // 1.5 appears in the viewport, 1280 x 1.5 = 1920, and not here.
    EXPECT_EQ(m.windowExtent, (PointF{1280 / 0.05f, 1024 / 0.05f}));
    m.SetMapMode(MapMode::kLoMetric);
    EXPECT_EQ(m.windowExtent, (PointF{1280 / 0.28346458f, 1024 / 0.28346458f}));
}

TEST(WmfMapModeState, IsotropicFitsTheWindow) {
    WmfMapModeState m = WmfFrame({1, 1});
    m.SetMapMode(MapMode::kIsotropic);
    EXPECT_EQ(m.viewportExtent, (PointF{1280, -1024}));  // ratio 1.25
    m.SetWindowExt(100, 50);
    // Here the window gives way, not the viewport as in EMF: the side that is too short grows, 100
    // / 1.25 = 80.
    EXPECT_EQ(m.windowExtent, (PointF{100, 80}));
    m.SetWindowExt(-100, 100);
    // The width grows to 100 x 1.25 = 125 and keeps its negative sign.
    EXPECT_EQ(m.windowExtent, (PointF{-125, 100}));
    m.ScaleViewportExt(ExtentScale{1, 1, 1, 2});  // viewport (1280, -512), ratio 2.5
    EXPECT_EQ(m.viewportExtent, (PointF{1280, -512}));
    // Scaling the viewport refits the window to the new ratio at once: 100 x 2.5 = 250.
    EXPECT_EQ(m.windowExtent, (PointF{-250, 100}));
}

TEST(WmfMapModeState, AnisotropicWindowAndTheKeptViewport) {
    WmfMapModeState m = WmfFrame({1, 1});
    m.SetWindowExt(640, 512);
    EXPECT_EQ(m.windowExtent, (PointF{640, 512}));
    m.SetViewportExt(10, 10);
    // A direct request for a viewport extent is ignored, yet ScaleViewportExt below still changes
    // it.
    EXPECT_EQ(m.viewportExtent, (PointF{1280, 1024}));
    EXPECT_EQ(m.GetTransform().TransformPoint(320, 256), (PointF{640, 512}));
    m.ScaleViewportExt(ExtentScale{1, 2, 1, 2});
    EXPECT_EQ(m.viewportExtent, (PointF{640, 512}));
}

}  // namespace
}  // namespace zelkar::graphics::metafile
