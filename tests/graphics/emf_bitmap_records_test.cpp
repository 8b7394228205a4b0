/*
 * Plays hand-built EMF bitmap records and checks what they leave behind. A harness feeds each
 * record to a player, and the tests then count the image and path items under its root group or
 * draw that group and read pixels back. Items pile up under the root, so tests that count them
 * start with a new harness.
 */
#include <gtest/gtest.h>

#include "emf_player_harness.hpp"
#include "metafile_picture.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics::metafile {
namespace {

using namespace testing;

TEST(EmfBitmapRecords, RasterOperations) {
    // The counts are the expected image and path items. Being unsupported does not mean that
    // nothing is drawn: PATINVERT still fills and SRCAND still places its image, while NOTSRCCOPY
    // draws nothing.
    struct Case {
        const char* what;
        int32_t rop;
        bool bits;
        size_t images;
        size_t fills;
        bool unsupported;
    };
    const Case cases[] = {
        {"SRCCOPY", 0x00CC0020, true, 1, 0, false},
        {"SRCCOPY without bits", 0x00CC0020, false, 0, 0, false},
        {"PATCOPY", 0x00F00021, false, 0, 1, false},
        {"destination", 0x00AA0029, true, 0, 0, false},
        {"PATINVERT", 0x005A0049, false, 0, 1, true},
        {"SRCAND without emulation", 0x008800C6, true, 1, 0, true},
        {"SRCPAINT without bits", 0x00EE0086, false, 0, 0, false},
        {"NOTSRCCOPY", 0x00330008, true, 0, 0, true},
    };
    for (const Case& c : cases) {
        EmfHarness h;
        h.Play(81, StretchDiBits(kRedGreen, c.rop, 0, 0, 40, 20, c.bits));
        EXPECT_EQ(LeavesOf<ImageItem>(h.Root()).size(), c.images) << c.what;
        EXPECT_EQ(LeavesOf<PathItem>(h.Root()).size(), c.fills) << c.what;
        EXPECT_EQ(h.Unsupported(), c.unsupported) << c.what;
    }
    // With emulation SRCAND blends with what is drawn.
    EmfHarness emulated(true);
    emulated.Play(81, StretchDiBits(kRedGreen, 0x008800C6, 0, 0, 40, 20));
    EXPECT_FALSE(emulated.Unsupported());
    EXPECT_EQ(LeavesOf<ImageItem>(emulated.Root()).size(), 1u);
}

TEST(EmfBitmapRecords, ImagesLandOnTheirDestination) {
    EmfHarness h;
    h.Play(81, StretchDiBits(kRedGreen, 0x00CC0020, 10, 10, 40, 20));
    Picture picture(h.Root(), 100, 50);
    // Two source pixels stretched over 40 units take 20 each: red from 10 to 30, green from 30 to
    // 50. The points at X 60 and Y 5 lie outside and stay transparent.
    EXPECT_TRUE(Near(picture.At(20, 20), ArgbColor::FromArgb(0xFFFF0000u)));
    EXPECT_TRUE(Near(picture.At(40, 20), ArgbColor::FromArgb(0xFF00FF00u)));
    EXPECT_EQ(picture.At(60, 20) >> 24, 0u);
    EXPECT_EQ(picture.At(20, 5) >> 24, 0u);
    // A bitmap beyond its record fails; a source without area draws nothing.
    Fields f = StretchDiBits(kRedGreen, 0x00CC0020, 0, 0, 40, 20);
    Bytes cut = EmfRecord(81, f);
    cut.resize(cut.size() - 4);
    // The record's own size is corrected to match the cut, so the error comes from the bitmap's
    // length reaching past the end.
    SetU32(cut, 4, static_cast<uint32_t>(cut.size()));
    EXPECT_THROW(h.PlayBytes(cut), EndOfDataException);
    EmfHarness empty;
    empty.Play(81, StretchDiBits(Dib32{0, 1, {}}, 0x00CC0020, 0, 0, 40, 20));
    EXPECT_TRUE(LeavesOf<ImageItem>(empty.Root()).empty());
}

TEST(EmfBitmapRecords, BitBltPatCopyFillsWithTheBrush) {
    EmfHarness h;
    // The fill uses the brush selected at that moment, so this record has to come first.
    h.Play(37, Fields().U32(GdiObjectTable::kStockBit + 4));  // BLACK_BRUSH
    Fields f;
    f.RectL(0, 0, 0, 0).I32s({5, 5, 10, 10}).I32(0x00F00021).I32(0).I32(0).Identity().U32(0).U32(0);
    // Offsets and sizes of the source bitmap, all zero because a pattern copy needs no source.
    f.U32(0).U32(0).U32(0).U32(0);
    h.Play(76, f);
    const auto fills = LeavesOf<PathItem>(h.Root());
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(BoundsAccumulator::GetBounds(fills[0]->geometry.get(), false, 0), (RectangleF{5, 5, 10, 10}));
    EXPECT_EQ(fills[0]->pen, nullptr);
}

TEST(EmfBitmapRecords, AlphaBlendScalesAlpha) {
    EmfHarness h;
    const Dib32 dib{1, 1, {0xFFFF0000u}};
    const Bytes header = dib.Header(), bits = dib.Bits();
    // The fixed part is 108 bytes long. The bitmap header starts there and its pixels follow
    // directly, so a field added or removed above has to change this sum.
    const uint32_t offBmi = 8 + 16 + 16 + 4 + 8 + 24 + 8 + 16 + 8;
    Fields f;
    f.RectL(0, 0, 0, 0).I32s({0, 0, 20, 20}).U8(0).U8(0).U8(128).U8(0).I32(0).I32(0).Identity().U32(0).U32(0);
    f.U32(offBmi).U32(static_cast<uint32_t>(header.size())).U32(offBmi + static_cast<uint32_t>(header.size()));
    f.U32(static_cast<uint32_t>(bits.size())).I32(1).I32(1).Raw(header).Raw(bits);
    h.Play(114, f);
    Picture picture(h.Root(), 100, 50);
    const uint32_t p = picture.At(10, 10);
    EXPECT_NEAR(static_cast<int>(p >> 24), 128, 2);
    // The colour is read back without alpha multiplied in, so red stays near 255 although alpha
    // drops to 128.
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 255, 3);
}

}  // namespace
}  // namespace zelkar::graphics::metafile
