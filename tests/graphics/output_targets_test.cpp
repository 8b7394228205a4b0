/*
 * Checks how drawing items are collected into a tree of clip and transform groups, how such a tree
 * is drawn into a bitmap, and how indexed gradient meshes become filled paths. The target tests
 * change a clip state and a transform state that the target listens to, add items, then inspect
 * the group tree and sample pixels. Groups are opened lazily, so the order of state changes and
 * added items decides the tree's shape. The mesh tests pack indexes into bytes, let a mesh read
 * them through a cursor, and build items from separate position and colour lists.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "graphics/display_list_renderer.hpp"
#include "graphics/metafile/gradient_mesh.hpp"
#include "graphics/metafile/output_targets.hpp"
#include "metafile_picture.hpp"
#include "util/binary_io.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics::metafile {
namespace {

using testing::Near;
using testing::Picture;

// Smaller than the pictures drawn in some tests, so pixels beyond the bounds can be sampled too.
constexpr RectangleF kBounds{0, 0, 40, 20};
const ArgbColor kRed = ArgbColor::FromArgb(0xFFFF0000u);
const ArgbColor kBlue = ArgbColor::FromArgb(0xFF0000FFu);
const ArgbColor kGreen = ArgbColor::FromArgb(0xFF00FF00u);

// A transform state with a settable matrix.
class FixedTransform final : public TransformState {
public:
    AffineMatrix GetTransform() const override { return matrix; }
    void Set(AffineMatrix m) {
        // The matrix is stored before the notification, so a listener that reads it back at once
        // gets the new value.
        matrix = m;
        NotifyTransformChanged();
    }
    // Writing this directly would skip the notification, so tests go through Set. The first group
    // test expects the starting value to be the identity.
    AffineMatrix matrix;
};

// The null second argument leaves the item without a pen, so only the filled interior colours
// pixels.
std::shared_ptr<PathItem> Rect(float x, float y, float w, float h, ArgbColor color) {
    return std::make_shared<PathItem>(std::shared_ptr<PathGeometry>(PathGeometry::CreateRectangle(x, y, w, h)),
                                      nullptr, std::make_shared<SolidBrush>(color));
}

// Both at() and the reference cast throw on a bad index or a child that is not a group, so a wrong
// tree fails the test instead of being read as something else.
GroupItem& Child(const GroupItem& group, size_t index) {
    return dynamic_cast<GroupItem&>(*group.Children().at(index));
}

class VectorTargetTest : public ::testing::Test {
protected:
    // The target takes the clip and transform at construction, so it must stay declared after
    // them. Destruction runs in reverse, which also lets it detach while both still exist.
    VectorTargetTest() : clip(kBounds), target(clip, transform, kBounds) {}
    // Intersects with the current clip, so repeated calls can only narrow it. Use clip.Reset() to
    // widen it again.
    void ClipTo(float x, float y, float w, float h) {
        clip.Combine(PolygonRegion::FromRectangle(x, y, w, h), RegionMode::kAnd);
    }
    GdiClipState clip;
    FixedTransform transform;
    VectorTarget target;
};

// Expected tree: the root holds two clip groups, the first with two transform groups (two items,
// then one) and the second with a single transform group.
TEST_F(VectorTargetTest, GroupsFollowTransformAndClipChanges) {
    target.AddItem(Rect(0, 0, 4, 4, kRed));
    target.AddItem(Rect(4, 0, 4, 4, kRed));  // same clip and transform
    // Moves later items down by 10, so the blue rectangle covers y 10..14: pixel (2, 12) is blue
    // and (2, 8) stays empty.
    transform.Set(AffineMatrix(1, 0, 0, 1, 0, 10));
    target.AddItem(Rect(0, 0, 4, 4, kBlue));  // new transform group, same clip group
    ClipTo(20, 0, 10, 20);
    target.AddItem(Rect(16, 0, 24, 20, kGreen));  // new clip group under the root

    const GroupItem& root = *target.RootGroup();
    ASSERT_EQ(root.Children().size(), 2u);
    GroupItem& firstClip = Child(root, 0);
    // Nothing had narrowed the clip when this group was opened, so it carries none.
    EXPECT_EQ(firstClip.Clip(), nullptr);
    ASSERT_EQ(firstClip.Children().size(), 2u);
    GroupItem& t1 = Child(firstClip, 0);
    GroupItem& t2 = Child(firstClip, 1);
    EXPECT_EQ(t1.Children().size(), 2u);
    EXPECT_TRUE(t1.Matrix()->IsIdentity());
    EXPECT_EQ(t2.Children().size(), 1u);
    EXPECT_EQ(t2.Matrix()->dy, 10);
    EXPECT_EQ(t1.Children()[0]->Parent(), &t1);

    GroupItem& secondClip = Child(root, 1);
    ASSERT_NE(secondClip.Clip(), nullptr);
    ASSERT_EQ(secondClip.Children().size(), 1u);
    EXPECT_EQ(Child(secondClip, 0).Matrix()->dy, 10);  // the transform is taken again

    Picture picture(*target.RootGroup(), 40, 40);
    EXPECT_TRUE(Near(picture.At(2, 2), kRed));
    EXPECT_TRUE(Near(picture.At(6, 2), kRed));
    EXPECT_TRUE(Near(picture.At(2, 12), kBlue));
    EXPECT_EQ(picture.At(2, 8), 0u);
    // The green rectangle (16..40, 10..30) is seen only inside the clip (20..30, 0..20).
    EXPECT_TRUE(Near(picture.At(25, 15), kGreen));
    // These three pixels lie inside the green rectangle but left of, right of and below the clip,
    // so only clipping can leave them empty.
    EXPECT_EQ(picture.At(18, 15), 0u);
    EXPECT_EQ(picture.At(35, 15), 0u);
    EXPECT_EQ(picture.At(25, 25), 0u);
}

// The clip is narrowed and then reset, ending as it began. The old group is still not reused,
// because a change closes it whatever the final clip is.
TEST_F(VectorTargetTest, ClipChangeAloneReopensBothGroupsOnlyWhenAnItemArrives) {
    target.AddItem(Rect(0, 0, 1, 1, kRed));
    ClipTo(0, 0, 10, 10);
    clip.Reset();
    EXPECT_EQ(target.ClipGroup(), nullptr);
    EXPECT_EQ(target.RootGroup()->Children().size(), 1u);  // nothing rebuilt yet
    // Two changes with no item between them produce one transform group, holding the later matrix.
    transform.Set(AffineMatrix(2, 0, 0, 2, 0, 0));
    transform.Set(AffineMatrix(3, 0, 0, 3, 0, 0));
    target.AddItem(Rect(0, 0, 1, 1, kRed));
    ASSERT_EQ(target.RootGroup()->Children().size(), 2u);
    GroupItem& second = Child(*target.RootGroup(), 1);
    ASSERT_EQ(second.Children().size(), 1u);
    EXPECT_EQ(Child(second, 0).Matrix()->m11, 3);
}

// An untransformed item goes directly into the clip group and ignores the current matrix. Here
// blue stays at (0..2, 0..2) while the first red rectangle moves to (5..7, 5..7).
TEST_F(VectorTargetTest, UntransformedItemsGoUnderTheClipGroup) {
    transform.Set(AffineMatrix(1, 0, 0, 1, 5, 5));
    target.AddItem(Rect(0, 0, 2, 2, kRed));
    auto own = Rect(0, 0, 2, 2, kBlue);
    target.AddUntransformed(own);
    target.AddItem(Rect(10, 0, 2, 2, kRed));
    const GroupItem& clipGroup = Child(*target.RootGroup(), 0);
    ASSERT_EQ(clipGroup.Children().size(), 3u);
    EXPECT_EQ(clipGroup.Children()[1], own);
    EXPECT_EQ(own->Parent(), &clipGroup);
    // A transform group is only used as the clip group's last child: a new one follows.
    EXPECT_EQ(Child(clipGroup, 2).Matrix()->dx, 5);
    EXPECT_NE(&Child(clipGroup, 0), &Child(clipGroup, 2));

    Picture picture(*target.RootGroup(), 20, 20);
    EXPECT_TRUE(Near(picture.At(1, 1), kBlue));
    EXPECT_TRUE(Near(picture.At(6, 6), kRed));
    EXPECT_TRUE(Near(picture.At(16, 6), kRed));
}

// Neither null items nor invisible ones may open groups, so the root has to stay empty, not merely
// hold empty groups.
TEST_F(VectorTargetTest, NullItemsAndItemsClippedAwayAreDropped) {
    target.AddItem(nullptr);
    target.AddUntransformed(nullptr);
    EXPECT_TRUE(target.RootGroup()->Children().empty());
    ClipTo(0, 0, 5, 5);
    ClipTo(10, 10, 5, 5);  // disjoint: nothing visible
    ASSERT_TRUE(clip.IsAllClipped());
    target.AddItem(Rect(0, 0, 40, 20, kRed));
    target.AddUntransformed(Rect(0, 0, 40, 20, kRed));
    EXPECT_TRUE(target.RootGroup()->Children().empty());
    // Dropping depends on the clip at the moment of adding. Once the clip is reset, the same
    // rectangle is accepted, and the items dropped earlier do not come back.
    clip.Reset();
    target.AddItem(Rect(0, 0, 40, 20, kRed));
    EXPECT_EQ(target.RootGroup()->Children().size(), 1u);
}

TEST_F(VectorTargetTest, ClearRestartsTheOutput) {
    target.AddItem(Rect(0, 0, 4, 4, kRed));
    // Kept to show that Clear installs a new root instead of emptying the old one.
    auto before = target.RootGroup();
    target.Clear(ArgbColor::FromArgb(VectorTarget::kNoBackground));
    EXPECT_NE(target.RootGroup(), before);
    EXPECT_TRUE(target.RootGroup()->Children().empty());
    EXPECT_EQ(target.ClipGroup(), nullptr);
    EXPECT_EQ(target.TransformGroup(), nullptr);

    // A real background colour becomes an ordinary pen-less path item, placed first so that later
    // items are drawn over it.
    target.Clear(ArgbColor::FromArgb(0xFFFFFFFFu));
    ASSERT_EQ(target.RootGroup()->Children().size(), 1u);
    auto* background = dynamic_cast<PathItem*>(target.RootGroup()->Children()[0].get());
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->pen, nullptr);
    target.AddItem(Rect(0, 0, 4, 4, kRed));
    // The picture is larger than the 40 x 20 bounds: (39, 19) is the last pixel the background
    // covers, and (45, 25) lies beyond it.
    Picture picture(*target.RootGroup(), 50, 30);
    EXPECT_TRUE(Near(picture.At(2, 2), kRed));
    EXPECT_TRUE(Near(picture.At(20, 10), ArgbColor::FromArgb(0xFFFFFFFFu)));
    EXPECT_TRUE(Near(picture.At(39, 19), ArgbColor::FromArgb(0xFFFFFFFFu)));
    EXPECT_EQ(picture.At(45, 25), 0u);  // outside the bounds
}

// The target must remove itself from both states in its destructor, since they may outlive it.
// There is no expectation to check: the test passes by finishing without a bad access.
TEST(VectorTarget, LeavesTheListenerListsWhenDestroyed) {
    GdiClipState clip(kBounds);
    FixedTransform transform;
    { VectorTarget target(clip, transform, kBounds); }
    clip.Combine(PolygonRegion::FromRectangle(0, 0, 1, 1), RegionMode::kCopy);
    transform.Set(AffineMatrix(2, 0, 0, 2, 0, 0));  // would reach a dead target (ASan)
}

// Both sides are halved together until the area fits the cap and each side fits its limit. For
// 20000 x 20000 this gives 10000, then 5000 (25 million pixels, still above 5120 * 4096), then
// 2500. The saturated case starts from 2147483647 and reaches 4095 after 19 halvings. For 1 x
// 100000 only the side limit forces halving, and the width is held at 1.
TEST(RasterTarget, BitmapSizeIsRoundedAndHalvedUnderTheCap) {
    struct Case {
        RectangleF bounds;
        Size expected;
    };
    const Case cases[] = {
        {{0, 0, 6000, 4000}, {3000, 2000}},
        {{0, 0, 5120, 4096}, {5120, 4096}},   // exactly the cap
        {{0, 0, 5121, 4096}, {2560, 2048}},
        {{0, 0, 20000, 20000}, {2500, 2500}}, // halved three times
        {{5, 5, 10.5f, 11.5f}, {10, 12}},     // halves to even
        {{0, 0, 3e9f, 3e9f}, {4095, 4095}},   // saturated, no overflow
        {{0, 0, 0.2f, -7}, {1, 1}},           // at least one pixel a side
        {{0, 0, 1, 100000}, {1, 25000}},      // within the picture side limit
    };
    for (const Case& c : cases) {
        const Size s = RasterTarget::BitmapSize(c.bounds);
        EXPECT_EQ(s.Width, c.expected.Width) << c.bounds.Width;
        EXPECT_EQ(s.Height, c.expected.Height) << c.bounds.Height;
    }
}

// The bounds start away from the origin, so bitmap pixel (0, 0) stands for device point (100, 50)
// and a forgotten offset would show up.
class RasterTargetTest : public ::testing::Test {
protected:
    // Metafile bounds (100, 50, 80, 40) onto a half-size bitmap.
    static constexpr RectangleF kBig{100, 50, 80, 40};
    RasterTargetTest() : clip(kBig), target(clip, transform, nullptr, kBig) {}
    // Asks the target for its bitmap on every call, so no test keeps using one from before a
    // Reset.
    uint32_t Pixel(int x, int y) const { return target.Bitmap()->GetPixel(x, y); }
    GdiClipState clip;
    FixedTransform transform;
    RasterTarget target;
};

TEST_F(RasterTargetTest, FlushDrawsThePlacedItemsAndEmptiesTheInnerTarget) {
    EXPECT_EQ(target.Bitmap()->GetWidth(), 80);
    EXPECT_EQ(target.Bitmap()->GetHeight(), 40);
    EXPECT_EQ(target.Bitmap()->GetBitmap()->Info().colorType, raster::ColorType::Rgba8888);
    // This translation cancels the offset of the bounds, so item coordinates equal bitmap pixels
    // below.
    transform.Set(AffineMatrix(1, 0, 0, 1, 100, 50));  // world origin at the bounds' corner
    target.Inner().AddItem(Rect(0, 0, 20, 10, kRed));
    target.Inner().AddItem(Rect(40, 20, 40, 20, kBlue));
    target.Flush();
    // If the inner target kept its items, the next Flush would draw them a second time.
    EXPECT_TRUE(target.Inner().RootGroup()->Children().empty());
    EXPECT_TRUE(Near(Pixel(5, 5), kRed));
    EXPECT_TRUE(Near(Pixel(60, 30), kBlue));
    EXPECT_EQ(Pixel(30, 5), 0u);

    // Flushed items stay in the bitmap; new ones are added on top.
    target.Inner().AddItem(Rect(0, 0, 10, 10, kGreen));
    target.Flush();
    EXPECT_TRUE(Near(Pixel(5, 5), kGreen));
    EXPECT_TRUE(Near(Pixel(15, 5), kRed));

    // Reset wipes the pixels but keeps the bitmap's size.
    target.Reset();
    EXPECT_EQ(target.Bitmap()->GetWidth(), 80);
    EXPECT_EQ(Pixel(5, 5), 0u);
}

// ReadBack takes the output size and a source rectangle in world coordinates. The first source
// maps to bitmap columns 10..30, where red turns to blue at 20. Shrunk to 8 columns, each covers
// 2.5 pixels, so columns 0..3 are red and 4..7 blue.
TEST_F(RasterTargetTest, ReadBackCopiesTheTransformedRectangleScaled) {
    transform.Set(AffineMatrix(1, 0, 0, 1, 100, 50));
    target.Inner().AddItem(Rect(0, 0, 20, 10, kRed));
    target.Inner().AddItem(Rect(20, 0, 20, 10, kBlue));
    // Not flushed yet: the read-back flushes first.
    std::shared_ptr<BitmapImage> copy = target.ReadBack({8, 2}, {10, 0, 20, 10});
    ASSERT_EQ(copy->GetWidth(), 8);
    ASSERT_EQ(copy->GetHeight(), 2);
    EXPECT_TRUE(Near(copy->GetPixel(1, 1), kRed));
    EXPECT_TRUE(Near(copy->GetPixel(6, 0), kBlue));

    // Under a scaling transform the source rectangle grows with it.
    transform.Set(AffineMatrix(2, 0, 0, 2, 100, 50));
    // Without the scale, the source would be bitmap columns 10..20, which are red, so blue here
    // proves that the size is transformed as well as the corner.
    copy = target.ReadBack({4, 4}, {10, 0, 10, 5});  // device (120..140, 50..60): blue
    EXPECT_TRUE(Near(copy->GetPixel(1, 1), kBlue));
    EXPECT_TRUE(Near(copy->GetPixel(3, 3), kBlue));
}

TEST_F(RasterTargetTest, HalvedBitmapKeepsThePlacement) {
    GdiClipState bigClip({0, 0, 6000, 4000});
    RasterTarget big(bigClip, transform, nullptr, {0, 0, 6000, 4000});
    ASSERT_EQ(big.Bitmap()->GetWidth(), 3000);
    ASSERT_EQ(big.Bitmap()->GetHeight(), 2000);
    // The far corner of the bounds must land on the far corner of the bitmap, which means a scale
    // of 3000 / 6000 = 0.5.
    EXPECT_FLOAT_EQ(big.Placement().TransformPoint(6000, 4000).X, 3000);
    EXPECT_FLOAT_EQ(big.Placement().TransformPoint(6000, 4000).Y, 2000);
    // At half scale this covers bitmap pixels 500..600 both ways, so (550, 550) is inside and
    // (450, 550) is outside.
    big.Inner().AddItem(Rect(1000, 1000, 200, 200, kRed));
    big.Flush();
    EXPECT_TRUE(Near(big.Bitmap()->GetPixel(550, 550), kRed));
    EXPECT_EQ(big.Bitmap()->GetPixel(450, 550), 0u);
}

// ---- gradient meshes

std::vector<uint8_t> Int32s(std::initializer_list<int32_t> values) {
    // Writes each value with its lowest byte first, so 258 becomes 02 01 00 00. The cast to
    // unsigned makes shifting a negative value well defined, and -1 becomes four FF bytes.
    std::vector<uint8_t> bytes;
    for (int32_t v : values) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    }
    return bytes;
}

// The entry count is separate from the indexes given, so a test can claim more entries than the
// data holds. Modes 0 and 1 use two indexes an entry, mode 2 uses three. The bytes and cursor end
// with this function, so the mesh must keep its own copy of the entries.
std::unique_ptr<GradientMesh> Mesh(int32_t mode, std::initializer_list<int32_t> indexes, int64_t count) {
    auto mesh = GradientMesh::Create(mode);
    const std::vector<uint8_t> bytes = Int32s(indexes);
    ByteCursor cursor(bytes);
    mesh->ReadEntries(cursor, count);
    return mesh;
}

TEST(GradientMesh, CreateKnowsThreeModes) {
    EXPECT_NE(dynamic_cast<HorizontalRectangleMesh*>(GradientMesh::Create(0).get()), nullptr);
    EXPECT_NE(dynamic_cast<VerticalRectangleMesh*>(GradientMesh::Create(1).get()), nullptr);
    EXPECT_NE(dynamic_cast<TriangleMesh*>(GradientMesh::Create(2).get()), nullptr);
    // An unknown mode throws, so callers need not check for a null mesh.
    EXPECT_THROW(GradientMesh::Create(3), InvalidOperationException);
    EXPECT_THROW(GradientMesh::Create(-1), InvalidOperationException);
}

// The needed size is compared with the data first: two rectangles need 16 bytes but 12 are given,
// two triangles need 24 but 16 are given. A count of 2^40 must fail here, before it could size any
// storage.
TEST(GradientMesh, EntriesBeyondTheDataFailBeforeReading) {
    EXPECT_THROW(Mesh(0, {0, 1, 2}, 2), EndOfDataException);
    EXPECT_THROW(Mesh(2, {0, 1, 2, 3}, 2), EndOfDataException);
    EXPECT_THROW(Mesh(0, {}, 1LL << 40), EndOfDataException);
    // One triangle takes 12 of the 16 bytes, and the spare index is no error.
    auto mesh = Mesh(2, {0, 1, 2, 3}, 1);
    EXPECT_EQ(dynamic_cast<TriangleMesh&>(*mesh).entries.size(), 1u);
}

// The turn lets a left-to-right gradient run from top to bottom. The left edge (u = 0) maps to the
// top, y = 20. The centre stays put: u = 50, v = 25 gives x = 10 + 100 - 25 * 100 / 50 = 60 and y
// = 20 + 50 * 50 / 100 = 45.
TEST(GradientMesh, QuarterTurnMapsTheRectangleOntoItself) {
    VerticalRectangleMesh mesh;
    const AffineMatrix m = mesh.ItemMatrix(10, 20, 100, 50);
    struct Case {
        PointF in, out;
    };
    // (x + u, y + v) -> (x + w - v w / h, y + u h / w)
    const Case cases[] = {{{10, 20}, {110, 20}}, {{110, 20}, {110, 70}}, {{10, 70}, {10, 20}},
                          {{110, 70}, {10, 70}}, {{60, 45}, {60, 45}}};
    for (const Case& c : cases) {
        const PointF p = m.TransformPoint(c.in);
        EXPECT_NEAR(p.X, c.out.X, 1e-3) << c.in.X << "," << c.in.Y;
        EXPECT_NEAR(p.Y, c.out.Y, 1e-3) << c.in.X << "," << c.in.Y;
    }
    EXPECT_TRUE(HorizontalRectangleMesh().ItemMatrix(10, 20, 100, 50).IsIdentity());
}

TEST(GradientMesh, RectangleMeshesShadeAlongTheirAxis) {
    // The two indexes of a rectangle entry name opposite corners, and their colours end the
    // gradient.
    const std::vector<PointF> positions = {{10, 20}, {110, 70}};
    const std::vector<ArgbColor> colors = {kRed, kBlue};
    // Horizontal: red at the left edge, blue at the right.
    auto horizontal = Mesh(0, {0, 1}, 1)->BuildItems(positions, colors);
    ASSERT_EQ(horizontal->Children().size(), 1u);
    Picture h(*horizontal, 120, 80);
    EXPECT_TRUE(Near(h.At(11, 45), kRed, 16));
    EXPECT_TRUE(Near(h.At(108, 45), kBlue, 16));
    // Same x but different y: the colour may only change along the horizontal axis.
    EXPECT_TRUE(Near(h.At(11, 21), ArgbColor::FromArgb(h.At(11, 68)), 4));
    EXPECT_EQ(h.At(5, 45), 0u);

    // Vertical: the rectangle (10, 20, 100, 50), red at y = 20, blue at y = 70.
    auto vertical = Mesh(1, {0, 1}, 1)->BuildItems(positions, colors);
    auto* item = dynamic_cast<PathItem*>(vertical->Children().at(0).get());
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->matrix.has_value());
    EXPECT_EQ(item->pen, nullptr);
    // These bounds ignore the item's matrix. They still match the visible rectangle, because the
    // quarter turn maps it onto itself.
    const RectangleF r = BoundsAccumulator::GetBounds(item->geometry.get(), false, 0);
    EXPECT_EQ(r.X, 10);
    EXPECT_EQ(r.Y, 20);
    EXPECT_EQ(r.Width, 100);
    EXPECT_EQ(r.Height, 50);
    Picture v(*vertical, 120, 80);
    EXPECT_TRUE(Near(v.At(15, 21), kRed, 16));
    EXPECT_TRUE(Near(v.At(105, 21), kRed, 16));
    EXPECT_TRUE(Near(v.At(60, 68), kBlue, 16));
    // Halfway down, red and blue mix in equal parts.
    EXPECT_TRUE(Near(v.At(60, 45), ArgbColor::FromArgb(0xFF800080u), 20));
    EXPECT_EQ(v.At(60, 75), 0u);
    EXPECT_EQ(v.At(115, 45), 0u);
}

// Reading a mesh does not involve the vertex lists, so an index past their end can only be noticed
// in BuildItems. With three vertices the valid indexes are 0 to 2.
TEST(GradientMesh, BadEntriesFail) {
    const std::vector<PointF> positions = {{0, 0}, {10, 10}, {10, 0}};
    const std::vector<ArgbColor> colors = {kRed, kBlue, kGreen};
    EXPECT_THROW(Mesh(0, {0, 3}, 1)->BuildItems(positions, colors), IndexOutOfRangeException);
    EXPECT_THROW(Mesh(1, {-1, 1}, 1)->BuildItems(positions, colors), IndexOutOfRangeException);
    EXPECT_THROW(Mesh(2, {0, 1, 7}, 1)->BuildItems(positions, colors), IndexOutOfRangeException);
    // A vertex with a position but no colour is outside the vertex list too.
    EXPECT_THROW(Mesh(2, {0, 1, 2}, 1)->BuildItems(positions, {kRed, kBlue}), IndexOutOfRangeException);
    // Zero height (vertex 0 to vertex 2): the gradient brush refuses it.
    EXPECT_THROW(Mesh(0, {0, 2}, 1)->BuildItems(positions, colors), ArgumentException);
}

TEST(GradientMesh, TrianglesShadeFromTheirCornerColours) {
    const std::vector<PointF> positions = {{0, 0}, {60, 0}, {0, 60}, {30, 0}, {30, 30}, {60, 60}};
    const std::vector<ArgbColor> colors = {kRed, kRed, kRed, kBlue, kGreen, kBlue};
    // The three triangles are one with area, one flat on y = 0 and one collapsed onto the
    // diagonal. Each still yields an item, so children match entries by position.
    auto group = Mesh(2, {0, 1, 2, 0, 3, 1, 0, 4, 5}, 3)->BuildItems(positions, colors);
    ASSERT_EQ(group->Children().size(), 3u);
    auto& solid = dynamic_cast<PathItem&>(*group->Children()[0]);
    auto* brush = dynamic_cast<PathGradientBrush*>(solid.brush.get());
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->GetWrapMode(), 4);
    // All three corners are red, so the centre must be red too.
    EXPECT_EQ(brush->centerColor, kRed);
    EXPECT_EQ(brush->centerPoint.X, 0);
    ASSERT_TRUE(brush->surroundColors.has_value());
    EXPECT_EQ(brush->surroundColors->size(), 3u);
    EXPECT_EQ(solid.geometry->FigureCount(), 1u);
    EXPECT_TRUE(solid.geometry->FigureAt(0).closed);
    // The second triangle lies on y = 0: flat bounds, no brush.
    auto& degenerate = dynamic_cast<PathItem&>(*group->Children()[1]);
    EXPECT_EQ(degenerate.brush, nullptr);
    EXPECT_EQ(degenerate.pen, nullptr);
    // A diagonal line has bounds with area: it keeps its brush and covers nothing.
    EXPECT_NE(dynamic_cast<PathItem&>(*group->Children()[2]).brush, nullptr);

    Picture picture(*group, 64, 64);
    EXPECT_TRUE(Near(picture.At(10, 10), kRed));
    EXPECT_TRUE(Near(picture.At(40, 10), kRed));
    // This pixel is on the diagonal of the third triangle but outside the first (50 + 50 > 60), so
    // it shows that the collapsed one paints nothing.
    EXPECT_EQ(picture.At(50, 50), 0u);
}

TEST(GradientMesh, TriangleColoursVaryTowardsEachCorner) {
    const std::vector<PointF> positions = {{0, 0}, {90, 0}, {0, 90}};
    auto group = Mesh(2, {0, 1, 2}, 1)->BuildItems(positions, {kRed, kGreen, kBlue});
    Picture picture(*group, 96, 96);
    // Picks one byte of an ARGB value: shift 16 is red, 8 green and 0 blue.
    auto channel = [](uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); };
    const uint32_t nearRed = picture.At(3, 3), nearGreen = picture.At(80, 4), nearBlue = picture.At(4, 80);
    EXPECT_GT(channel(nearRed, 16), 200) << std::hex << nearRed;
    // Near green and blue only the order of the channels is checked, which leaves the exact mix
    // open.
    EXPECT_GT(channel(nearGreen, 8), channel(nearGreen, 16)) << std::hex << nearGreen;
    EXPECT_GT(channel(nearBlue, 0), channel(nearBlue, 16)) << std::hex << nearBlue;
    EXPECT_EQ(picture.At(80, 80), 0u);
}

}  // namespace
}  // namespace zelkar::graphics::metafile
