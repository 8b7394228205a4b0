/*
 * Walks the EMF+ records packed into one EMF comment and applies each to the playback context.
 * PlayComment checks the comment, cuts out a cursor per record and passes it to Dispatch, which
 * handles a few types itself and offers the others to the Play functions in turn until one
 * accepts. Graphics state, object table and assembler outlive a single comment, so later records
 * build on earlier ones and must be played in order.
 */
#include "graphics/metafile/emf_plus_record_player.hpp"

#include <algorithm>

#include "graphics/metafile/emf_record_reader.hpp"

namespace zelkar::graphics::metafile {

namespace {

using namespace EmfRecordReader;

constexpr uint16_t kAppendFlag = 0x2000;

// Bits 8 to 11 of the flags, beside the object id in the low byte: flags 0x0205 mean mode 2 with
// object 5.
int32_t CombineMode(const EmfPlusRecordHeader& header) { return (header.flags >> 8) & 0x0F; }

// With the append flag the new matrix is multiplied on the right of the world transform, without
// it on the left.
int32_t WorldOrder(const EmfPlusRecordHeader& header) {
    return (header.flags & kAppendFlag) != 0 ? WorldTransformMode::kRightMultiply : WorldTransformMode::kLeftMultiply;
}

}  // namespace

void EmfPlusRecordPlayer::PlayComment(ByteCursor& reader, uint64_t recordEnd, bool stopOnUnsupported) {
    const uint64_t limit = std::min<uint64_t>(recordEnd, reader.Size());
    // The data size and the identifier take 4 bytes each.
    if (limit < reader.Position() + 8) return;
    const int32_t dataSize = reader.I32LE();
    if (dataSize <= 3) return;
    if (reader.U32LE() != kEmfPlusCommentId) return;
    // The data size counts the identifier, which has been read by now: a size of 40 leaves 36
    // bytes of records.
    const uint64_t end = std::min<uint64_t>(reader.Position() + static_cast<uint64_t>(dataSize) - 4, limit);
    // Cleared only once the identifier has matched, so a comment of another kind leaves an earlier
    // GetDC in force.
    getDc_ = false;

    uint64_t position = reader.Position();
    while (position < end) {
        // Checked before each record, so the record that marks the failure is still played to its
        // end. If the conversion had failed earlier, no record is played.
        if (stopOnUnsupported && context_.Conversion().Failed()) break;
        // Cannot wrap below zero, since position is less than end and end is at most the reader's
        // size.
        const uint64_t available = reader.Size() - position;
        if (available < static_cast<uint64_t>(EmfPlusRecordHeader::kSize)) break;
        reader.Seek(static_cast<size_t>(position));
        EmfPlusRecordHeader header;
        header.start = position;
        header.type = reader.I16LE();
        header.flags = reader.U16LE();
        header.size = reader.I32LE();
        header.dataSize = reader.I32LE();
        if (header.size < 8) break;
        header.end = position + static_cast<uint64_t>(header.size);
        // The check on available above also keeps the clamp's bounds in order, which std::clamp
        // requires. A declared size of 500 with 100 bytes left gives a cursor of 100 bytes.
        const uint64_t span = std::clamp<uint64_t>(static_cast<uint64_t>(header.size),
                                                   EmfPlusRecordHeader::kSize, available);
        ByteCursor record = reader.Sub(static_cast<size_t>(position), static_cast<size_t>(span));
        record.Seek(EmfPlusRecordHeader::kSize);
        if (!Dispatch(header, record)) break;
        // The step is the declared size, however much of the record its handler read.
        position = header.end;
    }
}

bool EmfPlusRecordPlayer::Dispatch(const EmfPlusRecordHeader& header, ByteCursor& r) {
    switch (header.type) {
        case EmfPlusRecordType::kHeader: {
            r.U32LE();  // version
            r.U32LE();  // EMF+ flags
            const uint32_t dpiX = r.U32LE(), dpiY = r.U32LE();
            // A resolution of 0 keeps the default.
            context_.Units().dpiX = dpiX != 0 ? dpiX : 96.0;
            context_.Units().dpiY = dpiY != 0 ? dpiY : 96.0;
            return true;
        }
        case EmfPlusRecordType::kEndOfFile: return false;
        case EmfPlusRecordType::kGetDc: getDc_ = true; return true;
        case EmfPlusRecordType::kObject: assembler_.PlayObject(header, r); return true;
        case EmfPlusRecordType::kClear: context_.State().Target().Clear(ReadArgb(r)); return true;
        default: break;
    }
    // These three return false for a type they do not list without touching the cursor, so the
    // next one still finds it behind the header.
    if (PlayStateRecord(header, r) || PlayTransformRecord(header, r) || PlayClipRecord(header, r)) return true;
    // Every other record (rendering hints, multi-format sections, unlisted
    // types) changes nothing.
    if (!PlayDrawingRecord(header, r)) PlayImageOrTextRecord(header, r);
    return true;
}

bool EmfPlusRecordPlayer::PlayStateRecord(const EmfPlusRecordHeader& header, ByteCursor& r) {
    EmfPlusGraphicsState& state = context_.State();
    switch (header.type) {
        case EmfPlusRecordType::kSave:
        case EmfPlusRecordType::kBeginContainerNoParams:
            // A container without parameters is an ordinary save under its id, and EndContainer is
            // likewise an ordinary restore.
            if (!state.Save(r.U32LE())) context_.ReportUnsupported();
            return true;
        case EmfPlusRecordType::kRestore:
        case EmfPlusRecordType::kEndContainer: state.Restore(r.U32LE()); return true;
        case EmfPlusRecordType::kBeginContainer: {
            const RectangleF destination = ReadRectF(r);
            const RectangleF source = ReadRectF(r);
            const uint32_t id = r.U32LE();
            // The unit is the high byte of the flags, so flags 0x0200 give unit 2.
            const int32_t unit = (header.flags >> 8) & 0xFF;
            if (!state.BeginContainer(context_.Units(), destination, source, unit, id)) context_.ReportUnsupported();
            return true;
        }
        default: return false;
    }
}

bool EmfPlusRecordPlayer::PlayTransformRecord(const EmfPlusRecordHeader& header, ByteCursor& r) {
    EmfPlusTransformState& transform = context_.State().Transform();
    AffineMatrix m;
    switch (header.type) {
        case EmfPlusRecordType::kSetWorldTransform: transform.ModifyWorld(ReadXForm(r), WorldTransformMode::kSet); return true;
        case EmfPlusRecordType::kResetWorldTransform: transform.ModifyWorld(m, WorldTransformMode::kIdentity); return true;
        case EmfPlusRecordType::kMultiplyWorldTransform: transform.ModifyWorld(ReadXForm(r), WorldOrder(header)); return true;
        case EmfPlusRecordType::kTranslateWorldTransform: {
            // Two declarators fix the reading order. As two arguments of one call the reads could
            // run in either order and swap dx with dy; the same holds for the scale and the clip
            // offset.
            const float dx = r.F32LE(), dy = r.F32LE();
            m.TranslatePrepend(dx, dy);
            transform.ModifyWorld(m, WorldOrder(header));
            return true;
        }
        case EmfPlusRecordType::kScaleWorldTransform: {
            const float sx = r.F32LE(), sy = r.F32LE();
            m.ScalePrepend(sx, sy);
            transform.ModifyWorld(m, WorldOrder(header));
            return true;
        }
        case EmfPlusRecordType::kRotateWorldTransform:
            m.RotatePrepend(r.F32LE());
            transform.ModifyWorld(m, WorldOrder(header));
            return true;
        case EmfPlusRecordType::kSetPageTransform:
            transform.SetPage(context_.Units(), header.flags, r.F32LE());
            return true;
        default: return false;
    }
}

bool EmfPlusRecordPlayer::PlayClipRecord(const EmfPlusRecordHeader& header, ByteCursor& r) {
    EmfPlusGraphicsState& state = context_.State();
    switch (header.type) {
        case EmfPlusRecordType::kResetClip: state.Clip().Reset(); return true;
        case EmfPlusRecordType::kSetClipRect: state.SetClipRect(CombineMode(header), ReadRectF(r)); return true;
        case EmfPlusRecordType::kSetClipPath:
            // When the table has no path under this id the clip stays as it is, but the record
            // still counts as handled. Regions below follow the same rule.
            if (auto path = context_.Objects().Get<PathGeometry>(header.ObjectId())) {
                state.SetClipPath(CombineMode(header), *path);
            }
            return true;
        case EmfPlusRecordType::kSetClipRegion:
            if (auto region = context_.Objects().Get<PolygonRegion>(header.ObjectId())) {
                state.CombineClip(*region, CombineMode(header));
            }
            return true;
        case EmfPlusRecordType::kOffsetClip: {
            const float dx = r.F32LE(), dy = r.F32LE();
            state.OffsetClip(dx, dy);
            return true;
        }
        default: return false;
    }
}

void EmfPlusRecordPlayer::Add(std::shared_ptr<DrawingItem> item) { context_.State().Target().AddItem(std::move(item)); }

}  // namespace zelkar::graphics::metafile
