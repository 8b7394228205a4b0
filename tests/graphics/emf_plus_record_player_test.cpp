// The EMF+ record loop: comments, record boundaries, EndOfFile, GetDC
// sections of dual files, Clear, unlisted records and stopping on
// unsupported content.

#include <gtest/gtest.h>

#include "emf_plus_builders.hpp"
#include "graphics/metafile/emf_plus_drivers.hpp"
#include "graphics/metafile/metafile_converter.hpp"

namespace zelkar::graphics::metafile {
namespace {

using testing::Bytes;
using testing::EmfPlusComment;
using testing::EmfPlusFileBuilder;
using testing::EmfPlusRecord;
using testing::Fields;
using testing::FillRects;
using testing::StreamOf;

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

struct Played {
    std::shared_ptr<GroupItem> group;
    bool failed = false;
};

Played Play(const Bytes& file, bool dual, bool stopOnUnsupported = false) {
    auto document = std::make_shared<MetafileDocument>(StreamOf(file));
    auto context = std::make_shared<ConversionContext>(testing::InstalledFonts(), nullptr);
    Played run;
    if (dual) {
        run.group = EmfPlusDualDriver(context, document).Execute(stopOnUnsupported, false);
    } else {
        run.group = EmfPlusOnlyDriver(context, document).Execute(stopOnUnsupported, false);
    }
    run.failed = context->Failed();
    return run;
}

// The fill colours of the path items, in drawing order.
std::vector<uint32_t> Fills(const GroupItem& group) {
    std::vector<uint32_t> out;
    for (PathItem* item : testing::LeavesOf<PathItem>(group)) {
        if (auto* solid = dynamic_cast<SolidBrush*>(item->brush.get())) out.push_back(solid->GetColor().Value());
    }
    return out;
}

Bytes Box(uint32_t argb, float x = 0) { return FillRects(argb, {RectangleF{x, 0, 10, 10}}); }

// EMF records that fill a rectangle with the stock black brush.
EmfPlusFileBuilder& GdiBlackBox(EmfPlusFileBuilder& b) {
    b.Emf(37, Fields().U32(0x80000004));                 // EMR_SELECTOBJECT BLACK_BRUSH
    return b.Emf(43, Fields().RectL(20, 20, 30, 30));    // EMR_RECTANGLE
}

TEST(EmfPlusRecordLoop, CommentsAndRecordBoundaries) {
    EmfPlusFileBuilder b(false);
    // Another identifier: skipped whole.
    b.Append(EmfPlusComment({Box(kRed)}, 0x12345678));
    // A record whose size reaches past the comment ends the comment's loop.
    Bytes longRecord = Box(kGreen);
    testing::SetU32(longRecord, 4, static_cast<uint32_t>(longRecord.size() + 200));
    b.Comment({longRecord, Box(kRed)});
    // EndOfFile ends only its comment.
    b.Comment({Box(kBlue), testing::EmfPlusEndOfFile(), Box(kRed)});
    b.Comment({Box(kGreen)});
    // A record type that is negative as a signed 16-bit value is unlisted.
    b.Comment({EmfPlusRecord(0x8001, 0, Fields().U32(1)), EmfPlusRecord(0x4037, 0), Box(kBlue)});
    const Played run = Play(b.Finish(), false);
    ASSERT_NE(run.group, nullptr);
    EXPECT_FALSE(run.failed);
    EXPECT_EQ(Fills(*run.group), (std::vector<uint32_t>{kGreen, kBlue, kGreen, kBlue}));
}

TEST(EmfPlusRecordLoop, ACommentsRecordsEndWithTheCommentRecord) {
    // A data size that claims the bytes after its record: the comment's loop
    // ends with the record (walking on would read every later record again
    // from each such comment); the later comments play their own records.
    EmfPlusFileBuilder b(false);
    Bytes greedy = EmfPlusComment({Box(kRed)});
    testing::SetU32(greedy, 8, 100000);
    b.Append(greedy);
    b.Comment({Box(kGreen)});
    b.Comment({Box(kBlue)});
    const Played run = Play(b.Finish(), false);
    EXPECT_EQ(Fills(*run.group), (std::vector<uint32_t>{kRed, kGreen, kBlue}));
}

TEST(EmfPlusRecordLoop, ClearDropsWhatWasDrawn) {
    EmfPlusFileBuilder b(false);
    b.Comment({Box(kRed), EmfPlusRecord(0x4009, 0, Fields().U32(0x00FFFFFF)), Box(kGreen)});
    Played run = Play(b.Finish(), false);
    EXPECT_EQ(Fills(*run.group), (std::vector<uint32_t>{kGreen}));

    EmfPlusFileBuilder white(false);
    white.Comment({Box(kRed), EmfPlusRecord(0x4009, 0, Fields().U32(0xFFFFFFFF))});
    run = Play(white.Finish(), false);
    ASSERT_EQ(run.group->Children().size(), 1u);
    auto* background = dynamic_cast<PathItem*>(run.group->Children()[0].get());
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(BoundsAccumulator::GetBounds(background->geometry.get(), false, 0), (RectangleF{0, 0, 100, 50}));
}

TEST(EmfPlusRecordLoop, GetDcSectionsOfDualFiles) {
    // Before the first GetDC the EMF records are not played.
    EmfPlusFileBuilder b(true);
    GdiBlackBox(b);
    b.Comment({Box(kRed), EmfPlusRecord(0x4004, 0)});
    GdiBlackBox(b);
    // A comment of another kind flushes the section and keeps GetDC set.
    b.Append(EmfPlusComment({}, 0x12345678));
    GdiBlackBox(b);
    b.Comment({Box(kGreen)});
    // Not played: GetDC was cleared by the comment before.
    GdiBlackBox(b);
    b.Comment({Box(kBlue), EmfPlusRecord(0x4004, 0)});
    // A section at the end of the file is kept.
    b.Emf(43, Fields().RectL(40, 40, 45, 45));
    const Bytes file = b.Finish(false);

    const Played dual = Play(file, true);
    ASSERT_NE(dual.group, nullptr);
    EXPECT_FALSE(dual.failed);
    const uint32_t black = 0xFF000000;
    EXPECT_EQ(Fills(*dual.group), (std::vector<uint32_t>{kRed, black, black, kGreen, kBlue, black}));
    // The spliced groups stand between the EMF+ groups, in device units.
    const auto& children = dual.group->Children();
    ASSERT_GE(children.size(), 3u);
    EXPECT_EQ(Fills(dynamic_cast<GroupItem&>(*children[1])), (std::vector<uint32_t>{black}));

    // EMF+ only: EMF records are never played, even after GetDC.
    const Played only = Play(file, false);
    EXPECT_EQ(Fills(*only.group), (std::vector<uint32_t>{kRed, kGreen, kBlue}));
}

TEST(EmfPlusRecordLoop, StopsAtUnsupportedContentWhenAsked) {
    // A right-to-left string format marks the conversion failed.
    testing::FormatSpec rtl;
    rtl.flags = 1;
    EmfPlusFileBuilder b(false);
    b.Comment({testing::ObjectRecord(1, 6, testing::FontData(12, 3, 0, u"DejaVu Sans")),
               testing::ObjectRecord(2, 7, testing::StringFormatData(rtl)),
               testing::DrawString(1, 2, 0xFF000000, RectangleF{0, 0, 100, 50}, u"ab"), Box(kRed)});
    b.Comment({Box(kGreen)});
    const Bytes file = b.Finish();
    const Played going = Play(file, false, false);
    EXPECT_TRUE(going.failed);
    EXPECT_EQ(Fills(*going.group), (std::vector<uint32_t>{kRed, kGreen}));
    const Played stopped = Play(file, false, true);
    EXPECT_TRUE(stopped.failed);
    EXPECT_TRUE(Fills(*stopped.group).empty());
}

TEST(EmfPlusRecordLoop, FailuresEndThePlayback) {
    const std::vector<std::vector<Bytes>> failing = {
        {EmfPlusRecord(0x4030, 7, Fields().F32(1))},            // page unit outside 0-6
        {EmfPlusRecord(0x4032, 0x0600, Fields().F32(0).F32(0).F32(1).F32(1))},  // combine mode 6
        {EmfPlusRecord(0x400A, 0x8000, Fields().U32(kRed).U32(3))},            // rectangles missing
        {testing::ObjectRecord(1, 1, testing::SolidBrushData(kRed)), EmfPlusRecord(0x4015, 1, Fields().U32(1))},
    };
    for (const auto& records : failing) {
        EmfPlusFileBuilder b(false);
        b.Comment(records);
        const Played run = Play(b.Finish(), false);
        EXPECT_EQ(run.group, nullptr);
        EXPECT_TRUE(run.failed);
    }
}

TEST(EmfPlusRecordLoop, HeaderSetsTheResolution) {
    EmfPlusFileBuilder b(false, testing::PixelSpec(), 200);
    // A pen of 1 inch: 200 pixels wide.
    Fields pen;
    pen.U32(0xDBC01002).U32(0).U32(0).U32(4).F32(1).Raw(testing::SolidBrushData(kRed).Data());
    b.Comment({testing::ObjectRecord(1, 2, pen),
               EmfPlusRecord(0x400F, 1, Fields().F32(0).F32(0).F32(10).F32(10))});
    const Played run = Play(b.Finish(), false);
    const auto items = testing::LeavesOf<PathItem>(*run.group);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->pen->width, 200.0f);
}

TEST(EmfPlusRecordLoop, DualFilesPreferTheirEmfPlusRecords) {
    EmfPlusFileBuilder b(true);
    b.Comment({Box(kRed)});
    GdiBlackBox(b);
    const Bytes file = b.Finish();
    MetafilePlaybackOptions options;
    options.renderMode = 1;
    auto context = std::make_shared<ConversionContext>(testing::InstalledFonts(), nullptr);
    auto group = MetafileConverter::Create(std::make_shared<MetafileDocument>(StreamOf(file)), context)->Convert(options);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(Fills(*group), (std::vector<uint32_t>{kRed}));
    // EMF+ mode 2: the EMF records.
    options.reserved = 2;
    group = MetafileConverter::Create(std::make_shared<MetafileDocument>(StreamOf(file)), context)->Convert(options);
    EXPECT_EQ(Fills(*group), (std::vector<uint32_t>{0xFF000000}));
}

}  // namespace
}  // namespace zelkar::graphics::metafile
