/*
 * Decodes point coordinates from a byte cursor and turns typed points into path figures. ReadPath
 * takes the points, then as many type bytes, and hands both to BuildFigures, which walks them in
 * step and drives a FigureBuilder that holds one open figure at a time. ReadPoints picks the
 * coordinate form from the flags and also serves ReadPointList. The readers advance the caller's
 * cursor, so fields must be taken in stored order.
 */
#include "graphics/metafile/emf_plus_path_reader.hpp"

#include "graphics/metafile/emf_record_reader.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics::metafile::EmfPlusPathReader {

namespace {

// Point types (low 4 bits) and the close flag (of the high 4 bits).
constexpr uint8_t kStart = 0;
constexpr uint8_t kLine = 1;
constexpr uint8_t kBezier = 3;
constexpr uint8_t kCloseSubpath = 0x80;

// Figures from points and their type bytes.
class FigureBuilder {
public:
    explicit FigureBuilder(PathGeometry& geometry) : geometry_(geometry) {}

    // Ends a figure that is still open as not closed. After an explicit Finish nothing is open, so
    // the closed state set there is kept.
    void Start(PointF p) {
        Finish(false);
        figure_ = std::make_unique<PathFigure>();
        start_ = p;
    }
    // Consecutive lines grow one PolylineSegment. Lines (0,0)-(5,0)-(5,5) give one segment of
    // three points, while a line after a curve stores only its end, since the curve already ends
    // at from.
    void Line(PointF from, PointF to) {
        auto* last = figure_->SegmentCount() > 0
                         ? dynamic_cast<PolylineSegment*>(&figure_->SegmentAt(figure_->SegmentCount() - 1))
                         : nullptr;
        if (last != nullptr) {
            last->points.push_back(to);
        } else if (figure_->SegmentCount() == 0) {
            figure_->AddSegment(std::make_unique<PolylineSegment>(std::vector<PointF>{from, to}));
        } else {
            figure_->AddSegment(std::make_unique<PolylineSegment>(std::vector<PointF>{to}));
        }
    }
    void Bezier(PointF a, PointF b, PointF c, PointF d) {
        figure_->AddSegment(std::make_unique<BezierSegment>(a, b, c, d));
    }
    void Finish(bool closed) {
        if (!figure_) return;
        // A start point with nothing after it still becomes a figure, made of that single point.
        if (figure_->SegmentCount() == 0) figure_->AddSegment(std::make_unique<PolylineSegment>(std::vector<PointF>{start_}));
        figure_->closed = closed;
        // The move leaves figure_ null, which marks that no figure is open.
        geometry_.AddFigure(std::move(figure_));
    }

private:
    PathGeometry& geometry_;
    std::unique_ptr<PathFigure> figure_;
    PointF start_{};
};

// Needs at least one point and one type byte per point. Point 0 starts a figure whatever its type
// says.
void BuildFigures(PathGeometry& geometry, const std::vector<PointF>& points, std::span<const uint8_t> types) {
    FigureBuilder figures(geometry);
    figures.Start(points[0]);
    int32_t bezierCount = 0;
    PointF bezierStart{};
    for (size_t i = 1; i < points.size(); ++i) {
        const uint8_t type = types[i] & 0x0F;
        switch (type) {
            case kStart: {
                // The close flag counts only on a figure's last point, here the one before the new
                // start.
                const bool closed = (types[i - 1] & kCloseSubpath) != 0;
                figures.Finish(closed);
                figures.Start(points[i]);
                bezierCount = 0;
                break;
            }
            case kLine:
                figures.Line(points[i - 1], points[i]);
                bezierCount = 0;
                break;
            case kBezier:
                // Three Bezier points make one curve that starts at the point before them: points
                // 1 to 3 start from point 0, points 4 to 6 from point 3. A group cut short adds no
                // curve.
                if (bezierCount == 0) bezierStart = points[i - 1];
                if (++bezierCount == 3) {
                    figures.Bezier(bezierStart, points[i - 2], points[i - 1], points[i]);
                    bezierCount = 0;
                }
                break;
            default:
                ThrowArgumentOutOfRange("type", "Unknown path point type " + std::to_string(type) + ".");
        }
    }
    figures.Finish((types.back() & kCloseSubpath) != 0);
}

}  // namespace

int32_t ReadRelativeInteger(ByteCursor& r) {
    const uint8_t first = r.U8();
    if ((first & 0x80) == 0) {
        // Seven bits, two's complement.
        return (first & 0x40) != 0 ? static_cast<int32_t>(first & 0x7F) - 0x80 : first;
    }
    // The first byte holds the high seven bits. Bytes 0xFF 0xFE give 0x7FFE; bit 14 is set, so the
    // result is 0x7FFE - 0x8000 = -2, the same value as the single byte 0x7E.
    const int32_t value = ((first & 0x7F) << 8) | r.U8();
    return (value & 0x4000) != 0 ? value - 0x8000 : value;
}

std::vector<PointF> ReadPoints(ByteCursor& r, int64_t count, uint16_t flags) {
    if ((flags & kRelativeFlag) != 0) {
        // Two bytes is the least a point can take, one per coordinate.
        const size_t n = EmfRecordReader::CheckedCount(r, count, 2);
        std::vector<PointF> points(n);
        float x = 0, y = 0;
        for (PointF& p : points) {
            // Each pair is an offset from the point before, the first from (0, 0): pairs (10, 5)
            // and (-3, 2) give points (10, 5) and (7, 7).
            x += static_cast<float>(ReadRelativeInteger(r));
            y += static_cast<float>(ReadRelativeInteger(r));
            p = PointF{x, y};
        }
        return points;
    }
    if ((flags & kCompressedFlag) != 0) return EmfRecordReader::ReadPointSArray(r, count);
    return EmfRecordReader::ReadPointFArray(r, count);
}

std::vector<PointF> ReadPointList(ByteCursor& r, uint16_t flags) {
    const int32_t count = r.I32LE();
    return ReadPoints(r, count, flags);
}

RectangleF ReadRect(ByteCursor& r, bool compressed) {
    if (!compressed) return EmfRecordReader::ReadRectF(r);
    const float x = r.I16LE(), y = r.I16LE(), w = r.I16LE(), h = r.I16LE();
    return RectangleF{x, y, w, h};
}

std::unique_ptr<PathGeometry> ReadBoundaryPoints(ByteCursor& r) {
    const std::vector<PointF> points = EmfRecordReader::ReadPointFArray(r, r.I32LE());
    auto geometry = std::make_unique<PathGeometry>();
    geometry->AddFigure(PathFigure::FromPoints(points, static_cast<int32_t>(points.size()), true));
    return geometry;
}

std::unique_ptr<PathGeometry> ReadPath(ByteCursor& r, ConversionContext& context) {
    auto geometry = std::make_unique<PathGeometry>();
    r.U32LE();  // version
    const int32_t count = r.I32LE();
    if (count < 0) throw FormatException("The path declares a negative point count.");
    if (count <= 1) return geometry;
    const uint16_t flags = r.U16LE();
    r.U16LE();  // reserved
    if ((flags & kRunLengthFlag) != 0) {
        context.MarkFailed();
        return geometry;
    }
    const std::vector<PointF> points = ReadPoints(r, count, flags);
    const std::span<const uint8_t> types = r.Bytes(points.size());
    // Skips the padding after the type bytes up to a multiple of 4 from the cursor's start:
    // position 57 moves to 60. The minimum covers data that end without padding.
    if (r.Position() % 4 != 0) r.Seek(std::min(r.Size(), r.Position() + 4 - r.Position() % 4));
    BuildFigures(*geometry, points, types);
    return geometry;
}

}  // namespace zelkar::graphics::metafile::EmfPlusPathReader
