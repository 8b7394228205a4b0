// The EMF+ drawing records: their fields read, their items built and added
// in record order.

#include "graphics/metafile/emf_plus_fonts.hpp"
#include "graphics/metafile/emf_plus_images.hpp"
#include "graphics/metafile/emf_plus_item_builder.hpp"
#include "graphics/metafile/emf_plus_path_reader.hpp"
#include "graphics/metafile/emf_plus_record_player.hpp"
#include "graphics/metafile/emf_record_reader.hpp"
#include "graphics/metafile/geometry_builder.hpp"
#include "graphics/metafile/region_data_converter.hpp"

namespace zelkar::graphics::metafile {

namespace {

using namespace EmfRecordReader;
using Builder = EmfPlusItemBuilder;

// The same bit has two meanings: kDrawLines closes its figure when it is set, and kFillClosedCurve
// selects the winding fill mode.
constexpr uint16_t kClosedOrWindingFlag = 0x2000;

bool Compressed(const EmfPlusRecordHeader& h) { return (h.flags & EmfPlusPathReader::kCompressedFlag) != 0; }

// Collects all rectangles of the record as figures of one geometry, so they become a single item.
// A rectangle takes 8 bytes compressed and 16 otherwise: three of them need 24 or 48 bytes.
std::shared_ptr<PathGeometry> Rectangles(ByteCursor& r, const EmfPlusRecordHeader& h) {
    const size_t count = CheckedCount(r, r.I32LE(), Compressed(h) ? 8 : 16);
    auto geometry = std::make_shared<PathGeometry>();
    for (size_t i = 0; i < count; ++i) {
        const RectangleF b = EmfPlusPathReader::ReadRect(r, Compressed(h));
        geometry->AddFigure(PathFigure::CreateRectangle(b.X, b.Y, b.Width, b.Height));
    }
    return geometry;
}

// Turns the builders' unique ownership into the shared ownership that the fill and draw helpers
// take; a null pointer stays null.
std::shared_ptr<PathGeometry> Shared(std::unique_ptr<PathGeometry> geometry) { return geometry; }

}  // namespace

// Reads the fields of one drawing record and adds at most one item for it. True means that the
// type belongs here, even if nothing was drawn because an object is missing or the counts do not
// fit; false is kept for other types.
bool EmfPlusRecordPlayer::PlayDrawingRecord(const EmfPlusRecordHeader& h, ByteCursor& r) {
    // The object id of the header names the pen in most of the draw records, but the path or
    // region in kFillRegion, kFillPath and kDrawPath.
    const uint8_t penId = h.ObjectId();
    const EmfPlusObjectTable& objects = context_.Objects();
    EmfPlusBrushSource brush;
    // Resolves the brush at the time of the call, so brush.Read must have run before it in each
    // fill case.
    auto fill = [&](std::shared_ptr<PathGeometry> geometry) {
        Add(Builder::PathShape(context_, std::move(geometry), Builder::kNoPen, brush.Resolve(objects)));
    };
    // Draws an outline without a brush. The caps argument is true for the lines, paths, curves and
    // Béziers below, and false for shapes such as rectangles, ellipses and pies.
    auto draw = [&](std::shared_ptr<PathGeometry> geometry, uint32_t pen, bool caps) {
        std::shared_ptr<PathItem> item = Builder::PathShape(context_, std::move(geometry), pen, nullptr);
        if (caps) {
            Add(Builder::AddLineCaps(std::move(item)));
        } else {
            Add(std::move(item));
        }
    };
    const bool compressed = Compressed(h);
    switch (h.type) {
        case EmfPlusRecordType::kFillRects:
            // The brush field comes first in the data, so it has to be consumed before the
            // geometry is read.
            brush.Read(h, r);
            fill(Rectangles(r, h));
            return true;
        case EmfPlusRecordType::kDrawRects: draw(Rectangles(r, h), penId, false); return true;
        case EmfPlusRecordType::kFillPolygon:
            brush.Read(h, r);
            fill(Shared(GeometryBuilder::FromPoints(EmfPlusPathReader::ReadPointList(r, h.flags), true)));
            return true;
        case EmfPlusRecordType::kDrawLines: {
            const bool closed = (h.flags & kClosedOrWindingFlag) != 0;
            draw(Shared(GeometryBuilder::FromPoints(EmfPlusPathReader::ReadPointList(r, h.flags), closed)), penId, true);
            return true;
        }
        case EmfPlusRecordType::kFillEllipse:
            brush.Read(h, r);
            fill(Shared(GeometryBuilder::Ellipse(EmfPlusPathReader::ReadRect(r, compressed))));
            return true;
        case EmfPlusRecordType::kDrawEllipse:
            draw(Shared(GeometryBuilder::Ellipse(EmfPlusPathReader::ReadRect(r, compressed))), penId, false);
            return true;
        case EmfPlusRecordType::kFillPie:
        case EmfPlusRecordType::kDrawPie:
        case EmfPlusRecordType::kDrawArc: {
            // The three types share one layout, except that a filled pie has its brush field in
            // front of the angles.
            if (h.type == EmfPlusRecordType::kFillPie) brush.Read(h, r);
            // Declarators are evaluated from left to right, so the start angle is read before the
            // sweep.
            const float start = r.F32LE(), sweep = r.F32LE();
            const RectangleF box = EmfPlusPathReader::ReadRect(r, compressed);
            if (h.type == EmfPlusRecordType::kDrawArc) {
                draw(Shared(GeometryBuilder::ArcFromAngles(box, start, sweep)), penId, false);
            } else if (h.type == EmfPlusRecordType::kDrawPie) {
                draw(Shared(GeometryBuilder::PieFromAngles(box, start, sweep)), penId, false);
            } else {
                fill(Shared(GeometryBuilder::PieFromAngles(box, start, sweep)));
            }
            return true;
        }
        case EmfPlusRecordType::kFillRegion:
            brush.Read(h, r);
            if (auto region = objects.Get<PolygonRegion>(h.ObjectId())) fill(RegionDataConverter::ToPathGeometry(*region));
            return true;
        case EmfPlusRecordType::kFillPath:
            brush.Read(h, r);
            // The item gets a clone, because the path stays in the object table, where later
            // records can use it again. An id without a path draws nothing.
            if (auto path = objects.Get<PathGeometry>(h.ObjectId())) {
                Add(Builder::AddLineCaps(Builder::PathShape(context_, Shared(path->Clone()), Builder::kNoPen,
                                                            brush.Resolve(objects))));
            }
            return true;
        case EmfPlusRecordType::kDrawPath: {
            // The header's id is taken by the path here, so the pen id comes from the data.
            const uint32_t pen = r.U32LE();
            if (auto path = objects.Get<PathGeometry>(h.ObjectId())) draw(Shared(path->Clone()), pen, true);
            return true;
        }
        case EmfPlusRecordType::kFillClosedCurve: {
            brush.Read(h, r);
            // Read in a statement of its own: as an argument next to ReadPointList it could be
            // read after the points.
            const float tension = r.F32LE();
            std::shared_ptr<PathGeometry> curve =
                GeometryBuilder::ClosedCardinalSpline(EmfPlusPathReader::ReadPointList(r, h.flags), tension);
            curve->fillMode = (h.flags & kClosedOrWindingFlag) != 0 ? PathGeometry::kFillWinding : PathGeometry::kFillAlternate;
            fill(std::move(curve));
            return true;
        }
        case EmfPlusRecordType::kDrawClosedCurve: {
            const float tension = r.F32LE();
            draw(Shared(GeometryBuilder::ClosedCardinalSpline(EmfPlusPathReader::ReadPointList(r, h.flags), tension)),
                 penId, false);
            return true;
        }
        case EmfPlusRecordType::kDrawCurve: {
            const float tension = r.F32LE();
            // Widened to 64 bits so that offset + segments + 1 cannot overflow. An offset of 1
            // with 2 segments uses the points 1 to 3 and so needs a count of at least 4; a smaller
            // count drops the record.
            const int64_t offset = r.I32LE(), segments = r.I32LE(), count = r.I32LE();
            // Checked in 64 bits: no negative index into the spline.
            if (offset < 0 || segments < 0 || count < offset + segments + 1) return true;
            // The count has been read already, so the points are read with it directly, and only
            // the compressed bit is passed on.
            const std::vector<PointF> points =
                EmfPlusPathReader::ReadPoints(r, count, compressed ? EmfPlusPathReader::kCompressedFlag : 0);
            draw(Shared(GeometryBuilder::CardinalSpline(points, static_cast<int32_t>(offset),
                                                        static_cast<int32_t>(segments), tension)),
                 penId, true);
            return true;
        }
        case EmfPlusRecordType::kDrawBeziers:
            draw(Shared(GeometryBuilder::FromBezierPoints(EmfPlusPathReader::ReadPointList(r, h.flags))), penId, true);
            return true;
        default: return false;
    }
}

// Handles the image and text records with the same result rule as PlayDrawingRecord: true for a
// type that belongs here, even if a missing object means that nothing is added.
bool EmfPlusRecordPlayer::PlayImageOrTextRecord(const EmfPlusRecordHeader& h, ByteCursor& r) {
    const EmfPlusObjectTable& objects = context_.Objects();
    switch (h.type) {
        case EmfPlusRecordType::kDrawImage:
        case EmfPlusRecordType::kDrawImagePoints: {
            r.U32LE();  // image attributes id
            const int32_t unit = r.I32LE();
            const RectangleF source = ReadRectF(r);
            // May be null. The destination is still read in either branch, and only the adding of
            // the item depends on the image.
            const std::shared_ptr<EmfPlusImageObject> image = objects.Get<EmfPlusImageObject>(h.ObjectId());
            if (h.type == EmfPlusRecordType::kDrawImage) {
                const RectangleF destination = EmfPlusPathReader::ReadRect(r, Compressed(h));
                if (image) Add(Builder::DrawImage(context_, *image, unit, source, destination));
            } else {
                const std::vector<PointF> points = EmfPlusPathReader::ReadPointList(r, h.flags);
                if (image) Add(Builder::DrawImagePoints(context_, *image, unit, source, points));
            }
            return true;
        }
        case EmfPlusRecordType::kDrawString: {
            EmfPlusBrushSource brush;
            brush.Read(h, r);
            const uint32_t format = r.U32LE();
            // The length stands in front of the layout rectangle but the characters behind it, so
            // it is kept until then.
            const int32_t length = r.I32LE();
            const RectangleF layout = ReadRectF(r);
            const std::u16string text = ReadUtf16Text(r, length);
            Add(Builder::DrawString(context_, text, format, brush.Resolve(objects), h.ObjectId(), layout));
            return true;
        }
        case EmfPlusRecordType::kDrawDriverString: {
            const std::shared_ptr<EmfPlusFontObject> font = objects.Get<EmfPlusFontObject>(h.ObjectId());
            // Without a font the record ends here and its remaining fields stay unread.
            if (!font) return true;
            EmfPlusBrushSource brush;
            brush.Read(h, r);
            const uint32_t options = r.U32LE();
            const int32_t matrixPresent = r.I32LE();
            const int32_t count = r.I32LE();
            // Covers both arrays in one check: each glyph needs a 2-byte index and an 8-byte
            // position, so 5 glyphs need 50 bytes. The indices all come first, then all the
            // positions.
            const size_t n = CheckedCount(r, count, 2 + 8);
            std::vector<uint16_t> glyphs(n);
            for (uint16_t& g : glyphs) g = r.U16LE();
            std::vector<PointF> positions = ReadPointFArray(r, count);
            // The presence field is read before the glyphs, but the matrix itself follows the
            // positions. Without one the identity is used.
            const AffineMatrix matrix = matrixPresent > 0 ? ReadXForm(r) : AffineMatrix();
            Add(Builder::DrawDriverString(context_, glyphs, *font, std::move(positions), brush.Resolve(objects),
                                          options, matrix));
            return true;
        }
        default: return false;
    }
}

}  // namespace zelkar::graphics::metafile
