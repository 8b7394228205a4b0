/*
 * Reads three kinds of pen record into one pen object and later turns that object into a
 * display-list pen. The readers keep the style bits as they come and CreatePen decodes them into
 * dash, cap and join, so an unknown cap or join fails when the pen is created, not when it is
 * read. The field brushType decides how the line is painted, and a null style overrides whatever
 * the record said about the brush.
 */
#include "graphics/metafile/gdi_pen_object.hpp"

#include "graphics/metafile/dib_bitmaps.hpp"
#include "graphics/metafile/emf_record_reader.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics::metafile {

namespace {

// Widths of zero or less become 1. CreatePen divides the user dash lengths by the width, so a zero
// must not get through from a record.
float WidthOf(int32_t width) { return width > 0 ? static_cast<float>(width) : 1.0f; }

int32_t DashStyleOf(int32_t type) {
    switch (type) {
        case PenStyle::kDash: return 1;
        case PenStyle::kDot: return 2;
        case PenStyle::kDashDot: return 3;
        case PenStyle::kDashDotDot: return 4;
        // CreatePen tests for 5 and sets a dash pattern from the style entries; this value is not
        // passed on as a dash style.
        case PenStyle::kUserStyle: return 5;
        default: return 0;  // solid, null, inside frame, alternate
    }
}

int32_t CapOf(int32_t style) {
    switch (style & PenStyle::kEndCapMask) {
        case PenStyle::kEndCapRound: return LineCap::kRound;
        case PenStyle::kEndCapSquare: return LineCap::kSquare;
        case PenStyle::kEndCapFlat: return LineCap::kFlat;
        default: throw InvalidOperationException("The pen has an unknown end cap style.");
    }
}

int32_t JoinOf(int32_t style) {
    switch (style & PenStyle::kJoinMask) {
        case PenStyle::kJoinRound: return 2;
        case PenStyle::kJoinBevel: return 1;
        case PenStyle::kJoinMiter: return 0;
        default: throw InvalidOperationException("The pen has an unknown line join style.");
    }
}

constexpr uint32_t kBrushSolid = 0;
constexpr uint32_t kBrushHatched = 2;
constexpr uint32_t kBrushDibPatternPt = 6;

}  // namespace

// Has to run last in each reader, because the extended record sets brushType from its brush style
// and would otherwise undo the null pen.
void GdiPenObject::ApplyNullStyle() {
    if ((style & PenStyle::kTypeMask) == PenStyle::kNull) brushType = PenBrushType::kNone;
}

std::shared_ptr<GdiPenObject> GdiPenObject::ReadWmf(ByteCursor& r) {
    auto pen = std::make_shared<GdiPenObject>();
    // The cast through uint16_t stops sign extension: a stored 0x8000 becomes 0x00008000, not
    // 0xFFFF8000.
    pen->style = static_cast<uint16_t>(r.I16LE());
    pen->width = WidthOf(r.I16LE());
    r.I16LE();  // width y
    pen->color = EmfRecordReader::ReadColorRef(r);
    pen->ApplyNullStyle();
    return pen;
}

std::shared_ptr<GdiPenObject> GdiPenObject::ReadEmf(ByteCursor& r) {
    auto pen = std::make_shared<GdiPenObject>();
    pen->SetIndex(r.I32LE());
    pen->style = r.I32LE();
    pen->width = WidthOf(r.I32LE());
    r.I32LE();  // width y
    pen->color = EmfRecordReader::ReadColorRef(r);
    pen->ApplyNullStyle();
    return pen;
}

std::shared_ptr<GdiPenObject> GdiPenObject::ReadEmfExtended(ByteCursor& r) {
    auto pen = std::make_shared<GdiPenObject>();
    pen->SetIndex(r.I32LE());
    const int32_t offBmi = r.I32LE();
    r.I32LE();  // cbBmi: the colour table follows the header's own rules
    const int32_t offBits = r.I32LE();
    const int32_t cbBits = r.I32LE();
    pen->style = static_cast<int32_t>(r.U32LE());
    pen->width = WidthOf(r.I32LE());
    const uint32_t brushStyle = r.U32LE();
    const ArgbColor color = EmfRecordReader::ReadColorRef(r);
    // The colour is read in every case to keep the cursor in step, but for other brush styles the
    // pen stays at its default opaque black.
    if (brushStyle == kBrushSolid || brushStyle == kBrushHatched) pen->color = color;
    pen->hatch = r.I32LE();
    // This is a bit test, so the DIB pattern style passes it too (6 & 2 is 2). The pattern block
    // below must therefore come later, to replace the hatched type.
    if ((brushStyle & 2) != 0) pen->brushType = PenBrushType::kHatched;
    const int32_t entries = r.I32LE();
    pen->styleEntries = EmfRecordReader::ReadInt32Array(r, entries);
    if (brushStyle == kBrushDibPatternPt) {
        pen->brushType = PenBrushType::kPattern;
        pen->patternPicture = DibBitmaps::ReadAt(r, offBmi, offBits, cbBits);
    }
    pen->ApplyNullStyle();
    return pen;
}

std::shared_ptr<Pen> GdiPenObject::CreatePen(ArgbColor background) const {
    std::shared_ptr<Pen> pen;
    switch (brushType) {
        // Returns before the caps and joins are decoded, so a null pen with unknown style bits
        // does not fail.
        case PenBrushType::kNone: return nullptr;
        case PenBrushType::kHatched:
            pen = Pen::FromBrush(std::make_shared<HatchBrush>(hatch, color, background), width);
            break;
        case PenBrushType::kPattern:
            // A pattern pen without a picture gets an empty byte vector instead of failing on the
            // missing value.
            pen = Pen::FromBrush(std::make_shared<TextureBrush>(
                                     std::make_shared<const std::vector<uint8_t>>(patternPicture.value_or(
                                         std::vector<uint8_t>{})),
                                     0),
                                 width);
            break;
        default: pen = Pen::FromBrush(std::make_shared<SolidBrush>(color), width); break;
    }
    const int32_t dash = DashStyleOf(style & PenStyle::kTypeMask);
    if (dash == 5) {
        auto pattern = std::make_shared<std::vector<float>>();
        // Dash lengths are handed over as multiples of the pen width: an entry of 10 on a pen 4
        // wide becomes 2.5.
        for (const int32_t entry : styleEntries) pattern->push_back(static_cast<float>(entry) / width);
        pen->SetDashPattern(std::move(pattern));
    } else {
        pen->SetDashStyle(dash);
    }
    pen->startCap = pen->endCap = CapOf(style);
    pen->lineJoin = JoinOf(style);
    return pen;
}

}  // namespace zelkar::graphics::metafile
