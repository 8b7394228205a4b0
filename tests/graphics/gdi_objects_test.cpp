/*
 * Checks how metafile graphics objects are parsed, stored by index and turned into brushes, pens
 * and regions. Some tests play EMF records through a harness and then look at its device state and
 * object table; others hand raw bytes to a reader or fill in an object directly. Objects hold
 * record values, and the display brush or pen is made from them in a later step. Order matters
 * within a test, because each record acts on the table and selection left by earlier ones.
 */
#include <gtest/gtest.h>

#include "graphics/metafile/gdi_brush_objects.hpp"
#include "graphics/metafile/gdi_object_table.hpp"
#include "graphics/metafile/gdi_pen_object.hpp"
#include "graphics/metafile/gdi_region_data.hpp"
#include "emf_player_harness.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics::metafile {
namespace {

using namespace testing;

constexpr int32_t kStock = static_cast<int32_t>(GdiObjectTable::kStockBit);

// EXPECT does not stop the test, so a null brush or one of another type is reported and the
// default colour returned instead of dereferencing null.
ArgbColor SolidColor(const std::shared_ptr<Brush>& brush) {
    auto* solid = dynamic_cast<SolidBrush*>(brush.get());
    EXPECT_NE(solid, nullptr);
    return solid ? solid->GetColor() : ArgbColor();
}

// ---- Object table

TEST(GdiObjectTable, EmfStockObjects) {
    GdiObjectTable table(true, InstalledFonts());
    table.AddStockObjects();
    ASSERT_EQ(table.UsedCount(), 20u);
    // Stock numbers 0 to 5 are brushes, 6 to 9 pens, 15 the palette, and the 6s are fonts. GDI
    // defines no stock object 9, but a pen fills it here, so 0 to 19 has no gap.
    const int32_t kinds[] = {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 6, 6, 6, 6, 6, 10, 6, 6, 11, 11};
    for (int32_t n = 0; n < 20; ++n) {
        auto object = table.Get(kStock + n);
        ASSERT_NE(object, nullptr) << n;
        EXPECT_EQ(object->GetKind(), kinds[n]) << n;
        EXPECT_EQ(object->GetIndex(), kStock + n);
    }
    EmfHarness h;
    const DeviceContextState& s = h.State();
    EXPECT_EQ(SolidColor(s.GetObjectBrush(kStock + 1)).Value(), GdiObjectTable::kLightGray);
    EXPECT_EQ(SolidColor(s.GetObjectBrush(kStock + 3)).Value(), 0xFF404040u);
    EXPECT_EQ(s.GetObjectBrush(kStock + 5), nullptr);  // NULL_BRUSH
    EXPECT_EQ(std::dynamic_pointer_cast<GdiPenObject>(table.Get(kStock + 8))->CreatePen(ArgbColor()), nullptr);
}

// Records 37, 39 and 40 select, create and delete. Deleting a stock handle is ignored. Deleting
// index 7 empties its table entry, yet the selected brush stays current: the last colour check
// still sees 0xFF010203.
TEST(GdiObjectTable, EmfSelectAndDeleteByIndex) {
    EmfHarness h;
    h.Play(37, Fields().U32(GdiObjectTable::kStockBit + 4));  // BLACK_BRUSH
    EXPECT_EQ(SolidColor(h.State().GetBrush()).Value(), 0xFF000000u);
    h.Play(40, Fields().U32(GdiObjectTable::kStockBit + 4));
    EXPECT_NE(h.State().Table().Get(kStock + 4), nullptr);
    // A created brush takes its own index, and deleting it removes it.
    h.Play(39, Fields().I32(7).U32(0).U8(1).U8(2).U8(3).U8(0).I32(0));
    h.Play(37, Fields().U32(7));
    EXPECT_EQ(SolidColor(h.State().GetBrush()).Value(), 0xFF010203u);
    h.Play(40, Fields().U32(7));
    EXPECT_EQ(h.State().Table().Get(7), nullptr);
    // Selecting a palette or an unknown index changes nothing.
    h.Play(37, Fields().U32(GdiObjectTable::kStockBit + 15));
    h.Play(37, Fields().U32(12345));
    EXPECT_EQ(SolidColor(h.State().GetBrush()).Value(), 0xFF010203u);
    EXPECT_THROW(h.State().GetObjectBrush(kStock + 6), InvalidOperationException);  // a pen
}

// WMF creation records carry no index, so each object goes to the lowest free slot and the order
// of Add and Delete decides its number. Slots must exist first: two placeholders take the pen at 0
// and the brush at 1, and a third Add throws.
TEST(GdiObjectTable, WmfSlotsTakeTheLowestFreeIndex) {
    GdiObjectTable table(false, InstalledFonts());
    table.AddPlaceholders(2);
    table.Add(std::make_shared<GdiPenObject>());
    table.Add(std::make_shared<GdiNullBrushObject>());
    EXPECT_EQ(table.Get(0)->GetKind(), GdiObjectKind::kPen);
    EXPECT_EQ(table.Get(1)->GetKind(), GdiObjectKind::kBrush);
    EXPECT_THROW(table.Add(std::make_shared<GdiPaletteObject>()), InvalidOperationException);
    table.Delete(0);
    table.AddFont(u"DejaVu Serif");
    EXPECT_EQ(table.Get(0)->GetKind(), GdiObjectKind::kFont);
    GdiObjectTable empty(false, nullptr);
    EXPECT_THROW(empty.Add(std::make_shared<GdiPenObject>()), InvalidOperationException);
    // A slot freed past the end is used once the slots before it exist.
    table.Delete(2);
    table.Add(std::make_shared<GdiPenObject>());
    EXPECT_EQ(table.Get(2)->GetKind(), GdiObjectKind::kPen);
    // Slots 0 to 2 exist here, so freeing 5 leaves a gap and the next Add fails. Once 3 and 4 are
    // freed too, the run is unbroken and the pen lands in 3.
    table.Delete(5);
    EXPECT_THROW(table.Add(std::make_shared<GdiPenObject>()), InvalidOperationException);  // slot 3 is missing
    table.Delete(3);
    table.Delete(4);
    table.Add(std::make_shared<GdiPenObject>());
    EXPECT_EQ(table.Get(3)->GetKind(), GdiObjectKind::kPen);
}

// Searching from slot 0 at each Add would cost about 65,535 x 65,536 / 2, or 2.1 billion, checks
// to fill the table. No time limit is asserted, so that would show only as a slow run.
TEST(GdiObjectTable, AFullWmfTableFillsWithoutWalkingItsSlots) {
    // 65,535 slots filled one by one, then each freed and refilled.
    GdiObjectTable table(false, nullptr);
    table.AddPlaceholders(0xFFFF);
    for (int32_t i = 0; i < 0xFFFF; ++i) table.Add(std::make_shared<GdiPenObject>());
    EXPECT_THROW(table.Add(std::make_shared<GdiPenObject>()), InvalidOperationException);
    // Steps down by 7 from 65534 and ends exactly at 0, as 65534 = 7 x 9362. Only slot i is free
    // when Add runs, so the brush must land there, and the change from pen to brush proves it.
    for (int32_t i = 0xFFFE; i >= 0; i -= 7) {
        table.Delete(i);
        table.Add(std::make_shared<GdiNullBrushObject>());
        EXPECT_EQ(table.Get(i)->GetKind(), GdiObjectKind::kBrush);
    }
}

// ---- Brushes

TEST(GdiBrushObjects, LogBrushStyles) {
    struct Case {
        int16_t style;
        int32_t brushKind;  // -1: no display brush
        uint32_t color;
    };
    // Styles 0 to 2 are solid, null and hatched. A pattern (3), for which this record has no bits,
    // and the unknown 9 become opaque black, not the record's colour.
    const Case cases[] = {{0, BrushKind::kSolid, 0xFF102030u},
                          {1, -1, 0},
                          {2, BrushKind::kHatch, 0xFF102030u},
                          {3, BrushKind::kSolid, 0xFF000000u},
                          {9, BrushKind::kSolid, 0xFF000000u}};
    EmfHarness h;
    for (const Case& c : cases) {
        const Bytes fields = Fields().I16(c.style).U8(0x10).U8(0x20).U8(0x30).U8(0).I16(3).Data();
        ByteCursor r(fields);
        auto brush = GdiBrushObjects::ReadWmfLogBrush(r)->CreateDisplayBrush(h.State());
        if (c.brushKind < 0) {
            EXPECT_EQ(brush, nullptr) << c.style;
            continue;
        }
        ASSERT_NE(brush, nullptr) << c.style;
        EXPECT_EQ(brush->Kind(), c.brushKind) << c.style;
        if (c.brushKind == BrushKind::kSolid) EXPECT_EQ(SolidColor(brush).Value(), c.color) << c.style;
    }
}

// The background is resolved when the display brush is made, not when the hatch object is: the
// same object gives green in the initial mode and alpha 0 once the mode is transparent.
TEST(GdiBrushObjects, HatchBackgroundFollowsTheBackgroundMode) {
    EmfHarness h;
    GdiHatchBrushObject hatch(2, ArgbColor::FromArgb(0xFF0000FFu));
    h.State().backgroundColor = ArgbColor::FromArgb(0xFF00FF00u);
    auto opaque = std::dynamic_pointer_cast<HatchBrush>(hatch.CreateDisplayBrush(h.State()));
    EXPECT_EQ(opaque->GetBackgroundColor().Value(), 0xFF00FF00u);
    EXPECT_EQ(opaque->GetHatchStyle(), 2);
    h.State().backgroundMode = BackgroundMode::kTransparent;
    auto clear = std::dynamic_pointer_cast<HatchBrush>(hatch.CreateDisplayBrush(h.State()));
    EXPECT_EQ(clear->GetBackgroundColor().A(), 0);
    EXPECT_EQ(clear->GetForegroundColor().Value(), 0xFF0000FFu);
}

// A 1-bit 8 x 1 DIB (header, two palette entries, one padded row).
Bytes MonoDib(uint32_t first, uint32_t second) {
    // Builds 40 header bytes, 8 of palette and a 4-byte row, 52 in all. The row word is
    // little-endian, so 0xF0 comes first: four pixels of entry 1, then four of entry 0.
    Fields f;
    f.U32(40).I32(8).I32(1).U16(1).U16(1).U32(0).U32(4).I32(0).I32(0).U32(2).U32(0);
    f.U32(first).U32(second).U32(0x000000F0u);
    return f.Data();
}

TEST(GdiBrushObjects, MonochromePatternsMapToTextAndBackground) {
    EmfHarness h;
    h.State().textColor = ArgbColor::FromArgb(0xFFFF0000u);
    h.State().backgroundColor = ArgbColor::FromArgb(0xFF0000FFu);
    // EMR_CREATEMONOBRUSH: ihBrush, iUsage, offBmi, cbBmi, offBits, cbBits, DIB.
    const Bytes dib = MonoDib(0, 0xFFFFFF);
    // Offsets count from the record start: an 8-byte record header and six 4-byte fields put the
    // DIB at 32. Header and palette take 40 + 8 = 48 bytes, so the bits begin at 80.
    h.Play(93, Fields().I32(3).I32(0).I32(32).I32(48).I32(80).I32(4).Raw(dib));
    auto brush = std::dynamic_pointer_cast<TextureBrush>(h.State().GetObjectBrush(3));
    ASSERT_NE(brush, nullptr);
    ASSERT_TRUE(brush->colorRemap.has_value());
    EXPECT_EQ(*brush->colorRemap, (std::vector<ArgbColor>{ArgbColor::FromArgb(0xFF000000u), h.State().textColor,
                                                          ArgbColor::FromArgb(0xFFFFFFFFu),
                                                          h.State().backgroundColor}));
    // A WMF DIB pattern whose first entry is the lighter one swaps the reference colours.
    Fields wmf;
    wmf.I16(3).I16(0).Raw(MonoDib(0xFFFFFF, 0));
    ByteCursor r(wmf.Data());
    auto swapped = GdiBrushObjects::ReadWmfDibPatternBrush(r, static_cast<int64_t>(wmf.Data().size()));
    const auto& bmp = dynamic_cast<GdiPatternBrushObject&>(*swapped).Picture();
    // The palette follows the 14-byte file header and the 40-byte info header.
    ASSERT_GE(bmp.size(), 62u);
    // Palette entries are 4 bytes, blue first, so 54 and 58 are the blue bytes of the two entries.
    EXPECT_EQ(bmp[54], 0xFF);  // entry 0: reference B (white)
    EXPECT_EQ(bmp[58], 0x00);  // entry 1: reference A (black)
    // Offsets outside the record fail before anything is read.
    EmfHarness bad;
    EXPECT_THROW(bad.Play(93, Fields().I32(3).I32(0).I32(4000).I32(48).I32(80).I32(4).Raw(dib)), EndOfDataException);
}

// ---- Pens

struct PenCase {
    const char* what;
    int32_t style;
    int16_t width;
    std::vector<int32_t> entries;
    int32_t dashStyle;
    std::vector<float> pattern;
    int32_t cap;
    int32_t join;
};

TEST(GdiPenObject, StylesCapsJoinsAndWidths) {
    // The style word packs the dash style in its low bits, a cap in 0x100 or 0x200 and a join in
    // 0x1000 or 0x2000; with those clear, cap and join are round. User entries are divided by the
    // pen width: {6, 2} at width 2 gives {3, 1}.
    const PenCase cases[] = {
        {"solid, width 0", 0, 0, {}, 0, {}, LineCap::kRound, 2},
        {"dash flat bevel", 1 | 0x200 | 0x1000, 3, {}, 1, {}, LineCap::kFlat, 1},
        {"dot square miter", 2 | 0x100 | 0x2000, 1, {}, 2, {}, LineCap::kSquare, 0},
        {"dash-dot-dot", 4, 1, {}, 4, {}, LineCap::kRound, 2},
        {"inside frame is solid", 6, 1, {}, 0, {}, LineCap::kRound, 2},
        {"user style", 7, 2, {6, 2}, 5, {3, 1}, LineCap::kRound, 2},
    };
    for (const PenCase& c : cases) {
        GdiPenObject pen;
        pen.style = c.style;
        pen.width = c.width > 0 ? c.width : 1;
        pen.styleEntries = c.entries;
        auto made = pen.CreatePen(ArgbColor());
        ASSERT_NE(made, nullptr) << c.what;
        EXPECT_EQ(made->GetDashStyle(), c.dashStyle) << c.what;
        if (!c.pattern.empty()) EXPECT_EQ(*made->GetDashPattern(), c.pattern) << c.what;
        EXPECT_EQ(made->startCap, c.cap) << c.what;
        EXPECT_EQ(made->endCap, c.cap) << c.what;
        EXPECT_EQ(made->lineJoin, c.join) << c.what;
    }
    // The WMF form: a width of 0 draws 1 wide; PS_NULL gives no pen.
    const Bytes wmf = Fields().I16(1 | 0x200 | 0x1000).I16(0).I16(0).U8(9).U8(8).U8(7).U8(0).Data();
    ByteCursor r(wmf);
    auto dashed = GdiPenObject::ReadWmf(r);
    EXPECT_EQ(dashed->width, 1);
    EXPECT_EQ(dashed->color.Value(), 0xFF090807u);
    const Bytes nullPen = Fields().I16(5).I16(3).I16(0).U32(0).Data();
    ByteCursor n(nullPen);
    EXPECT_EQ(GdiPenObject::ReadWmf(n)->CreatePen(ArgbColor()), nullptr);
    GdiPenObject badCap;
    // 0x300 sets both cap bits, and 0x3000 below both join bits, which match no cap or join. The
    // error comes only when the pen is created.
    badCap.style = 0x300;
    EXPECT_THROW(badCap.CreatePen(ArgbColor()), InvalidOperationException);
    GdiPenObject badJoin;
    badJoin.style = 0x3000;
    EXPECT_THROW(badJoin.CreatePen(ArgbColor()), InvalidOperationException);
}

TEST(GdiPenObject, ExtendedPens) {
    EmfHarness h;
    // EMR_EXTCREATEPEN: ihPen, offBmi, cbBmi, offBits, cbBits, style, width,
    // brush style, colour, hatch, entry count, entries.
    auto extPen = [](uint32_t brushStyle, int32_t entries) {
        Fields f;
        f.I32(5).I32(0).I32(0).I32(0).I32(0).U32(7).I32(4).U32(brushStyle).U8(1).U8(2).U8(3).U8(0).I32(4);
        f.I32(entries);
        for (int32_t i = 0; i < entries; ++i) f.I32(8);
        return f;
    };
    h.Play(95, extPen(0, 2));
    auto solid = std::dynamic_pointer_cast<GdiPenObject>(h.State().Table().Get(5));
    EXPECT_EQ(solid->color.Value(), 0xFF010203u);
    EXPECT_EQ(solid->CreatePen(ArgbColor())->GetDashPattern()->size(), 2u);
    h.Play(95, extPen(2, 0));
    auto hatched = std::dynamic_pointer_cast<GdiPenObject>(h.State().Table().Get(5))->CreatePen(ArgbColor());
    EXPECT_EQ(hatched->GetBrush()->Kind(), BrushKind::kHatch);
    // Entry counts beyond the record or below zero fail.
    Fields huge = extPen(0, 0);
    // Without entries, the count is the last four bytes, so replacing them changes nothing else.
    // 1000 entries run past the end of the record, while -1 is rejected as malformed.
    EXPECT_THROW(h.Play(95, Fields().Raw(Bytes(huge.Data().begin(), huge.Data().end() - 4)).I32(1000)),
                 EndOfDataException);
    EXPECT_THROW(h.Play(95, Fields().Raw(Bytes(huge.Data().begin(), huge.Data().end() - 4)).I32(-1)),
                 FormatException);
}

// ---- Regions

TEST(GdiRegionData, WmfScansAndEmfRectangles) {
    // nextInChain, type, count, size, 2 scans, maxScan, bounds, then the scans.
    Fields wmf;
    wmf.I16(0).I16(6).I32(0).I16(0).I16(2).I16(4).I16(0).I16(0).I16(40).I16(20);
    // Each scan is a count of x values, top, bottom, the x pairs and the count again. The second
    // scan has no pairs and adds no rectangle. The bounds come from the header, so they stay 20
    // high although the rectangles end at 10.
    wmf.U16(4).U16(0).U16(10).U16(0).U16(5).U16(20).U16(40).U16(4);
    wmf.U16(0).U16(10).U16(20).U16(0);
    GdiRegionData region;
    ByteCursor r(wmf.Data());
    region.ReadWmfRegion(r);
    EXPECT_EQ(region.Bounds(), (RectangleF{0, 0, 40, 20}));
    EXPECT_EQ(region.Rectangles(), (std::vector<RectangleF>{{0, 0, 5, 10}, {20, 0, 20, 10}}));

    // A second read keeps only its own rectangles; a RECTL whose right is
    // below its left starts at the right.
    const Fields emf = RegionData({{30, 5, 10, 15}});
    ByteCursor e(emf.Data());
    region.ReadRegionData(e);
    EXPECT_EQ(region.Rectangles(), (std::vector<RectangleF>{{10, 5, 20, 10}}));

    Fields negative;
    // The two 32-bit zeros fill the four 16-bit bounds, leaving the scan count of -1 as the cause
    // of the failure.
    negative.I16(0).I16(6).I32(0).I16(0).I16(-1).I16(0).I32s({0, 0});
    ByteCursor n(negative.Data());
    EXPECT_THROW(region.ReadWmfRegion(n), FormatException);
    Fields many = RegionData({});
    Bytes claimed = many.Data();
    // Byte 8 of the region header is the rectangle count; it now claims 1000 where none follow.
    SetU32(claimed, 8, 1000);
    ByteCursor m(claimed);
    EXPECT_THROW(region.ReadRegionData(m), EndOfDataException);
}

}  // namespace
}  // namespace zelkar::graphics::metafile
