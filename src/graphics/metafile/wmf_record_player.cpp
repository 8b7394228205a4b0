/*
 * Walks the records of a WMF picture and plays them either into a display list or into a device
 * that only measures. Start creates the device and must come first; PlayRecords cuts the data into
 * records, and PlayRecord offers each one to the record groups until one accepts it. The groups
 * share the device context's state, so a record's effect depends on the ones played before it.
 * Finish takes the resulting group and releases the device.
 */
#include "graphics/metafile/wmf_record_player.hpp"

#include <cmath>

#include "graphics/metafile/gdi_brush_objects.hpp"
#include "graphics/metafile/gdi_font_object.hpp"
#include "graphics/metafile/gdi_pen_object.hpp"
#include "graphics/metafile/gdi_region_data.hpp"
#include "graphics/metafile/wmf_record_reader.hpp"
#include "util/encoding.hpp"

namespace zelkar::graphics::metafile {

namespace {

constexpr int64_t kHeaderSize = WmfRecordHeader::kSize;

// Releases a failed playback's device and context.
struct Finisher {
    WmfRecordPlayer& player;
    // Runs on every way out, including exceptions. After a normal Run the device is already gone
    // and this second call does nothing; after MeasureBounds it is the only release. Finish must
    // not throw here, since an exception leaving a destructor ends the program.
    ~Finisher() { player.Finish(); }
};

}  // namespace

WmfRecordPlayer::WmfRecordPlayer(std::shared_ptr<ConversionContext> context,
                                 std::shared_ptr<MetafileDocument> document)
    : MetafilePlayer(std::move(context), std::move(document)) {}

WmfRecordPlayer::~WmfRecordPlayer() = default;

std::shared_ptr<GroupItem> WmfRecordPlayer::Run() {
    Finisher finisher{*this};
    Start(false);
    PlayRecords();
    return Finish();
}

// Plays the records without drawing to find the picture's size. A window extent set by the records
// takes precedence over the measured drawing, and its sign is dropped: an extent of -200, 100
// gives 0, 0, 200, 100. Without one, the measured minimum and maximum are used.
RectangleF WmfRecordPlayer::MeasureBounds() {
    Finisher finisher{*this};
    Start(true);
    try {
        PlayRecords();
    } catch (const std::exception&) {
        // The picture keeps what was measured before the failing record.
    }
    // Must be read before the function ends, because the finisher then destroys the device that
    // bounds_ points to.
    const MeasuredBounds b = bounds_->GetBounds();
    if (firstWindowExtent_.X != 0 || firstWindowExtent_.Y != 0) {
        return RectangleF{0, 0, std::fabs(firstWindowExtent_.X), std::fabs(firstWindowExtent_.Y)};
    }
    return RectangleF{b.minX, b.minY, b.maxX - b.minX, b.maxY - b.minY};
}

void WmfRecordPlayer::Start(bool measuring) {
    auto playback = std::make_unique<PlaybackContext>(document_, false, context_->Typefaces());
    if (measuring) {
        auto bounds = std::make_unique<BoundsDevice>(std::move(playback));
        // bounds_ does not own the device. It is taken before the move, which leaves the local
        // pointer empty, and being non-null it also tells Blit that this run only measures.
        bounds_ = bounds.get();
        device_ = std::move(bounds);
    } else {
        bounds_ = nullptr;
        device_ = std::make_unique<DisplayListDevice>(std::move(playback));
    }
}

std::shared_ptr<GroupItem> WmfRecordPlayer::Finish() {
    std::shared_ptr<GroupItem> root;
    // The root group is fetched before the device is disposed of. A measuring device, or no device
    // at all, gives a null result.
    if (auto* display = dynamic_cast<DisplayListDevice*>(device_.get())) root = display->GetRootGroup();
    if (device_) device_->Dispose();
    device_.reset();
    bounds_ = nullptr;
    return root;
}

void WmfRecordPlayer::PlayRecords() {
    const std::span<const uint8_t> data = document_->Data();
    const uint64_t length = data.size();
    const ByteCursor all(data);
    CodePageEncodings::GetWindows1252();
    uint64_t position = document_->HeaderEnd();
    if (position >= length) return;
    for (;;) {
        // Checked before each record, so a failure raised inside one record ends playback before
        // the next.
        if (context_->Failed() && stopOnUnsupported_) break;
        if (position + kHeaderSize > length) break;
        ByteCursor head = all.Sub(static_cast<size_t>(position), kHeaderSize);
        WmfRecordHeader header;
        header.start = position;
        // The record gives its size in 16-bit words, header included, so 7 words are 14 bytes.
        // Widening before the doubling keeps large values from overflowing 32 bits.
        header.size = int64_t{head.U32LE()} * 2;
        header.function = head.U16LE();
        header.end = position + static_cast<uint64_t>(header.size);
        // A size below the header's would keep the walk from moving on properly; a size of 0 would
        // repeat the same record forever. A record reaching past the data ends playback without an
        // exception.
        if (header.size < kHeaderSize || header.end > length) break;
        // The cursor covers this record alone, so Remaining counts only its own parameters. Groups
        // may leave bytes unread, because the next position comes from the header.
        ByteCursor record = all.Sub(static_cast<size_t>(position), static_cast<size_t>(header.size));
        record.Seek(kHeaderSize);
        if (!PlayRecord(header, record)) break;
        position = header.end;
        if (position >= length) break;
    }
}

bool WmfRecordPlayer::PlayRecord(const WmfRecordHeader& header, ByteCursor& r) {
    const uint16_t f = header.function;
    if (f == WmfFunction::kEof) return false;
    // The groups are tried in turn and the first to return true ends the search. They share one
    // cursor, so a group that does not know the function must return false without reading.
    if (PlayStateRecord(f, r) || PlayMappingRecord(f, r) || PlayObjectRecord(f, r) || PlayClipRecord(f, r) ||
        PlayDrawingRecord(f, r) || PlayRegionRecord(f, r) || PlayTextRecord(f, r) || PlayBitmapRecord(f, header, r)) {
        return true;
    }
    switch (f) {
        case 0x0419:  // META_FLOODFILL
        case 0x0548:  // META_EXTFLOODFILL
        case 0x0D33:  // META_SETDIBTODEV
            // They draw, and are not reproduced.
            MarkUnsupported();
            break;
        default: break;  // palette, layout and mapper-flag records, escapes, unknown functions
    }
    return true;
}

bool WmfRecordPlayer::PlayStateRecord(uint16_t function, ByteCursor& r) {
    using namespace WmfRecordReader;
    DeviceContextState& s = State();
    switch (function) {
        case 0x001E:  // META_SAVEDC
            // A save that fails is marked as unsupported, and playback goes on.
            if (!device_->Context().SaveDC()) MarkUnsupported();
            return true;
        case 0x0127:  // META_RESTOREDC: a record without its index restores the newest state
            device_->Context().RestoreDC(r.Remaining() >= 2 ? r.I16LE() : -1);
            return true;
        case 0x0102: s.backgroundMode = r.I16LE(); return true;     // META_SETBKMODE
        case 0x0104: s.SetRop2(r.U16LE()); return true;             // META_SETROP2
        case 0x0106: s.polyFillMode = r.U16LE(); return true;       // META_SETPOLYFILLMODE
        case 0x0108: s.characterExtra = r.I16LE(); return true;     // META_SETTEXTCHAREXTRA
        case 0x012E: s.textAlign = r.U16LE(); return true;          // META_SETTEXTALIGN
        case 0x012D: s.SelectObject(r.U16LE()); return true;        // META_SELECTOBJECT
        case 0x01F0: s.Table().Delete(r.U16LE()); return true;      // META_DELETEOBJECT
        case 0x0201: s.backgroundColor = ReadColorRef(r); return true;  // META_SETBKCOLOR
        case 0x0209: s.textColor = ReadColorRef(r); return true;        // META_SETTEXTCOLOR
        case 0x0214: s.currentPosition = ReadPointYX(r); return true;   // META_MOVETO
        default: return false;
    }
}

bool WmfRecordPlayer::PlayMappingRecord(uint16_t function, ByteCursor& r) {
    using namespace WmfRecordReader;
    MapModeState& m = State().Mapping();
    // The kind of the mapping object decides whether the viewport origin records have an effect;
    // they count as handled either way.
    const bool wmfMapping = dynamic_cast<WmfMapModeState*>(&m) != nullptr;
    switch (function) {
        case 0x0103: m.SetMapMode(r.I16LE()); return true;  // META_SETMAPMODE
        case 0x020B:                                          // META_SETWINDOWORG
            m.windowOrigin = ReadPointYX(r);
            // The origin is written as a plain field, so the change has to be announced by hand.
            m.NotifyTransformChanged();
            return true;
        case 0x020C: {  // META_SETWINDOWEXT
            const PointF e = ReadPointYX(r);
            m.SetWindowExt(e.X, e.Y);
            // Keeps the first extent that is not 0, 0 for MeasureBounds. After 0, 0, then 800,
            // 600, then 400, 300 it holds 800, 600.
            if (firstWindowExtent_.X == 0 && firstWindowExtent_.Y == 0) firstWindowExtent_ = e;
            return true;
        }
        case 0x020D: {  // META_SETVIEWPORTORG: the WMF mapping keeps its viewport
            const PointF o = ReadPointYX(r);
            if (!wmfMapping) {
                m.viewportOrigin = o;
                m.NotifyTransformChanged();
            }
            return true;
        }
        case 0x020E: {  // META_SETVIEWPORTEXT
            const PointF e = ReadPointYX(r);
            m.SetViewportExt(e.X, e.Y);
            return true;
        }
        case 0x020F: {  // META_OFFSETWINDOWORG
            const PointF d = ReadPointYX(r);
            // The offset adds to the current origin: 10, 20 moved by 5, -5 becomes 15, 15.
            m.windowOrigin = PointF{m.windowOrigin.X + d.X, m.windowOrigin.Y + d.Y};
            m.NotifyTransformChanged();
            return true;
        }
        case 0x0211: {  // META_OFFSETVIEWPORTORG
            const PointF d = ReadPointYX(r);
            if (!wmfMapping) {
                m.viewportOrigin = PointF{m.viewportOrigin.X + d.X, m.viewportOrigin.Y + d.Y};
                m.NotifyTransformChanged();
            }
            return true;
        }
        case 0x0410: {  // META_SCALEWINDOWEXT
            // Scales the current extent and stores the result. The first extent kept for
            // MeasureBounds is not changed by this.
            const PointF e = ReadExtentScale(r).Apply(m.windowExtent.X, m.windowExtent.Y);
            m.SetWindowExt(e.X, e.Y);
            return true;
        }
        case 0x0412: m.ScaleViewportExt(ReadExtentScale(r)); return true;  // META_SCALEVIEWPORTEXT
        default: return false;
    }
}

// Creates the objects that later records select, delete or paint with by table index. Each create
// record must therefore add an object, even one without effect, or the objects after it would get
// other indexes.
bool WmfRecordPlayer::PlayObjectRecord(uint16_t function, ByteCursor& r) {
    DeviceContextState& s = State();
    GdiObjectTable& table = s.Table();
    switch (function) {
        case 0x00F7:  // META_CREATEPALETTE: the palette takes its slot; selecting it changes nothing
            table.Add(std::make_shared<GdiPaletteObject>());
            return true;
        case 0x0142:  // META_DIBCREATEPATTERNBRUSH
            // Nothing has been read yet, so the remaining bytes are the record's whole parameter
            // part.
            table.Add(GdiBrushObjects::ReadWmfDibPatternBrush(r, static_cast<int64_t>(r.Remaining())));
            return true;
        case 0x01F9: table.Add(GdiBrushObjects::ReadWmfPatternBrush(r)); return true;   // META_CREATEPATTERNBRUSH
        case 0x02FA: table.Add(GdiPenObject::ReadWmf(r)); return true;                  // META_CREATEPENINDIRECT
        case 0x02FB: table.Add(GdiFontObject::ReadWmf(r, s.Typefaces())); return true;  // META_CREATEFONTINDIRECT
        case 0x02FC: table.Add(GdiBrushObjects::ReadWmfLogBrush(r)); return true;       // META_CREATEBRUSHINDIRECT
        case 0x06FF: {                                                                  // META_CREATEREGION
            auto region = std::make_shared<GdiRegionData>();
            // The region is filled before it enters the table, so a failing read adds nothing.
            region->ReadWmfRegion(r);
            table.Add(std::move(region));
            return true;
        }
        default: return false;
    }
}

}  // namespace zelkar::graphics::metafile
