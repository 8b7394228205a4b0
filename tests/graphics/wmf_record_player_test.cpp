// The WMF record loop, and the state, mapping and object records.

#include <gtest/gtest.h>

#include "util/errors.hpp"
#include "wmf_player_harness.hpp"

namespace zelkar::graphics::metafile {
namespace {

using namespace testing;

constexpr uint16_t kSaveDc = 0x001E, kRestoreDc = 0x0127, kSetBkColor = 0x0201, kSetTextColor = 0x0209;
constexpr uint16_t kSelectObject = 0x012D, kDeleteObject = 0x01F0, kCreatePen = 0x02FA, kCreateBrush = 0x02FC;
constexpr uint16_t kCreateFont = 0x02FB, kCreatePalette = 0x00F7, kSetRop2 = 0x0104, kRectangle = 0x041B;
constexpr uint16_t kSetWindowOrg = 0x020B, kSetWindowExt = 0x020C, kSetViewportOrg = 0x020D;
constexpr uint16_t kOffsetWindowOrg = 0x020F, kScaleWindowExt = 0x0410, kSetMapMode = 0x0103, kPatBlt = 0x061D;

Fields Rect(int16_t l, int16_t t, int16_t r, int16_t b) { return Fields().I16(b).I16(r).I16(t).I16(l); }
Fields YX(int16_t x, int16_t y) { return Fields().I16(y).I16(x); }
Fields Color(uint32_t rgb) { return Fields().U8(rgb >> 16).U8(rgb >> 8).U8(rgb).U8(0); }

// Remembers the functions the loop hands it.
class RecordingPlayer final : public WmfRecordPlayer {
public:
    using WmfRecordPlayer::WmfRecordPlayer;
    std::vector<uint16_t> functions;
    bool PlayRecord(const WmfRecordHeader& header, ByteCursor& record) override {
        functions.push_back(header.function);
        EXPECT_EQ(record.Position(), 6u);
        EXPECT_EQ(record.Size(), static_cast<size_t>(header.size));
        return WmfRecordPlayer::PlayRecord(header, record);
    }
};

struct Loop {
    std::vector<uint16_t> functions;
    std::shared_ptr<GroupItem> root;
    bool failed = false;
};

Loop PlayLoop(const Bytes& wmf, bool stopOnUnsupported = false) {
    auto context = std::make_shared<ConversionContext>(InstalledFonts(), nullptr);
    RecordingPlayer player(context, std::make_shared<MetafileDocument>(StreamOf(wmf)));
    Loop loop;
    loop.root = player.Execute(stopOnUnsupported, false);
    loop.functions = player.functions;
    loop.failed = context->Failed();
    return loop;
}

TEST(WmfRecordLoop, StopRules) {
    using Functions = std::vector<uint16_t>;
    const Bytes rect = WmfRecord(kRectangle, Rect(0, 0, 10, 10));
    // META_EOF ends the playback; an empty picture is an empty root group.
    Loop empty = PlayLoop(WmfOf({}));
    ASSERT_NE(empty.root, nullptr);
    EXPECT_TRUE(empty.root->Children().empty());
    EXPECT_EQ(PlayLoop(WmfOf({rect, WmfRecord(0), rect})).functions, (Functions{kRectangle, 0}));
    // A record shorter than its own header, or running past the data, ends it quietly.
    Bytes shortRecord = WmfOf({rect});
    SetU32(shortRecord, shortRecord.size() - 6, 2);
    Loop quiet = PlayLoop(shortRecord);
    EXPECT_EQ(quiet.functions, (Functions{kRectangle}));
    EXPECT_FALSE(quiet.failed);
    EXPECT_EQ(LeavesOf<PathItem>(*quiet.root).size(), 1u);
    Bytes pastEnd = WmfOf({rect, rect});
    SetU32(pastEnd, pastEnd.size() - 6 - rect.size(), 0x7FFFFFFF);
    EXPECT_EQ(PlayLoop(pastEnd).functions, (Functions{kRectangle}));
    // A record reads inside its own bytes only: a cut rectangle fails the playback.
    Bytes cut = WmfRecord(kRectangle, Fields().I16(10).I16(10));
    Loop failed = PlayLoop(WmfOf({rect, cut, rect}));
    EXPECT_EQ(failed.root, nullptr);
    EXPECT_TRUE(failed.failed);
    // An unsupported record stops the loop at the next record boundary when asked to.
    const Bytes dstInvert = WmfRecord(kPatBlt, Fields().I32(0x00550009).I16(5).I16(5).I16(0).I16(0));
    EXPECT_EQ(PlayLoop(WmfOf({dstInvert, rect}), true).functions, (Functions{kPatBlt}));
    Loop onwards = PlayLoop(WmfOf({dstInvert, rect}));
    EXPECT_EQ(onwards.functions, (Functions{kPatBlt, kRectangle, 0}));
    EXPECT_TRUE(onwards.failed);
    EXPECT_EQ(LeavesOf<PathItem>(*onwards.root).size(), 1u);
}

TEST(WmfStateRecords, ColoursModesAndTheCachedPen) {
    WmfHarness h;
    h(kSetTextColor, Color(0x102030))(kSetBkColor, Color(0x405060))(0x0102, Fields().I16(1));
    h(0x0106, Fields().U16(2))(0x012E, Fields().U16(0x18))(0x0108, Fields().I16(3));
    DeviceContextState& s = h.State();
    EXPECT_EQ(s.textColor.Value(), 0xFF102030u);
    EXPECT_EQ(s.backgroundColor.Value(), 0xFF405060u);
    EXPECT_EQ(s.backgroundMode, BackgroundMode::kTransparent);
    EXPECT_EQ(s.polyFillMode, PolyFillMode::kWinding);
    EXPECT_EQ(s.textAlign, TextAlign::kBaseline);
    EXPECT_EQ(s.characterExtra, 3);
    h(0x0214, YX(7, 8));  // META_MOVETO
    EXPECT_EQ(s.currentPosition, (PointF{7, 8}));
    h(0x0213, YX(20, 8));  // META_LINETO draws and moves
    EXPECT_EQ(s.currentPosition, (PointF{20, 8}));
    EXPECT_EQ(LeavesOf<PathItem>(h.Root()).size(), 1u);

    // SETROP2 with the current value keeps the cached pen; another value makes a new one.
    const std::shared_ptr<Pen> pen = s.GetPen();
    h(kSetRop2, Fields().U16(13));
    EXPECT_EQ(s.GetPen(), pen);
    h(kSetRop2, Fields().U16(11));
    EXPECT_EQ(s.GetPen(), nullptr);
    h(kSetRop2, Fields().U16(13));
    EXPECT_NE(s.GetPen(), pen);
}

TEST(WmfStateRecords, SaveAndRestoreByIndex) {
    WmfHarness h;
    for (uint32_t c : {0x000001u, 0x000002u, 0x000003u}) h(kSetTextColor, Color(c))(kSaveDc);
    h(kSetTextColor, Color(0x000004));
    auto text = [&] { return h.State().textColor.Value() & 0xFFFFFF; };
    // -2 pops two levels and restores the second of them.
    h(kRestoreDc, Fields().I16(-2));
    EXPECT_EQ(text(), 2u);
    // A positive index restores that level; beyond the saved levels nothing changes.
    h(kRestoreDc, Fields().I16(5));
    EXPECT_EQ(text(), 2u);
    h(kRestoreDc, Fields().I16(1));
    EXPECT_EQ(text(), 1u);
    // Without its index the record restores the newest state: none left.
    h(kSetTextColor, Color(0x000009))(kRestoreDc);
    EXPECT_EQ(text(), 9u);
    EXPECT_FALSE(h.Failed());

    // The stack holds 10,000 levels; one more save raises the failed flag.
    WmfHarness deep;
    for (size_t i = 0; i < PlaybackContext::kMaxSavedStates; ++i) deep(kSaveDc);
    EXPECT_FALSE(deep.Failed());
    deep(kSaveDc);
    EXPECT_TRUE(deep.Failed());
}

TEST(WmfMappingRecords, WindowOriginAndExtentsMoveTheDrawing) {
    WmfHarness h;
    auto mapped = [&](float x, float y) { return h.State().CurrentTransform().TransformPoint(x, y); };
    EXPECT_EQ(mapped(30, 20), (PointF{30, 20}));
    // The window (10, 10, 200, 100) fills the bounds (0, 0, 100, 50).
    h(kSetWindowOrg, YX(10, 10))(kSetWindowExt, YX(200, 100));
    EXPECT_EQ(mapped(10, 10), (PointF{0, 0}));
    EXPECT_EQ(mapped(210, 110), (PointF{100, 50}));
    EXPECT_EQ(h.Player().FirstWindowExtent(), (PointF{200, 100}));
    // The viewport origin of a WMF stays where the document put it.
    h(kSetViewportOrg, YX(100, 100))(0x0211, YX(5, 5));
    EXPECT_EQ(mapped(10, 10), (PointF{0, 0}));
    h(kOffsetWindowOrg, YX(-10, -10));
    EXPECT_EQ(mapped(0, 0), (PointF{0, 0}));
    // yDenom, yNum, xDenom, xNum: the window extent becomes (400, 25).
    h(kScaleWindowExt, Fields().I16(4).I16(1).I16(1).I16(2));
    EXPECT_EQ(h.State().Mapping().windowExtent, (PointF{400, 25}));
    EXPECT_EQ(h.Player().FirstWindowExtent(), (PointF{200, 100}));
    EXPECT_THROW(h.Play(kScaleWindowExt, Fields().I16(0).I16(1).I16(1).I16(1)), InvalidOperationException);
    // MM_TEXT: one logical unit a device unit.
    h(kSetMapMode, Fields().I16(1));
    EXPECT_EQ(mapped(5, 5), (PointF{5, 5}));
}

TEST(WmfMappingRecords, TheFirstWindowExtentIsTheFirstThatIsNotZero) {
    WmfHarness h;
    h(kSetWindowExt, YX(0, 0));
    EXPECT_EQ(h.Player().FirstWindowExtent(), (PointF{0, 0}));
    h(kSetWindowExt, YX(200, 100))(kSetWindowExt, YX(50, 50));
    EXPECT_EQ(h.Player().FirstWindowExtent(), (PointF{200, 100}));
}

TEST(WmfObjectRecords, ObjectsTakeTheLowestFreeSlot) {
    WmfHarness h(2);
    GdiObjectTable& table = h.State().Table();
    h(kCreatePen, WmfPen(0, 3, 0xFF0000))(kCreateBrush, WmfBrush(0, 0x00FF00));
    EXPECT_EQ(table.Get(0)->GetKind(), GdiObjectKind::kPen);
    EXPECT_EQ(table.Get(1)->GetKind(), GdiObjectKind::kBrush);
    h(kDeleteObject, Fields().U16(0))(kCreateFont, WmfFont(-16, 0));
    EXPECT_EQ(table.Get(0)->GetKind(), GdiObjectKind::kFont);
    EXPECT_THROW(h.Play(kCreatePen, WmfPen(0, 1, 0)), InvalidOperationException);

    // Selecting by slot.
    h(kSelectObject, Fields().U16(0))(kSelectObject, Fields().U16(1));
    EXPECT_EQ(h.State().SelectedFont(), table.Get(0));
    EXPECT_EQ(h.State().SelectedBrush(), table.Get(1));
    EXPECT_FLOAT_EQ(h.State().GetFont()->Size(), 16);
}

TEST(WmfObjectRecords, APaletteTakesASlotAndSelectingItChangesNothing) {
    WmfHarness h(2);
    h(kCreatePalette, Fields().U16(0x300).U16(0))(kCreatePen, WmfPen(0, 5, 0x0000FF));
    h(kSelectObject, Fields().U16(1));
    const auto pen = h.State().SelectedPen();
    h(kSelectObject, Fields().U16(0));
    EXPECT_EQ(h.State().SelectedPen(), pen);
    EXPECT_FLOAT_EQ(h.State().GetPen()->width, 5);
}

TEST(WmfObjectRecords, ShapesUseTheSelectedObjects) {
    WmfHarness h;
    h(kCreatePen, WmfPen(0, 2, 0xFF0000))(kCreateBrush, WmfBrush(0, 0x0000FF));
    h(kSelectObject, Fields().U16(0))(kSelectObject, Fields().U16(1));
    h(kRectangle, Rect(10, 5, 30, 25));
    const auto items = LeavesOf<PathItem>(h.Root());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(BoundsAccumulator::GetBounds(items[0]->geometry.get(), true, 0), (RectangleF{10, 5, 20, 20}));
    EXPECT_EQ(dynamic_cast<SolidBrush&>(*items[0]->brush).GetColor().Value(), 0xFF0000FFu);
    EXPECT_FLOAT_EQ(items[0]->pen->width, 2);
}

}  // namespace
}  // namespace zelkar::graphics::metafile
