/*
 * Checks how drawing items are walked, measured, cloned and drawn. The first tests build small
 * trees by hand and mostly pass them to a Recorder, whose list of calls is compared with the
 * expected order of visits. The later ones use a fixture that installs a fake metafile player, so
 * that a made-up EMF picture turns into two red rectangles. A tag stored in the picture's bytes
 * steers the fake, and its play counter shows whether a cached result was used. The player is
 * installed through a static call, so the fixture puts it in place before a test and removes it
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "fonts/font_collection.hpp"
#include "graphics/bitmap_codec.hpp"
#include "graphics/bmp_headers.hpp"
#include "graphics/image.hpp"
#include "graphics/display_list_renderer.hpp"
#include "graphics/metafile_expander.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics {
namespace {

using Bytes = std::vector<uint8_t>;

const ArgbColor kBlack = ArgbColor::FromArgb(0xFF000000u);
const ArgbColor kRed = ArgbColor::FromArgb(0xFFFF0000u);
const ArgbColor kNone = ArgbColor::FromArgb(0);

// Writes down every visit.
struct Recorder final : ItemVisitor {
    std::vector<std::string> calls;
    // Shares ownership of the geometry, so a path can still be inspected after the item handed to
    // the visitor is gone.
    std::vector<std::shared_ptr<PathGeometry>> paths;
    void BeginGroup(GroupItem&) override { calls.push_back("begin"); }
    void EndGroup(GroupItem&) override { calls.push_back("end"); }
    void VisitText(TextItem&) override { calls.push_back("text"); }
    void VisitPath(PathItem& item) override {
        calls.push_back("path");
        paths.push_back(item.geometry);
    }
    void VisitImage(ImageItem&) override { calls.push_back("image"); }
};

std::shared_ptr<Font> DejaVu(float size, int32_t style) {
    // The style goes to the font lookup and to the Font itself, so a flag such as strikeout
    // reaches both.
    return std::make_shared<Font>(fonts::FontCollection::GetThreadInstance().GetFont(u"DejaVu Sans", style), style,
                                  size);
}

std::shared_ptr<PathItem> Rect(float x, float y, float w, float h) {
    // The pen is null, so the rectangle is a red fill without an outline.
    return std::make_shared<PathItem>(std::shared_ptr<PathGeometry>(PathGeometry::CreateRectangle(x, y, w, h)),
                                      nullptr, std::make_shared<SolidBrush>(kRed));
}

TEST(DisplayList, WalksGroupsInOrder) {
    GroupItem empty;
    Recorder r;
    // A group without children still gives a matching begin and end, which visitors can rely on to
    // pair up their own state.
    empty.Accept(r);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"begin", "end"}));

    GroupItem root;
    auto inner = std::make_shared<GroupItem>();
    inner->Add(Rect(0, 0, 1, 1));
    root.Add(std::make_shared<ImageItem>(nullptr, 0, 0, 1, 1));
    root.Add(inner);
    Recorder walk;
    root.Accept(walk);
    // Children are visited in the order they were added, and the inner group closes before the
    // root does, hence the two ends in a row.
    EXPECT_EQ(walk.calls, (std::vector<std::string>{"begin", "image", "begin", "path", "end", "end"}));
    EXPECT_EQ(inner->Parent(), &root);
    EXPECT_EQ(inner->Children()[0]->Parent(), inner.get());
}

TEST(DisplayList, StrikeoutFollowsTheTextAsALine) {
    const std::u16string text = u"Hello";
    TextItem plain(DejaVu(20, 0), &kBlack, &kNone, &text, 5, 30);
    Recorder r;
    plain.Accept(r);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"text"}));

    TextItem struck(DejaVu(20, fonts::kStyleStrikeout), &kBlack, &kNone, &text, 5, 30);
    // The line is expected in the item's own coordinates: under this doubling matrix it still
    // starts at X 5 and not at 10, so the scale is not worked into its points.
    struck.matrix = AffineMatrix(2, 0, 0, 2, 0, 0);
    Recorder s;
    struck.Accept(s);
    ASSERT_EQ(s.calls, (std::vector<std::string>{"text", "path"}));
    const PathFigure& line = s.paths[0]->FigureAt(0);
    const auto& pts = static_cast<PolylineSegment&>(line.SegmentAt(0)).points;
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_FLOAT_EQ(pts[0].X, 5);
    EXPECT_FLOAT_EQ(pts[1].X - pts[0].X, struck.GetSize().Width);
    EXPECT_GT(struck.GetSize().Width, 20);
    // At size 20 the line is 20 / 20 = 1 thick. Y grows downwards, so its middle lies half a
    // thickness, 0.5, below the strikeout position, which is measured up from the baseline at 30.
    const float t = 1;  // size / 20
    EXPECT_FLOAT_EQ(pts[0].Y, 30 - struck.font->StrikeoutPosition() + t * 0.5f);
}

TEST(DisplayList, TextConstructionChecksAndMapping) {
    const std::u16string text = u"abc";
    auto font = DejaVu(10, 0);
    EXPECT_THROW(TextItem(font, nullptr, &kNone, &text, 0, 0), ArgumentNullException);
    EXPECT_THROW(TextItem(font, &kBlack, nullptr, &text, 0, 0), ArgumentNullException);
    EXPECT_THROW(TextItem(font, &kBlack, &kNone, nullptr, 0, 0), ArgumentNullException);

    TextItem measured(font, &kBlack, &kNone, &text, 0, 0);
    EXPECT_EQ(measured.GetText(), u"abc");
    EXPECT_GT(measured.GetSize().Width, 0);
    EXPECT_TRUE(measured.rawText.empty());

    // Without a font the characters cannot be mapped or measured, so they wait in rawText and the
    // width stays 0.
    TextItem raw(nullptr, &kBlack, &kNone, &text, 0, 0);
    EXPECT_EQ(raw.rawText, u"abc");
    EXPECT_EQ(raw.GetSize().Width, 0);
    raw.font = font;  // a font given later maps and measures the kept text
    EXPECT_EQ(raw.GetText(), u"abc");
    EXPECT_FLOAT_EQ(raw.GetSize().Width, measured.GetSize().Width);

    float width = 0;
    // The width comes back through the reference and is also set on the pen. At size 10 it is 10 /
    // 20 = 0.5.
    auto pen = measured.CreateDecorationPen(width);
    EXPECT_FLOAT_EQ(width, 0.5f);
    EXPECT_FLOAT_EQ(pen->width, 0.5f);
}

TEST(DisplayList, ItalicMatrixSlantsAboutTheStart) {
    const std::u16string text = u"x";
    TextItem item(nullptr, &kBlack, &kNone, &text, 10, 20);
    // The slant moves X by 0.34906584 for each unit of height above the start, so 10 units up give
    // 3.4906584 while Y keeps its value. No font is needed for this.
    const AffineMatrix m = item.GetItalicMatrix();
    const PointF start = m.TransformPoint(10, 20);
    EXPECT_FLOAT_EQ(start.X, 10);
    EXPECT_FLOAT_EQ(start.Y, 20);
    const PointF above = m.TransformPoint(10, 10);  // 10 above the baseline leans right
    EXPECT_NEAR(above.X, 10 + 3.4906584, 1e-4);
    EXPECT_FLOAT_EQ(above.Y, 10);
}

TEST(DisplayList, CloneCopiesTheWholeSubtree) {
    GroupItem root;
    root.SetMatrix(AffineMatrix(1, 0, 0, 1, 3, 4));
    root.SetClip(std::shared_ptr<PathGeometry>(PathGeometry::CreateRectangle(0, 0, 5, 5)));
    auto inner = std::make_shared<GroupItem>();
    inner->SetMatrix(AffineMatrix(2, 0, 0, 2, 0, 0));
    auto path = Rect(0, 0, 1, 1);
    path->pen = Pen::FromBrush(std::make_shared<SolidBrush>(kBlack), 3);
    inner->Add(path);
    root.Add(inner);

    // The copy has to reach down through the nested group to the path's geometry, pen and brush,
    // and its parent links must point into the new tree. Anything mutable left shared would let a
    // change in one tree show up in the other.
    auto copy = root.CloneGroup();
    auto copiedInner = std::dynamic_pointer_cast<GroupItem>(copy->Children().at(0));
    ASSERT_NE(copiedInner, nullptr);
    EXPECT_NE(copiedInner.get(), inner.get());
    EXPECT_EQ(copiedInner->Parent(), copy.get());
    auto copiedPath = std::dynamic_pointer_cast<PathItem>(copiedInner->Children().at(0));
    ASSERT_NE(copiedPath, nullptr);
    EXPECT_EQ(copiedPath->Parent(), copiedInner.get());
    EXPECT_NE(copiedPath->geometry, path->geometry);
    EXPECT_NE(copiedPath->pen, path->pen);
    EXPECT_NE(copiedPath->pen->brush, path->pen->brush);
    EXPECT_NE(copy->Clip(), root.Clip());
    EXPECT_EQ(copy->Clip()->FigureCount(), 1u);
    EXPECT_EQ(copy->Kind().Ordinal(), 0);

    // The copy's matrix goes to 9 while the source must keep its 2, which shows that the two
    // groups do not share one matrix.
    copiedInner->SetMatrix(AffineMatrix(9, 0, 0, 9, 0, 0));
    EXPECT_EQ(inner->Matrix()->m11, 2);
}

TEST(DisplayList, HasTransformAndGroupKinds) {
    GroupItem group;
    EXPECT_FALSE(DrawingItem::HasTransform(group));
    // An identity matrix counts as no transform, just like a missing one, whereas a shift of 0.5
    // along one axis is enough to count.
    group.SetMatrix(AffineMatrix());
    EXPECT_FALSE(DrawingItem::HasTransform(group));
    group.SetMatrix(AffineMatrix(1, 0, 0, 1, 0, 0.5f));
    EXPECT_TRUE(DrawingItem::HasTransform(group));
    ImageItem image(nullptr, 0, 0, 1, 1);
    EXPECT_FALSE(DrawingItem::HasTransform(image));

    const auto& kinds = GroupKind::All();
    ASSERT_EQ(kinds.size(), 12u);
    // Ordinals are unique but values repeat: ordinals 1 and 6 both have value 1, and ordinals 5,
    // 10 and 11 all have 5. A value alone therefore does not identify a kind.
    const int32_t values[12] = {0, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 5};
    for (int32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(kinds[static_cast<size_t>(i)].Ordinal(), i);
        EXPECT_EQ(kinds[static_cast<size_t>(i)].Value(), values[i]);
        EXPECT_FALSE(kinds[static_cast<size_t>(i)].ToString().empty());
    }
}

// ---- Embedded metafiles

Bytes MakeEmf(int32_t tag) {
    Bytes b(128, 0);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    put(0, 1);
    put(4, 108);
    put(16, 100);
    put(20, 100);
    put(40, 0x464D4520);
    put(72, 1000);
    put(76, 1000);
    put(80, 254);
    put(84, 254);
    put(120, static_cast<uint32_t>(tag));  // tells pictures apart
    return b;
}

struct FakeDocument final : MetafileDocumentBackend {
    Rectangle Bounds() const override { return {0, 0, 100, 100}; }
    float GetDpiX() const override { return 96; }
    float GetDpiY() const override { return 96; }
};

// Plays a picture into a red square over the whole play area and a second
// one outside it; tag 0 converts to nothing, tag 1 fails.
struct FakePlayer final : MetafilePlayer {
    int plays = 0;
    int32_t lastTag = -1;
    std::unique_ptr<MetafileDocumentBackend> Open(std::shared_ptr<Stream> stream, int32_t, Size) override {
        const Bytes all = stream->ReadToEnd();
        std::memcpy(&lastTag, all.data() + 120, 4);
        if (lastTag == 1) throw FormatException("broken picture");
        return std::make_unique<FakeDocument>();
    }
    struct Converter final : MetafileConverterBackend {
        // Not owned: the player has to outlive its converters.
        FakePlayer* player;
        int32_t tag;
        std::shared_ptr<GroupItem> ConvertToSize(const MetafilePlaybackOptions&, int32_t w, int32_t h) override {
            // Counted before the tag is checked, so a conversion that gives nothing is a play too.
            // A picture with tag 1 already fails in Open and is not counted.
            ++player->plays;
            if (tag == 0) return nullptr;
            auto group = std::make_shared<GroupItem>();
            group->Add(Rect(0, 0, static_cast<float>(w), static_cast<float>(h)));
            group->Add(Rect(static_cast<float>(w), 0, 500, 500));
            return group;
        }
    };
    std::unique_ptr<MetafileConverterBackend> CreateConverter(MetafileDocumentBackend&, int32_t,
                                                              const MetafileConversionContext&) override {
        auto c = std::make_unique<Converter>();
        c->player = this;
        c->tag = lastTag;
        return c;
    }
};

class EmbeddedMetafiles : public ::testing::Test {
protected:
    void SetUp() override {
        player = std::make_shared<FakePlayer>();
        MetafilePlayer::Install(player);
        options.renderMode = 1;
        // The font system is a singleton, so the shared pointer gets a deleter that does nothing.
        options.fontSystem = std::shared_ptr<FontSystem>(&FontSystem::Instance(), [](FontSystem*) {});
    }
    // Without this the fake would stay installed for tests that run later.
    void TearDown() override { MetafilePlayer::Install(nullptr); }
    std::shared_ptr<FakePlayer> player;
    MetafilePlaybackOptions options;
};

TEST_F(EmbeddedMetafiles, SamePicturesArePlayedOnceAndPlacedApart) {
    auto data = std::make_shared<const Bytes>(MakeEmf(7));
    // Equal bytes in a separate buffer: the single play expected below shows that the cache goes
    // by content and not by address.
    auto sameBytes = std::make_shared<const Bytes>(MakeEmf(7));
    MetafileExpander expander(std::make_shared<ContentHashCache>(), options);
    ImageItem first(data, 10, 20, 500, 250);
    ImageItem second(sameBytes, 0, 0, 100, 100);
    auto a = expander.Expand(first, {});
    auto b = expander.Expand(second, {});
    EXPECT_EQ(player->plays, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // An item has one parent, so the two expansions must not hold the same child even though they
    // come from one play.
    EXPECT_NE(a->Children()[0].get(), b->Children()[0].get());
    // The play area's far corner has to land on the far corner of the image's rectangle: 1000 *
    // 0.5 + 10 = 510 across and 1000 * 0.25 + 20 = 270 down.
    const PointF corner = a->Matrix()->TransformPoint(1000, 1000);
    EXPECT_FLOAT_EQ(corner.X, 510);
    EXPECT_FLOAT_EQ(corner.Y, 270);
    EXPECT_EQ(a->Clip()->FigureCount(), 1u);
    EXPECT_EQ(a->Children()[0]->Parent(), a.get());
}

TEST_F(EmbeddedMetafiles, NothingPlayedIsRememberedAndFailuresAreNot) {
    MetafileExpander expander(std::make_shared<ContentHashCache>(), options);
    ImageItem empty(std::make_shared<const Bytes>(MakeEmf(0)), 0, 0, 10, 10);
    EXPECT_EQ(expander.Expand(empty, {}), nullptr);
    // The null result is cached as well. If it were taken for a cache miss, this second call would
    // raise the count to 2.
    EXPECT_EQ(expander.Expand(empty, {}), nullptr);
    EXPECT_EQ(player->plays, 1);

    ImageItem broken(std::make_shared<const Bytes>(MakeEmf(1)), 0, 0, 10, 10);
    EXPECT_THROW(expander.Expand(broken, {}), FormatException);
    // The second call has to throw again, so a failure must not be stored as an empty result.
    EXPECT_THROW(expander.Expand(broken, {}), FormatException);
}

TEST_F(EmbeddedMetafiles, ExpandOrReplaceByFormat) {
    MetafileExpander expander(std::make_shared<ContentHashCache>(), options);
    auto bitmap = raster::Bitmap::Make(raster::ImageInfo::Make(1, 1, raster::ColorType::Rgba8888,
                                                               raster::AlphaType::Premul));
    auto png = std::make_shared<ImageItem>(std::make_shared<const Bytes>(BitmapEncoder::ToPngBytes(*bitmap)), 0, 0, 1, 1);
    Recorder r;
    // A bitmap format comes back as the same item, and the visitor is left alone.
    EXPECT_EQ(ImageItem::ExpandOrReplace(png, r, expander), png);
    EXPECT_TRUE(r.calls.empty());

    auto emf = std::make_shared<ImageItem>(std::make_shared<const Bytes>(MakeEmf(5)), 0, 0, 1, 1);
    // Null tells the caller that the item has already been visited in expanded form, here two
    // nested groups around the fake's two rectangles.
    EXPECT_EQ(ImageItem::ExpandOrReplace(emf, r, expander), nullptr);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"begin", "begin", "path", "path", "end", "end"}));

    Bytes pict(64, 0);
    pict[10] = 0x00, pict[11] = 0x11, pict[12] = 0x02, pict[13] = 0xFF;
    // Stops the test if the bytes are no longer recognised, since the replacement below depends on
    // this format.
    ASSERT_EQ(ImageFormatSniffer::DetectFormat(std::span<const uint8_t>(pict)), ImageFormatCode::kPict);
    auto other = std::make_shared<ImageItem>(std::make_shared<const Bytes>(pict), 0, 0, 1, 1);
    auto replaced = ImageItem::ExpandOrReplace(other, r, expander);
    ASSERT_NE(replaced, nullptr);
    EXPECT_NE(replaced, other);
    EXPECT_EQ(*replaced->imageData, ImageFormatSniffer::PlaceholderBytes());
}

TEST_F(EmbeddedMetafiles, RendererDrawsExpansionsClippedToTheirRectangle) {
    auto bitmap = raster::Bitmap::Make(raster::ImageInfo::Make(60, 60, raster::kNative32, raster::AlphaType::Premul));
    bitmap->EraseColor(0xFFFFFFFFu);
    raster::Canvas canvas(*bitmap);
    // The expected pixels need one item unit per pixel. Render enlarges by 4 / 3 on its own, and
    // 0.75 * 4 / 3 = 1 cancels that.
    canvas.Scale(0.75f, 0.75f);
    GroupItem list;
    list.Add(std::make_shared<ImageItem>(std::make_shared<const Bytes>(MakeEmf(9)), 10, 10, 20, 20));
    list.Add(std::make_shared<ImageItem>(std::make_shared<const Bytes>(MakeEmf(9)), 35, 35, 10, 10));
    DisplayListRenderer renderer(options);
    renderer.Render(&list, &canvas);
    // Both images have the same bytes, so one play serves them at two sizes.
    EXPECT_EQ(player->plays, 1);
    EXPECT_EQ(bitmap->GetPixel(10, 10), 0xFFFF0000u);
    EXPECT_EQ(bitmap->GetPixel(29, 29), 0xFFFF0000u);
    EXPECT_EQ(bitmap->GetPixel(31, 15), 0xFFFFFFFFu);  // the outside square is clipped away
    EXPECT_EQ(bitmap->GetPixel(40, 40), 0xFFFF0000u);
    EXPECT_EQ(bitmap->GetPixel(47, 40), 0xFFFFFFFFu);

    // A picture that fails to play draws the placeholder instead.
    auto other = raster::Bitmap::Make(raster::ImageInfo::Make(32, 32, raster::kNative32, raster::AlphaType::Premul));
    raster::Canvas otherCanvas(*other);
    otherCanvas.Scale(0.75f, 0.75f);
    // The item covers the whole 32 x 32 bitmap, which allows a pixel by pixel comparison with the
    // placeholder.
    ImageItem broken(std::make_shared<const Bytes>(MakeEmf(1)), 0, 0, 32, 32);
    renderer.Render(&broken, &otherCanvas);
    EXPECT_EQ(other->ReadPixels(), PlaceholderPicture::Decode()->ReadPixels());
    // Canvas states saved before the failure must be restored, or later drawing would inherit a
    // stray matrix or clip.
    EXPECT_EQ(otherCanvas.SaveCount(), 1);
}

}  // namespace
}  // namespace zelkar::graphics

namespace zelkar::graphics {
namespace {

TEST_F(EmbeddedMetafiles, DecodedMetafilesAreDrawnByTheRenderer) {
    DisplayListRasterizer::Install(nullptr);
    auto image = BitmapImage::FromStream(std::make_shared<MemoryStream>(MakeEmf(9), false, false));
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->GetBitmap(), nullptr);
    // The size agrees with the fake document's bounds of 100 x 100, and the red corners show that
    // the picture fills the bitmap.
    EXPECT_EQ(image->GetBitmap()->Width(), 100);
    EXPECT_EQ(image->GetPixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(image->GetPixel(99, 99), 0xFFFF0000u);
}

}  // namespace
}  // namespace zelkar::graphics
