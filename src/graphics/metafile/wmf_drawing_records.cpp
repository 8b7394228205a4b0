// The WMF drawing records: lines, polygons, shapes and arcs, the region
// records and the clip records.

#include "graphics/metafile/gdi_region_data.hpp"
#include "graphics/metafile/polygon_region.hpp"
#include "graphics/metafile/wmf_record_player.hpp"
#include "graphics/metafile/wmf_record_reader.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics::metafile {

// Decodes the parameters of one drawing record and passes them to the device. True means that the
// function belongs to this group, so PlayRecord stops looking; false leaves the cursor untouched
// for the next group.
bool WmfRecordPlayer::PlayDrawingRecord(uint16_t function, ByteCursor& r) {
    using namespace WmfRecordReader;
    PlaybackDevice& d = *device_;
    DeviceContextState& s = State();
    switch (function) {
        case 0x0213: {  // META_LINETO
            const PointF p = ReadPointYX(r);
            d.LineTo(p.X, p.Y);
            // Set after the call, so that the state still holds the start of the line while the
            // device draws it. The next line then begins at this end point.
            s.currentPosition = p;
            return true;
        }
        case 0x0324:  // META_POLYGON
        case 0x0325: {  // META_POLYLINE
            const uint16_t count = r.U16LE();
            const std::vector<PointF> points = ReadPointXYArray(r, count);
            if (function == 0x0324) {
                d.Polygon(points);
            } else {
                d.Polyline(points);
            }
            return true;
        }
        case 0x0538: d.PolyPolygon(ReadPolyPolygon(r)); return true;  // META_POLYPOLYGON
        case 0x0418: d.Ellipse(ReadRectBRTL(r)); return true;         // META_ELLIPSE
        case 0x041B: d.Rectangle(ReadRectBRTL(r)); return true;       // META_RECTANGLE
        case 0x061C: {                                                // META_ROUNDRECT
            // The record stores the height before the width, while RoundRect takes the width
            // first.
            const int16_t height = r.I16LE();
            const int16_t width = r.I16LE();
            d.RoundRect(ReadRectBRTL(r), width, height);
            return true;
        }
        case 0x041F: {  // META_SETPIXEL
            const ArgbColor color = ReadColorRef(r);
            const PointF p = ReadPointYX(r);
            d.SetPixel(color, p.X, p.Y);
            return true;
        }
        case 0x0817:    // META_ARC: end point, start point, box
        case 0x081A:    // META_PIE: radial 2, radial 1, box
        case 0x0830: {  // META_CHORD
            // The end point comes first in the record, but the device takes the start first.
            // Swapping the two would draw the other part of the ellipse.
            const PointF end = ReadPointYX(r);
            const PointF start = ReadPointYX(r);
            const RectangleF box = ReadRectBRTL(r);
            if (function == 0x0817) {
                d.Arc(box, start, end);
            } else if (function == 0x081A) {
                d.Pie(box, start, end);
            } else {
                d.Chord(box, start, end);
            }
            return true;
        }
        case 0x061D: PatBlt(r); return true;  // META_PATBLT
        default: return false;
    }
}

// Looks up a region object by its table index. An empty slot or an object of another kind throws,
// unlike the clip selection, which ignores it. The local pointer ends with the call, so the
// reference depends on the table still holding the object; don't keep it across a record that
// deletes objects.
const GdiRegionData& WmfRecordPlayer::RegionAt(int32_t index) {
    auto region = std::dynamic_pointer_cast<GdiRegionData>(State().Table().Get(index));
    if (!region) throw InvalidOperationException("The object is no region.");
    return *region;
}

// Paints the rectangles of a region object. Inverting and framing supply a pen, painting and
// filling supply a brush, and the other of the two stays null.
bool WmfRecordPlayer::PlayRegionRecord(uint16_t function, ByteCursor& r) {
    DeviceContextState& s = State();
    std::shared_ptr<Pen> pen;
    std::shared_ptr<Brush> brush;
    switch (function) {
        case 0x012A: pen = RegionInvertPen(); break;  // META_INVERTREGION
        case 0x012B: brush = s.GetBrush(); break;     // META_PAINTREGION
        case 0x0228:                                  // META_FILLREGION
        case 0x0429: {                                // META_FRAMEREGION
            // Filling and framing name the region first and the brush second, so both indexes are
            // read before the device call.
            const uint16_t regionIndex = r.U16LE();
            std::shared_ptr<Brush> objectBrush = s.GetObjectBrush(r.U16LE());
            if (function == 0x0228) {
                brush = std::move(objectBrush);
            } else {
                // The frame pen is made from the width alone, but the height has to be read to
                // reach the width behind it.
                r.I16LE();  // height
                pen = RegionFramePen(std::move(objectBrush), r.I16LE());
            }
            device_->FillRegionRects(RegionAt(regionIndex).Rectangles(), std::move(pen), std::move(brush));
            return true;
        }
        default: return false;
    }
    // Reached by the invert and paint records only, whose single parameter is the region index.
    device_->FillRegionRects(RegionAt(r.U16LE()).Rectangles(), std::move(pen), std::move(brush));
    return true;
}

bool WmfRecordPlayer::PlayClipRecord(uint16_t function, ByteCursor& r) {
    using namespace WmfRecordReader;
    DeviceContextState& s = State();
    switch (function) {
        case 0x012C: {  // META_SELECTCLIPREGION: a region object replaces the clip; anything else changes nothing
            auto region = std::dynamic_pointer_cast<GdiRegionData>(s.Table().Get(r.U16LE()));
            if (region) {
                // A new region is infinite, so it must be emptied before the rectangles are united
                // into it; otherwise the clip would cover everything. Copy mode then replaces the
                // old clip instead of combining with it.
                PolygonRegion clip;
                clip.MakeEmpty();
                clip.UnionRectangles(region->Rectangles());
                s.Clip().Combine(clip, RegionMode::kCopy);
            }
            return true;
        }
        case 0x0220: {  // META_OFFSETCLIPRGN
            const PointF offset = ReadPointYX(r);
            // An offset moves the existing clip by a distance and does not set a position.
            s.OffsetClip(offset.X, offset.Y);
            return true;
        }
        case 0x0415: {  // META_EXCLUDECLIPRECT
            const RectangleF b = ReadRectBRTL(r);
            s.ExcludeClipRect(b.X, b.Y, b.Width, b.Height);
            return true;
        }
        case 0x0416: {  // META_INTERSECTCLIPRECT
            const RectangleF b = ReadRectBRTL(r);
            s.IntersectClipRect(b.X, b.Y, b.Width, b.Height);
            return true;
        }
        default: return false;
    }
}

}  // namespace zelkar::graphics::metafile
