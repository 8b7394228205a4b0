// EMF+ images (pixel formats, sizes, sharing, embedded metafiles and their
// nesting) and driver strings.

#include <gtest/gtest.h>

#include "emf_plus_builders.hpp"
#include "graphics/metafile/emf_plus_fonts.hpp"
#include "graphics/metafile/emf_plus_images.hpp"
#include "metafile_picture.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics::metafile {
namespace {

using testing::Bytes;
using testing::EmfPlusHarness;
using testing::EmfPlusRecord;
using testing::Fields;
using testing::LeavesOf;
using testing::PointList;

constexpr uint32_t kVersion = 0xDBC01002;
constexpr uint32_t kRed = 0xFFFF0000;

// ---- Images

TEST(EmfPlusImages, PixelFormats) {
    struct Case {
        int32_t format;
        int32_t stride;
        Bytes pixels;
        std::vector<uint32_t> palette;
        uint32_t first, second;
    };
    const Case cases[] = {
        {0x00030101, 4, {0x40, 0, 0, 0}, {0xFF000000, 0xFFFFFFFF}, 0xFF000000, 0xFFFFFFFF},
        {0x00030402, 4, {0x21, 0, 0, 0}, {0xFF000000, 0xFF00FF00, 0xFFFF0000}, 0xFFFF0000, 0xFF00FF00},
        {0x00030803, 4, {1, 9, 0, 0}, {0xFF000000, 0xFF0000FF}, 0xFF0000FF, 0xFF000000},
        {0x00021005, 4, {0x00, 0x7C, 0x1F, 0x00}, {}, 0xFFFF0000, 0xFF0000FF},
        {0x00021006, 4, {0x00, 0xF8, 0xE0, 0x07}, {}, 0xFFFF0000, 0xFF00FF00},
        {0x00061007, 4, {0x00, 0xFC, 0x1F, 0x00}, {}, 0xFFFF0000, 0x00000000},
        {0x00021808, 8, {0, 0, 255, 0, 255, 0, 0, 0}, {}, 0xFFFF0000, 0xFF00FF00},
        {0x00022009, 8, {0, 0, 255, 7, 255, 0, 0, 0}, {}, 0xFFFF0000, 0xFF0000FF},
        {0x0026200A, 8, {0, 0, 255, 255, 0, 0, 0, 0}, {}, 0xFFFF0000, 0x00000000},
        {0x000E200B, 8, {0, 0, 128, 128, 0, 0, 0, 0}, {}, 0x80FF0000, 0x00000000},
        {0x0010300C, 12, {0, 0, 0, 0, 0, 0x20, 0, 0, 0, 0x20, 0, 0}, {}, 0xFFFF0000, 0xFF00FF00},
        {0x0034400D, 16, {0, 0, 0, 0, 0, 0x20, 0, 0x20, 0, 0, 0, 0, 0, 0, 0, 0}, {}, 0xFFFF0000, 0},
    };
    for (const Case& c : cases) {
        std::vector<ArgbColor> palette;
        for (uint32_t p : c.palette) palette.push_back(ArgbColor::FromArgb(p));
        const auto bitmap = EmfPlusPixels::Decode(2, 1, c.stride, c.format, c.pixels, palette);
        ASSERT_NE(bitmap, nullptr) << std::hex << c.format;
        EXPECT_TRUE(testing::Near(bitmap->GetPixel(0, 0), ArgbColor::FromArgb(c.first), 2)) << std::hex << c.format;
        EXPECT_TRUE(testing::Near(bitmap->GetPixel(1, 0), ArgbColor::FromArgb(c.second), 2)) << std::hex << c.format;
    }
}

TEST(EmfPlusImages, BitmapSizesAreChecked) {
    const Bytes eight(8, 0);
    // The stride holds a row; the pixels hold stride x height; sizes within the limits.
    EXPECT_THROW(EmfPlusPixels::Decode(3, 1, 8, 0x0026200A, eight, {}), FormatException);
    EXPECT_THROW(EmfPlusPixels::Decode(2, 2, 8, 0x0026200A, eight, {}), FormatException);
    EXPECT_THROW(EmfPlusPixels::Decode(0, 1, 8, 0x0026200A, eight, {}), FormatException);
    EXPECT_THROW(EmfPlusPixels::Decode(40000, 1, 8, 0x0026200A, eight, {}), FormatException);
    EXPECT_THROW(EmfPlusPixels::Decode(2, 1, 8, 0x12345678, eight, {}), ArgumentOutOfRangeException);
    EmfPlusHarness h;
    // Stride x height in 64 bits: no wrap to a small size.
    Fields huge;
    huge.U32(kVersion).U32(1).I32(1).I32(0x40000001).I32(0x40000000).I32(0x0026200A).I32(0).U32(0);
    EXPECT_THROW(h.Define(1, 5, huge), FormatException);
    Fields negative;
    negative.U32(kVersion).U32(1).I32(1).I32(1).I32(-4).I32(0x0026200A).I32(0).U32(0);
    EXPECT_THROW(h.Define(1, 5, negative), FormatException);
    EXPECT_THROW(h.Define(1, 5, Fields().U32(kVersion).U32(1).I32(1).I32(1).I32(4).I32(0x0026200A).I32(2)),
                 ArgumentOutOfRangeException);
    EXPECT_THROW(h.Define(1, 5, Fields().U32(kVersion).U32(3)), ArgumentOutOfRangeException);
}

TEST(EmfPlusImages, DrawImageMapsTheSourceOntoTheDestination) {
    EmfPlusHarness h;
    std::vector<uint32_t> pixels(96 * 96, 0xFF0000FF);
    h.Define(1, 5, testing::BitmapData(96, 96, pixels));
    // Source in millimetres at 96 dpi: 25.4 mm is the 96-pixel square.
    Fields f;
    f.U32(0).I32(6).F32(0).F32(0).F32(25.4f).F32(25.4f).F32(10).F32(10).F32(20).F32(20);
    h.Play(0x401A, 1, f);
    h.Play(0x401A, 1, f);
    const auto images = LeavesOf<ImageItem>(h.Root());
    ASSERT_EQ(images.size(), 2u);
    // One item, shared by both draws.
    EXPECT_EQ(images[0], images[1]);
    EXPECT_EQ(images[0]->width, 96);
    const auto* group = images[0]->Parent();
    ASSERT_NE(group, nullptr);
    const PointF corner = group->Matrix()->TransformPoint(96, 96);
    EXPECT_NEAR(corner.X, 30, 1e-3);
    EXPECT_NEAR(corner.Y, 30, 1e-3);
    // Three points: a parallelogram; another count fails.
    Fields three;
    three.U32(0).I32(2).F32(0).F32(0).F32(96).F32(96).Raw(PointList({{0, 0}, {50, 0}, {0, 50}}).Data());
    h.Play(0x401B, 1, three);
    EXPECT_EQ(LeavesOf<ImageItem>(h.Root()).size(), 3u);
    Fields two;
    two.U32(0).I32(2).F32(0).F32(0).F32(96).F32(96).Raw(PointList({{0, 0}, {50, 0}}).Data());
    EXPECT_THROW(h.Play(0x401B, 1, two), ArgumentException);
    // A source without area draws nothing; no image under the id draws nothing.
    Fields flat;
    flat.U32(0).I32(2).F32(0).F32(0).F32(0).F32(96).F32(10).F32(10).F32(20).F32(20);
    h.Play(0x401A, 1, flat);
    h.Play(0x401A, 2, f);
    EXPECT_EQ(LeavesOf<ImageItem>(h.Root()).size(), 3u);
    EXPECT_FALSE(h.Failed());
}

// An EMF+ only file that draws a red box and the image object it is given.
Bytes FileDrawing(const Fields& image) {
    testing::EmfPlusFileBuilder b(false);
    Fields draw;
    draw.U32(0).I32(2).F32(0).F32(0).F32(100).F32(50).F32(0).F32(0).F32(100).F32(50);
    b.Comment({testing::FillRects(kRed, {RectangleF{0, 0, 10, 10}}), testing::ObjectRecord(1, 5, image),
               EmfPlusRecord(0x401A, 1, draw)});
    return b.Finish();
}

Fields MetafileImage(int32_t type, const Bytes& bytes) {
    Fields f;
    return f.U32(kVersion).U32(2).I32(type).U32(static_cast<uint32_t>(bytes.size())).Raw(bytes);
}

TEST(EmfPlusImages, EmbeddedMetafiles) {
    EmfPlusHarness h;
    // A placeable WMF of data size n takes 24 + n bytes and keeps 22 + n.
    const Bytes wmf = testing::WmfBuilder().Placeable(0, 0, 100, 50, 96).Finish();
    const Bytes body(wmf.begin() + 22, wmf.end());
    Fields placeable;
    placeable.U32(kVersion).U32(2).I32(2).U32(static_cast<uint32_t>(body.size()));
    placeable.Raw(Bytes(wmf.begin(), wmf.begin() + 22)).U16(0).Raw(body);
    h.Define(1, 5, placeable);
    EXPECT_EQ(h.Objects().Get<EmfPlusImageObject>(1)->GetBytes()->size(), 22 + body.size());

    // An EMF+ picture inside: played as a group of its own.
    h.Define(2, 5, MetafileImage(3, FileDrawing(Fields().U32(kVersion).U32(0))));
    Fields draw;
    draw.U32(0).I32(2).F32(0).F32(0).F32(100).F32(50).F32(0).F32(0).F32(50).F32(25);
    h.Play(0x401A, 2, draw);
    EXPECT_EQ(LeavesOf<PathItem>(h.Root()).size(), 1u);
    EXPECT_FALSE(h.Failed());

    // Nested deeper than the limit: unsupported, never a loop.
    Bytes nested = FileDrawing(Fields().U32(kVersion).U32(0));
    for (int depth = 0; depth < EmfPlusMetafileImage::kMaxNesting + 2; ++depth) nested = FileDrawing(MetafileImage(3, nested));
    EmfPlusHarness deep;
    deep.Define(1, 5, MetafileImage(5, nested));
    deep.Play(0x401A, 1, draw);
    EXPECT_TRUE(deep.Failed());
    const auto boxes = LeavesOf<PathItem>(deep.Root());
    EXPECT_EQ(boxes.size(), static_cast<size_t>(EmfPlusMetafileImage::kMaxNesting));

    // Bytes that are no metafile, and a metafile stored as a bitmap: unsupported, nothing drawn.
    EmfPlusHarness bad;
    bad.Define(1, 5, MetafileImage(3, Bytes(64, 7)));
    Fields stored;
    stored.U32(kVersion).U32(1).I32(1).I32(1).I32(4).I32(0x0026200A).I32(1).Raw(FileDrawing(Fields().U32(kVersion).U32(0)));
    bad.Define(2, 5, stored);
    bad.Play(0x401A, 1, draw);
    bad.Play(0x401A, 2, draw);
    EXPECT_TRUE(bad.Failed());
    EXPECT_TRUE(testing::Leaves(bad.Root()).empty());
}

// ---- Driver strings

Fields DriverString(uint32_t options, const std::u16string& glyphs, const std::vector<PointF>& positions,
                    const std::vector<float>* matrix = nullptr) {
    Fields f;
    f.U32(0xFF000000).U32(options).I32(matrix ? 1 : 0).U32(static_cast<uint32_t>(glyphs.size()));
    for (char16_t g : glyphs) f.U16(g);
    for (const PointF& p : positions) f.F32(p.X).F32(p.Y);
    if (matrix) for (float v : *matrix) f.F32(v);
    return f;
}

TEST(EmfPlusDriverStrings, PositionsAndAdvances) {
    EmfPlusHarness h;
    h.Define(1, 6, testing::FontData(20, 2, 0, u"DejaVu Sans"));
    h.Play(0x4036, 0x8001, DriverString(1, u"ab", {{10, 20}, {30, 20}}));
    auto texts = LeavesOf<TextItem>(h.Root());
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1]->x, 30);
    EXPECT_EQ(texts[1]->GetText(), u"b");
    // Realized advance: the first position only, then the advances.
    h.Play(0x4036, 0x8001, DriverString(1 | 4, u"ab", {{10, 20}, {99, 99}}));
    texts = LeavesOf<TextItem>(h.Root());
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[2]->x, 10);
    EXPECT_GT(texts[3]->x, 10);
    EXPECT_LT(texts[3]->x, 30);
    // Glyph indices through the face's character map.
    const auto& face = h.Objects().Get<EmfPlusFontObject>(1)->GetFont(h.Context())->Face();
    const int32_t glyphA = face.characterMap->FindGlyph('A')->glyphId;
    h.Play(0x4036, 0x8001, DriverString(0, std::u16string(1, static_cast<char16_t>(glyphA)), {{0, 0}}));
    EXPECT_EQ(LeavesOf<TextItem>(h.Root()).back()->GetText(), u"A");
    // A singular matrix draws nothing; a missing font reads nothing more.
    const std::vector<float> singular{1, 1, 1, 1, 0, 0};
    h.Play(0x4036, 0x8001, DriverString(1, u"ab", {{0, 0}, {1, 0}}, &singular));
    h.Play(0x4036, 0x8009, Fields());
    EXPECT_EQ(LeavesOf<TextItem>(h.Root()).size(), 5u);
    // The glyphs and positions are checked against the record.
    EXPECT_THROW(h.Play(0x4036, 0x8001, DriverString(1, u"ab", {{0, 0}})), EndOfDataException);
    // A supplementary character takes the position of its first unit.
    h.Play(0x4036, 0x8001, DriverString(1, u"\U0001F600a", {{0, 0}, {5, 0}, {9, 0}}));
    texts = LeavesOf<TextItem>(h.Root());
    EXPECT_EQ(texts.back()->x, 9);
}

TEST(EmfPlusDriverStrings, MatrixPlacesTheGlyphs) {
    EmfPlusHarness h;
    h.Define(1, 6, testing::FontData(20, 2, 0, u"DejaVu Sans"));
    const std::vector<float> scale{2, 0, 0, 2, 0, 0};
    h.Play(0x4036, 0x8001, DriverString(1, u"a", {{10, 20}}, &scale));
    const auto texts = LeavesOf<TextItem>(h.Root());
    ASSERT_EQ(texts.size(), 1u);
    // The position is mapped back through the matrix, which the group carries.
    EXPECT_EQ(texts[0]->x, 5);
    EXPECT_EQ(texts[0]->y, 10);
    EXPECT_EQ(texts[0]->Parent()->Matrix()->m11, 2.0f);
}

}  // namespace
}  // namespace zelkar::graphics::metafile
