// The EMF drawing records: lines, curves, shapes, poly-draw, gradient fills
// and the region fills.

#include "graphics/metafile/emf_record_player.hpp"
#include "graphics/metafile/emf_record_reader.hpp"
#include "graphics/metafile/gdi_region_data.hpp"
#include "graphics/metafile/gradient_mesh.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics::metafile {

namespace {

// These are bit flags. A move is 6, which is the line bit 2 and the Bezier bit 4 together, so it
// must be tested first and against its full mask. The close bit is added to a line or Bezier type:
// 3 is a line that closes its figure.
constexpr int32_t kPtCloseFigure = 1;
constexpr int32_t kPtLineTo = 2;
constexpr int32_t kPtBezierTo = 4;
constexpr int32_t kPtMoveTo = 6;
// A TRIVERTEX: x, y and four 16-bit channels.
constexpr size_t kVertexSize = 16;

std::vector<PointF> ReadPoints(ByteCursor& r, bool shortPoints) {
    EmfRecordReader::ReadRectL(r);  // bounds
    // The count is unsigned in the record. Held in 64 bits, a huge value stays a large positive
    // number instead of turning negative.
    const int64_t count = r.U32LE();
    return shortPoints ? EmfRecordReader::ReadPointSArray(r, count) : EmfRecordReader::ReadPointLArray(r, count);
}

std::vector<std::vector<PointF>> ReadPolyPolygon(ByteCursor& r, bool shortPoints) {
    EmfRecordReader::ReadRectL(r);  // bounds
    return shortPoints ? EmfRecordReader::ReadPolyPolygonS(r) : EmfRecordReader::ReadPolyPolygonL(r);
}

// The current position followed by the points.
std::vector<PointF> FromCurrent(PointF current, const std::vector<PointF>& points) {
    std::vector<PointF> all;
    all.reserve(points.size() + 1);
    all.push_back(current);
    all.insert(all.end(), points.begin(), points.end());
    return all;
}

// A 16-bit channel as 8 bits.
int32_t Channel(uint16_t value) { return std::min(value / 255, 255); }

}  // namespace

// Returns false for types it does not handle. Where a record has a 16-bit twin, both share a case,
// and the type tells the reader how wide the coordinates are.
bool EmfRecordPlayer::PlayDrawingRecord(int32_t type, ByteCursor& r) {
    using namespace EmfRecordReader;
    DisplayListDevice& d = *device_;
    DeviceContextState& s = State();
    switch (type) {
        case 2:
        case 85: {  // EMR_POLYBEZIER(16)
            const auto points = ReadPoints(r, type == 85);
            // A record without points is still consumed but does not reach the device.
            if (!points.empty()) d.PolyBezier(points);
            return true;
        }
        case 3:
        case 86: d.Polygon(ReadPoints(r, type == 86)); return true;  // EMR_POLYGON(16)
        case 4:
        case 87: {  // EMR_POLYLINE(16)
            const auto points = ReadPoints(r, type == 87);
            if (!points.empty()) d.Polyline(points);
            return true;
        }
        case 5:
        case 88:  // EMR_POLYBEZIERTO(16)
        case 6:
        case 89: {  // EMR_POLYLINETO(16)
            const auto points = ReadPoints(r, type == 88 || type == 89);
            // Without this return, points.back() below would be called on an empty vector.
            if (points.empty()) return true;
            // The "to" records start at the current position, which is put in front of their
            // points. The position then moves to the last point, after the drawing has used the
            // old one.
            const auto all = FromCurrent(s.currentPosition, points);
            if (type == 5 || type == 88) {
                d.PolyBezier(all);
            } else {
                d.Polyline(all);
            }
            s.currentPosition = points.back();
            return true;
        }
        case 7:
        case 90: d.PolyPolyline(ReadPolyPolygon(r, type == 90)); return true;  // EMR_POLYPOLYLINE(16)
        case 8:
        case 91: d.PolyPolygon(ReadPolyPolygon(r, type == 91)); return true;  // EMR_POLYPOLYGON(16)
        case 15: {  // EMR_SETPIXELV
            // The point is read in a statement of its own because C++ leaves the order in which
            // call arguments are evaluated open, and the colour follows the point in the record.
            const PointF p = ReadPointL(r);
            d.SetPixel(ReadColorRef(r), p.X, p.Y);
            return true;
        }
        case 42: d.Ellipse(ReadRectL(r)); return true;    // EMR_ELLIPSE
        case 43: d.Rectangle(ReadRectL(r)); return true;  // EMR_RECTANGLE
        case 44: {                                        // EMR_ROUNDRECT
            const RectangleF box = ReadRectL(r);
            const SizeF corner = ReadSizeL(r);
            d.RoundRect(box, corner.Width, corner.Height);
            return true;
        }
        // The four records have the same fields, a box and two points, and differ in the device
        // call. EMR_ARC and EMR_ARCTO both end in Arc.
        case 45:
        case 46:
        case 47:
        case 55: {  // EMR_ARC, EMR_CHORD, EMR_PIE, EMR_ARCTO
            const RectangleF box = ReadRectL(r);
            const PointF start = ReadPointL(r);
            const PointF end = ReadPointL(r);
            if (type == 46) {
                d.Chord(box, start, end);
            } else if (type == 47) {
                d.Pie(box, start, end);
            } else {
                d.Arc(box, start, end);
            }
            if (type == 55) s.currentPosition = end;
            return true;
        }
        case 54: {  // EMR_LINETO
            const PointF p = ReadPointL(r);
            d.LineTo(p.X, p.Y);
            // The device is given just the end point, so the current position is moved after the
            // call.
            s.currentPosition = p;
            return true;
        }
        case 56:
        case 92: PolyDraw(r, type == 92); return true;  // EMR_POLYDRAW(16)
        case 118: GradientFill(r); return true;         // EMR_GRADIENTFILL
        default: return false;
    }
}

// Walks the points with one type byte for each, and keeps the current position up to date so that
// every segment starts where the one before ended. A type with neither the line nor the Bezier bit
// leaves its point unused.
void EmfRecordPlayer::PolyDraw(ByteCursor& r, bool shortPoints) {
    const std::vector<PointF> points = ReadPoints(r, shortPoints);
    const std::vector<int32_t> types = EmfRecordReader::ReadByteValues(r, static_cast<int64_t>(points.size()));
    DeviceContextState& s = State();
    for (size_t i = 0; i < points.size(); ++i) {
        const int32_t t = types[i];
        if ((t & kPtMoveTo) == kPtMoveTo) {
            s.currentPosition = points[i];
        } else if ((t & kPtLineTo) != 0) {
            device_->LineTo(points[i].X, points[i].Y);
            s.currentPosition = points[i];
            if ((t & kPtCloseFigure) != 0) s.Path().CloseFigure();
        } else if ((t & kPtBezierTo) != 0) {
            // A Bezier takes three points from the list: with 5 points, one that starts at index 3
            // would need index 5 and throws.
            if (i + 2 >= points.size()) throw IndexOutOfRangeException("A poly-draw Bezier lacks its points.");
            const PointF bezier[] = {s.currentPosition, points[i], points[i + 1], points[i + 2]};
            device_->PolyBezier(bezier);
            s.currentPosition = points[i + 2];
            // The close flag of a Bezier is taken from its third point. The type of the middle one
            // is not looked at.
            if ((types[i + 2] & kPtCloseFigure) != 0) s.Path().CloseFigure();
            // Together with the loop's own step this passes all three points: a Bezier at index 3
            // uses 3, 4 and 5 and goes on at 6.
            i += 2;
        }
    }
}

void EmfRecordPlayer::GradientFill(ByteCursor& r) {
    EmfRecordReader::ReadRectL(r);  // bounds
    const int32_t vertices = r.I32LE();
    const int32_t entries = r.I32LE();
    const int32_t mode = r.I32LE();
    // The vertex count comes from the record, so it goes through the check with the size of a
    // vertex before the vectors are sized by it.
    const size_t n = EmfRecordReader::CheckedCount(r, vertices, kVertexSize);
    std::vector<PointF> positions(n);
    std::vector<ArgbColor> colors(n);
    for (size_t i = 0; i < n; ++i) {
        positions[i] = EmfRecordReader::ReadPointL(r);
        // Variables in one declaration are initialised from left to right, so the channels are
        // read in record order.
        const int32_t red = Channel(r.U16LE()), green = Channel(r.U16LE()), blue = Channel(r.U16LE());
        // The alpha is read to reach the next vertex but is not used; each vertex colour is
        // opaque.
        r.U16LE();  // alpha
        colors[i] = ArgbColor(255, red, green, blue);
    }
    std::unique_ptr<GradientMesh> mesh = GradientMesh::Create(mode);
    // The mesh entries follow the vertices, so they can be read once the loop above has consumed
    // all of those. The mode decides which mesh reads them.
    mesh->ReadEntries(r, entries);
    device_->Context().Emit(mesh->BuildItems(positions, colors));
}

bool EmfRecordPlayer::PlayRegionRecord(int32_t type, ByteCursor& r) {
    // This check leaves 74 as the one type that reaches the default case below.
    if (type < 71 || type > 74) return false;
    EmfRecordReader::ReadRectL(r);  // bounds
    r.I32LE();                      // cbRgnData: the region data is bounded by the record
    DeviceContextState& s = State();
    // Each type sets one of the two: fill and paint give a brush, frame and invert a pen. The
    // other stays null when it is passed on.
    std::shared_ptr<Pen> pen;
    std::shared_ptr<Brush> brush;
    switch (type) {
        case 71: brush = s.GetObjectBrush(static_cast<int32_t>(r.U32LE())); break;  // EMR_FILLRGN
        case 72: {                                                                  // EMR_FRAMERGN
            std::shared_ptr<Brush> frame = s.GetObjectBrush(static_cast<int32_t>(r.U32LE()));
            const int32_t width = r.I32LE();
            // The pen takes the frame width. The height is read to bring the cursor to the region
            // data.
            r.I32LE();  // height
            pen = RegionFramePen(std::move(frame), width);
            break;
        }
        case 73: pen = RegionInvertPen(); break;  // EMR_INVERTRGN
        default: brush = s.GetBrush(); break;  // EMR_PAINTRGN
    }
    GdiRegionData region;
    // The region data is the last part of the record, behind any brush handle and frame size, so
    // it is read after the switch.
    region.ReadRegionData(r);
    device_->FillRegionRects(region.Rectangles(), std::move(pen), std::move(brush));
    return true;
}

}  // namespace zelkar::graphics::metafile
