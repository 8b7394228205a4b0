// Truncated and mutated WMF files never crash: every step ends with a result
// or a library failure.

#include <gtest/gtest.h>

#include <random>

#include "graphics/metafile/metafile_converter.hpp"
#include "wmf_player_harness.hpp"

namespace zelkar::graphics::metafile {
namespace {

using namespace testing;

// Records of every family behind the comments of an embedded EMF.
Bytes RichWmf(bool placeable) {
    // A small but complete EMF, carried as the payload of the comment record below.
    const Bytes emf = EmfBuilder().Record(43, {0, 0, 5, 5}).Finish();
    Fields comment;
    comment.I16(15).U16(0).I32(0x43464D57).I32(1).I32(0x00010000).U16(0).I32(0).I32(1);
    // The size appears twice, for this chunk and for the whole EMF, with 0 bytes remaining in
    // between, because a single comment holds all of it.
    comment.I32(static_cast<int32_t>(emf.size())).I32(0).I32(static_cast<int32_t>(emf.size())).Raw(emf);
    Bytes dib;
    {
        Fields f;
        // A bitmap of 2 by 1 pixels at 1 bit each: a 40-byte header, then the two palette colours
        // black and white.
        f.U32(40).I32(2).I32(1).U16(1).U16(1).U32(0).U32(4).I32(0).I32(0).U32(0).U32(0).U32(0).U32(0xFFFFFF);
        // One row padded to 4 bytes. The top bits of 0x40 are 0 and 1, so the pixels are black,
        // then white.
        f.U8(0x40).U8(0).U8(0).U8(0);
        dib = f.Data();
    }
    // The order matters. Objects take the lowest free slot: pen 0, brush 1, font 2, region 3,
    // pattern brush 4, palette 5. The later select, fill and clip records name these numbers, so a
    // creation record inserted or moved shifts them. The save must also stay ahead of the restore
    // by -1.
    const std::vector<Bytes> records = {
        WmfRecord(0x0626, comment),
        WmfRecord(0x020B, Fields().I16(-5).I16(-5)),
        WmfRecord(0x020C, Fields().I16(60).I16(120)),
        WmfRecord(0x0103, Fields().I16(8)),
        WmfRecord(0x02FA, WmfPen(0x1201, 3, 0xFF0000)),
        WmfRecord(0x02FC, WmfBrush(2, 0x00FF00, 3)),
        WmfRecord(0x02FB, WmfFont(-14, 0, "DejaVu Serif")),
        WmfRecord(0x06FF, WmfRegion({{1, 1, 9, 9}, {5, 5, 12, 12}})),
        WmfRecord(0x0142, Fields().I16(3).I16(0).Raw(dib)),
        WmfRecord(0x00F7, Fields().U16(0x300).U16(0)),
        WmfRecord(0x012D, Fields().U16(0)), WmfRecord(0x012D, Fields().U16(1)), WmfRecord(0x012D, Fields().U16(2)),
        WmfRecord(0x001E),
        WmfRecord(0x0416, Fields().I16(50).I16(90).I16(0).I16(0)),
        WmfRecord(0x0538, Fields().U16(2).I16(3).I16(2).I16(0).I16(0).I16(10).I16(0).I16(0).I16(10).I16(20).I16(20)
                              .I16(30).I16(30)),
        WmfRecord(0x0817, Fields().I16(0).I16(50).I16(25).I16(100).I16(50).I16(100).I16(0).I16(0)),
        WmfRecord(0x061C, Fields().I16(4).I16(6).I16(40).I16(60).I16(10).I16(10)),
        WmfRecord(0x0A32, Fields().I16(20).I16(10).U16(3).U16(0x2006).I16(0).I16(0).I16(30).I16(20).U8('a')
                              .U8(0xE9).U8('c').U8(0).I16(4).I16(1).I16(5).I16(0).I16(6).I16(-1)),
        WmfRecord(0x0521, Fields().U16(2).U8('h').U8('i').I16(30).I16(5)),
        WmfRecord(0x0940, Fields().I32(0x00CC0020).I16(0).I16(0).I16(10).I16(20).I16(5).I16(5).Raw(dib)),
        WmfRecord(0x0F43, Fields().I32(0x008800C6).U16(0).I16(1).I16(2).I16(0).I16(0).I16(10).I16(20).I16(5)
                              .I16(5).Raw(dib)),
        WmfRecord(0x061D, Fields().I32(0x00F00021).I16(5).I16(5).I16(1).I16(1)),
        WmfRecord(0x0228, Fields().U16(3).U16(1)),
        WmfRecord(0x012C, Fields().U16(3)),
        WmfRecord(0x0220, Fields().I16(2).I16(2)),
        WmfRecord(0x0127, Fields().I16(-1)),
        WmfRecord(0x041F, Fields().U32(0x0000FF).I16(3).I16(3)),
    };
    // Six objects are alive at once, more than the default table of 4 can hold, so 8 slots are
    // asked for.
    return WmfOf(records, 8, placeable);
}

void PlayEverything(const Bytes& bytes) {
    // Only the library's Error is swallowed, whether parsing or playing raised it. An exception of
    // another type escapes and fails the test.
    try {
        auto document = std::make_shared<MetafileDocument>(StreamOf(bytes));
        // Plays the same document with both flags off, then on. A failure in the first pass skips
        // the second.
        for (const bool prefer : {false, true}) {
            MetafilePlaybackOptions options;
            options.renderMode = 1;
            options.firstFlag = prefer;
            options.secondFlag = prefer;
            // A new context for each pass, so that the failed flag of one does not carry over to
            // the next.
            auto context = std::make_shared<ConversionContext>(InstalledFonts(), nullptr);
            (void)MetafileConverter::Create(document, context)->ConvertToSize(options, 64, 64);
        }
    } catch (const Error&) {
    }
}

using WmfRobustness = WithWmfPlayers;

// Proves that the unmodified sample really plays. PlayEverything hides library failures, so
// without this check a broken sample would let the other two tests pass while exercising very
// little.
TEST_F(WmfRobustness, TheRichSamplePlaysWhole) {
    for (const bool placeable : {true, false}) {
        auto document = std::make_shared<MetafileDocument>(StreamOf(RichWmf(placeable)));
        auto context = std::make_shared<ConversionContext>(InstalledFonts(), nullptr);
        MetafilePlaybackOptions options;
        options.renderMode = 1;
        auto group = MetafileConverter::Create(document, context)->ConvertToSize(options, 64, 64);
        ASSERT_NE(group, nullptr) << placeable;
        EXPECT_GE(LeavesOf<PathItem>(*group).size(), 8u) << placeable;
        // The bitmap is used by three records, but 0x0142 turns it into a brush; the two that copy
        // it to the output give the two images.
        EXPECT_EQ(LeavesOf<ImageItem>(*group).size(), 2u) << placeable;
    }
}

TEST_F(WmfRobustness, EveryPrefix) {
    for (const bool placeable : {true, false}) {
        const Bytes sample = RichWmf(placeable);
        // Runs from the empty file to the whole sample inclusive, so the cut falls at every byte
        // of headers, fields and bitmap data.
        for (size_t n = 0; n <= sample.size(); ++n) {
            PlayEverything(Bytes(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(n)));
        }
    }
}

TEST_F(WmfRobustness, RandomByteFlips) {
    // A fixed seed makes a failing run repeatable. Both forms draw from the same generator, so a
    // change to the first loop's rounds also changes the mutations of the second.
    std::mt19937 rng(20261216);
    for (const bool placeable : {true, false}) {
        const Bytes sample = RichWmf(placeable);
        // Each round starts from the intact sample, so the damage does not add up from one round
        // to the next.
        for (int round = 0; round < 1500; ++round) PlayEverything(Flipped(sample, rng));
    }
}

}  // namespace
}  // namespace zelkar::graphics::metafile
