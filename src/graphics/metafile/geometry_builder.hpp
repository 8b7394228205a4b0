#pragma once
// The path geometries of GDI shapes, shared by the GDI playback device and
// the EMF+ drawing records, and the GDI polygon fill modes.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "graphics/path_geometry.hpp"

namespace zelkar::graphics::metafile {

struct FillModeCodes {
    // ALTERNATE (1) and WINDING (2) as geometry fill modes; any other value
    // is an invalid-operation failure.
    static int32_t ToFillMode(int32_t polyFillMode);
};

// Every geometry has fill mode alternate. Arc directions are those of
// ArcBuilder: 0 increasing angles, 1 decreasing, 2 the shorter way.
struct GeometryBuilder {
    using Points = std::span<const PointF>;

    static std::unique_ptr<PathGeometry> FromPoints(Points points, bool closed);
    // One figure per array.
    static std::unique_ptr<PathGeometry> FromPointArrays(const std::vector<std::vector<PointF>>& arrays, bool closed);
    // A start point, then three points per Bezier.
    static std::unique_ptr<PathGeometry> FromBezierPoints(Points points);
    static std::unique_ptr<PathGeometry> Arc(int32_t direction, RectangleF box, PointF start, PointF end);
    static std::unique_ptr<PathGeometry> ArcFromAngles(RectangleF box, float startAngle, float sweepAngle);
    static std::unique_ptr<PathGeometry> Ellipse(RectangleF box);
    // The arc, then the line to the centre (closed when drawn with a brush).
    static std::unique_ptr<PathGeometry> Pie(RectangleF box, PointF start, PointF end);
    static std::unique_ptr<PathGeometry> PieFromAngles(RectangleF box, float startAngle, float sweepAngle);
    // The arc, then the line back to its start.
    static std::unique_ptr<PathGeometry> Chord(RectangleF box, PointF start, PointF end);
    // A plain rectangle when a corner size is 0.
    static std::unique_ptr<PathGeometry> RoundRect(RectangleF box, float cornerWidth, float cornerHeight);
    // Segments first .. first + count - 1 through the points; running past
    // the points is an index failure.
    static std::unique_ptr<PathGeometry> CardinalSpline(Points points, int32_t first, int32_t count, float tension);
    static std::unique_ptr<PathGeometry> ClosedCardinalSpline(Points points, float tension);
};

}  // namespace zelkar::graphics::metafile
