/*
 * Interprets EMF records one by one, choosing the action by the record's type number. Play offers
 * a record to one group handler after another until one accepts it; the handlers read its fields
 * from the shared cursor and change the device's current state, such as mapping, clip, path or
 * object table, or ask the device to draw. Records build on what earlier ones left in that state,
 * so they must be played in file order: an object is created before it is selected, a path is
 * finished before it is filled. What cannot be reproduced sets unsupported_, and playback can go
 * on with the next record.
 */
#include "graphics/metafile/emf_record_player.hpp"

#include "graphics/curve_flattener.hpp"
#include "graphics/metafile/emf_record_reader.hpp"
#include "graphics/metafile/gdi_brush_objects.hpp"
#include "graphics/metafile/gdi_font_object.hpp"
#include "graphics/metafile/gdi_pen_object.hpp"
#include "graphics/metafile/region_data_converter.hpp"

namespace zelkar::graphics::metafile {

namespace {

// Looks for the first curve in any figure. It lets EMR_FLATTENPATH leave a path of straight
// segments untouched instead of rebuilding it.
bool HasBeziers(const PathGeometry& path) {
    for (const auto& figure : path.Figures()) {
        for (const auto& segment : figure->Segments()) {
            if (dynamic_cast<const BezierSegment*>(segment.get()) != nullptr) return true;
        }
    }
    return false;
}

}  // namespace

EmfRecordPlayer::EmfRecordPlayer(std::shared_ptr<MetafileDocument> document, bool emulateRasterOps,
                                 std::shared_ptr<TypefaceSource> typefaces)
    : document_(std::move(document)), emulateRasterOps_(emulateRasterOps), typefaces_(std::move(typefaces)) {
    // Uses the members, since the parameters of the same meaning were moved from in the
    // initialiser list and are empty by now.
    device_ = std::make_unique<DisplayListDevice>(std::make_unique<PlaybackContext>(document_, true, typefaces_));
}

EmfRecordPlayer::~EmfRecordPlayer() = default;

void EmfRecordPlayer::Play(int32_t type, ByteCursor& r) {
    // The chain stops at the first handler that returns true. The handlers share one cursor, so a
    // handler must return false before it has read anything, or the next one would start in the
    // middle of the record.
    if (PlayStateRecord(type, r) || PlayMappingRecord(type, r) || PlayClipOrPathRecord(type, r) ||
        PlayObjectRecord(type, r) || PlayDrawingRecord(type, r) || PlayRegionRecord(type, r) ||
        PlayTextRecord(type, r) || PlayBitmapRecord(type, r)) {
        return;
    }
    switch (type) {
        case 41:   // EMR_ANGLEARC
        case 53:   // EMR_EXTFLOODFILL
        case 78:   // EMR_MASKBLT
        case 79:   // EMR_PLGBLT
        case 80:   // EMR_SETDIBITSTODEVICE
        case 102:  // EMR_GLSRECORD
        case 103:  // EMR_GLSBOUNDEDRECORD
        case 116:  // EMR_TRANSPARENTBLT
            // Known to draw something that is not reproduced, so the caller is told through
            // Unsupported. Types that reach the default are passed over without setting the flag.
            unsupported_ = true;
            break;
        default: break;  // records without a visible effect here
    }
}

bool EmfRecordPlayer::PlayStateRecord(int32_t type, ByteCursor& r) {
    using namespace EmfRecordReader;
    // Fetched anew for each record rather than kept between records, so nothing here depends on
    // whether saving or restoring the context exchanges the state object.
    DeviceContextState& s = State();
    switch (type) {
        case 18: s.backgroundMode = r.I32LE(); return true;                 // EMR_SETBKMODE
        case 19: s.polyFillMode = r.I32LE(); return true;                   // EMR_SETPOLYFILLMODE
        case 20: s.SetRop2(static_cast<int32_t>(r.U32LE())); return true;   // EMR_SETROP2
        case 22: s.textAlign = r.I32LE(); return true;                      // EMR_SETTEXTALIGN
        case 24: s.textColor = ReadColorRef(r); return true;                // EMR_SETTEXTCOLOR
        case 25: s.backgroundColor = ReadColorRef(r); return true;          // EMR_SETBKCOLOR
        case 27: s.currentPosition = ReadPointL(r); return true;            // EMR_MOVETOEX
        case 33:                                                            // EMR_SAVEDC
            // A failed save is reported but does not stop playback.
            if (!device_->Context().SaveDC()) unsupported_ = true;
            return true;
        // Signed on purpose: EMF counts saved states back from the latest, so -1 means the most
        // recent save.
        case 34: device_->Context().RestoreDC(r.I32LE()); return true;      // EMR_RESTOREDC
        // EMF marks stock objects by the top bit of the index, so after the cast they arrive as
        // negative numbers: 0x80000005 becomes -2147483643. Indexes of created objects stay
        // positive.
        case 37: s.SelectObject(static_cast<int32_t>(r.U32LE())); return true;       // EMR_SELECTOBJECT
        case 40: s.Table().Delete(static_cast<int32_t>(r.U32LE())); return true;     // EMR_DELETEOBJECT
        case 57: s.arcDirection = r.I32LE(); return true;                   // EMR_SETARCDIRECTION
        default: return false;
    }
}

bool EmfRecordPlayer::PlayMappingRecord(int32_t type, ByteCursor& r) {
    using namespace EmfRecordReader;
    MapModeState& m = Mapping();
    switch (type) {
        case 9: {  // EMR_SETWINDOWEXTEX
            const SizeF e = ReadSizeL(r);
            m.SetWindowExt(e.Width, e.Height);
            return true;
        }
        case 10:  // EMR_SETWINDOWORGEX
            m.windowOrigin = ReadPointL(r);
            // The origin is written straight into its field, so the change has to be announced
            // here, or whatever is derived from the mapping would not learn of it. The extents go
            // through setters instead. The viewport origin below follows the same rule.
            m.NotifyTransformChanged();
            return true;
        case 11: {  // EMR_SETVIEWPORTEXTEX
            const SizeF e = ReadSizeL(r);
            m.SetViewportExt(e.Width, e.Height);
            return true;
        }
        case 12:  // EMR_SETVIEWPORTORGEX
            m.viewportOrigin = ReadPointL(r);
            m.NotifyTransformChanged();
            return true;
        case 17: m.SetMapMode(r.I32LE()); return true;                       // EMR_SETMAPMODE
        case 31: m.ScaleViewportExt(ReadExtentScale(r)); return true;        // EMR_SCALEVIEWPORTEXTEX
        case 32: {  // EMR_SCALEWINDOWEXTEX
            // The scale is applied here to the current extent and the result set as a new one, so
            // repeated records add up. Factors of 1/2 and 3/1 turn an extent of 200 by 100 into
            // 100 by 300.
            const PointF e = ReadExtentScale(r).Apply(m.windowExtent.X, m.windowExtent.Y);
            m.SetWindowExt(e.X, e.Y);
            return true;
        }
        case 35: m.ModifyWorldTransform(ReadXForm(r), WorldTransformMode::kSet); return true;  // EMR_SETWORLDTRANSFORM
        case 36: {  // EMR_MODIFYWORLDTRANSFORM
            // Read into a local first because C++ leaves the evaluation order of arguments open;
            // with both reads in one call the mode could be taken from the bytes of the matrix.
            const AffineMatrix x = ReadXForm(r);
            m.ModifyWorldTransform(x, r.I32LE());
            return true;
        }
        default: return false;
    }
}

bool EmfRecordPlayer::PlayClipOrPathRecord(int32_t type, ByteCursor& r) {
    using namespace EmfRecordReader;
    DeviceContextState& s = State();
    PathBracket& path = s.Path();
    switch (type) {
        case 26: {  // EMR_OFFSETCLIPRGN
            const PointF offset = ReadPointL(r);
            s.OffsetClip(offset.X, offset.Y);
            return true;
        }
        case 28: s.Clip().SetMetaRegion(); return true;  // EMR_SETMETARGN
        case 29: {                                       // EMR_EXCLUDECLIPRECT
            const RectangleF b = ReadRectL(r);
            s.ExcludeClipRect(b.X, b.Y, b.Width, b.Height);
            return true;
        }
        case 30: {  // EMR_INTERSECTCLIPRECT
            const RectangleF b = ReadRectL(r);
            s.IntersectClipRect(b.X, b.Y, b.Width, b.Height);
            return true;
        }
        case 67: device_->SelectClipPath(r.I32LE()); return true;  // EMR_SELECTCLIPPATH
        case 75: {                                                // EMR_EXTSELECTCLIPRGN
            // Size comes before mode in the record, so these two reads must keep their order; the
            // region data, if any, follows them.
            const int32_t size = r.I32LE();
            const int32_t mode = r.I32LE();
            if (size != 0) {
                s.Clip().Combine(RegionDataConverter::ReadRegionData(r), mode);
            } else if (mode == RegionMode::kCopy) {
                // An empty region with the copy mode removes the clip set so far. With any other
                // mode it leaves the clip as it is.
                s.Clip().Reset();
            }
            return true;
        }
        case 59: path.BeginPath(); return true;                  // EMR_BEGINPATH
        case 60: path.EndPath(); return true;                    // EMR_ENDPATH
        case 61: path.CloseFigure(); return true;                // EMR_CLOSEFIGURE
        // This and the next two work on the path collected between EMR_BEGINPATH and EMR_ENDPATH,
        // which the device takes from the current state.
        case 62: device_->FillPath(); return true;               // EMR_FILLPATH
        case 63: device_->StrokeAndFillPath(); return true;      // EMR_STROKEANDFILLPATH
        case 64: device_->StrokePath(); return true;             // EMR_STROKEPATH
        case 68: path.AbortPath(); return true;                  // EMR_ABORTPATH
        case 65:                                                 // EMR_FLATTENPATH
            // There is no finished path unless a bracket was completed, so the pointer is tested
            // before it is dereferenced. Without one the record does nothing.
            if (path.FinishedPath() && HasBeziers(*path.FinishedPath())) {
                path.SetFinishedPath(CurveFlattener::Flatten(*path.FinishedPath()));
            }
            return true;
        // Returns true although nothing is done, so that Play does not offer the record to further
        // handlers. The path stays unwidened for the records that follow.
        case 66: unsupported_ = true; return true;  // EMR_WIDENPATH: the outline of the pen is not reproduced
        default: return false;
    }
}

// Creating an object puts it into the table without selecting it; that takes a later
// EMR_SELECTOBJECT. The object's index, the first field behind the header, is not read here but
// left to the object's own reader, so the cursor must be passed on untouched.
bool EmfRecordPlayer::PlayObjectRecord(int32_t type, ByteCursor& r) {
    GdiObjectTable& table = State().Table();
    switch (type) {
        case 38: table.Add(GdiPenObject::ReadEmf(r)); return true;                            // EMR_CREATEPEN
        case 39: table.Add(GdiBrushObjects::ReadEmfLogBrush(r)); return true;                 // EMR_CREATEBRUSHINDIRECT
        case 49: table.Add(GdiPaletteObject::ReadEmf(r)); return true;                        // EMR_CREATEPALETTE
        // Fonts also get the typeface source of the current state, which the other objects do
        // without.
        case 82: table.Add(GdiFontObject::ReadEmf(r, State().Typefaces())); return true;      // EMR_EXTCREATEFONTINDIRECTW
        case 93: table.Add(GdiBrushObjects::ReadEmfMonoBrush(r)); return true;                // EMR_CREATEMONOBRUSH
        case 94: table.Add(GdiBrushObjects::ReadEmfDibPatternBrush(r)); return true;          // EMR_CREATEDIBPATTERNBRUSHPT
        case 95: table.Add(GdiPenObject::ReadEmfExtended(r)); return true;                    // EMR_EXTCREATEPEN
        default: return false;
    }
}

}  // namespace zelkar::graphics::metafile
