#pragma once
// Vector paths (contours of lines, quadratic and cubic curves), their
// iteration and flattening, and the path measure (length, position and
// tangent along a contour).

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/raster/geometry.hpp"

namespace zelkar::raster {

enum class PathVerb : uint8_t { Move, Line, Quad, Cubic, Close };

// Which points are inside. The inverse types fill everything outside the
// shape (within the clip).
enum class FillType : uint8_t { Winding, EvenOdd, InverseWinding, InverseEvenOdd };

inline bool IsInverse(FillType f) { return f == FillType::InverseWinding || f == FillType::InverseEvenOdd; }
inline bool IsEvenOdd(FillType f) { return f == FillType::EvenOdd || f == FillType::InverseEvenOdd; }

class Path {
public:
    Path() = default;

    // Starts a contour. A second move in a row replaces the first.
    Path& MoveTo(float x, float y);
    // Segments; without a preceding move they start at the last contour's
    // start point (or (0, 0) in an empty path), as if moved there.
    Path& LineTo(float x, float y);
    Path& QuadTo(float x1, float y1, float x2, float y2);
    Path& CubicTo(float x1, float y1, float x2, float y2, float x3, float y3);
    // Closes the current contour (no effect without an open contour).
    Path& Close();
    // A closed clockwise (y down) rectangle contour: top-left, top-right,
    // bottom-right, bottom-left.
    Path& AddRect(const Rect& r);
    // Appends every contour of another path.
    Path& AddPath(const Path& other);

    void Reset();
    FillType GetFillType() const { return fillType_; }
    void SetFillType(FillType f) { fillType_ = f; }
    bool IsEmpty() const { return verbs_.empty(); }
    int CountPoints() const { return static_cast<int>(points_.size()); }
    int CountVerbs() const { return static_cast<int>(verbs_.size()); }
    const std::vector<PathVerb>& Verbs() const { return verbs_; }
    const std::vector<Point>& Points() const { return points_; }
    // Bounds of every point, control points included; empty (0,0,0,0) for no points.
    Rect Bounds() const;
    // True when every coordinate is finite.
    bool IsFinite() const;
    // Maps every point through m (fill type kept).
    void Transform(const Matrix& m);
    Path Transformed(const Matrix& m) const;

    // One step of an iteration: the verb and its points, the first of which
    // is the current point (for Move: the new point only; for Close: the
    // contour's start).
    struct Segment {
        PathVerb verb;
        Point pts[4];
    };
    // Walks the path. A Close is preceded by a line back to the contour's
    // start when the contour does not end there. With forceClose, every
    // open contour is closed so too.
    void Iterate(bool forceClose, const std::function<void(const Segment&)>& visit) const;
    // Iterate without the indirect call, for hot loops.
    template <typename Visit>
    void ForEachSegment(bool forceClose, Visit&& visit) const;

    friend bool operator==(const Path&, const Path&) = default;

private:
    void InjectMoveIfNeeded();
    std::vector<PathVerb> verbs_;
    std::vector<Point> points_;
    FillType fillType_ = FillType::Winding;
    int lastMoveIndex_ = -1;  // index into points_ of the current contour's start; -1 before any move
    bool contourOpen_ = false;
};

template <typename Visit>
void Path::ForEachSegment(bool forceClose, Visit&& visit) const {
    size_t pi = 0;
    Point start{}, last{};
    bool open = false;
    auto closeContour = [&](bool explicitClose) {
        if (!open) return;
        if (forceClose || explicitClose) {
            if (!(last == start)) visit({PathVerb::Line, {last, start, {}, {}}});
            visit({PathVerb::Close, {start, {}, {}, {}}});
            last = start;
        }
        open = false;
    };
    for (PathVerb v : verbs_) {
        switch (v) {
            case PathVerb::Move:
                closeContour(false);
                start = last = points_[pi++];
                open = true;
                visit({PathVerb::Move, {start, {}, {}, {}}});
                break;
            case PathVerb::Line:
                visit({PathVerb::Line, {last, points_[pi], {}, {}}});
                last = points_[pi++];
                break;
            case PathVerb::Quad:
                visit({PathVerb::Quad, {last, points_[pi], points_[pi + 1], {}}});
                last = points_[pi + 1];
                pi += 2;
                break;
            case PathVerb::Cubic:
                visit({PathVerb::Cubic, {last, points_[pi], points_[pi + 1], points_[pi + 2]}});
                last = points_[pi + 2];
                pi += 3;
                break;
            case PathVerb::Close:
                closeContour(true);
                break;
        }
    }
    closeContour(false);
}

// Flattening of one contour into a polyline (device precision).
struct Polyline {
    std::vector<Point> pts;
    bool closed = false;
};
// Every contour as a polyline; curves split until they deviate less than
// tolerance from their chords. Zero-length contours are kept.
std::vector<Polyline> FlattenPath(const Path& path, float tolerance = 0.25f);

// Measures a path contour by contour. Curves are flattened with a tolerance
// of 0.01 / resScale units.
class PathMeasure {
public:
    PathMeasure() = default;
    PathMeasure(const Path& path, bool forceClosed, float resScale = 1);

    // Length of the current contour (0 when there is none).
    float Length() const;
    // Position and unit tangent at a distance along the current contour,
    // clamped into [0, Length]. False when there is no contour or it has no
    // length.
    bool GetPosTan(float distance, Point* position, Point* tangent) const;
    // Whether the current contour is closed.
    bool IsClosed() const;
    // Moves to the next contour that has a length; false at the end.
    bool NextContour();

private:
    struct Contour {
        std::vector<Point> pts;
        std::vector<double> dist;  // cumulative length at each point
        bool closed = false;
    };
    std::vector<Contour> contours_;
    size_t current_ = 0;
};

}  // namespace zelkar::raster
