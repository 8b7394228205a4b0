/*
 * Stores a path as a list of verbs beside a list of points, and turns it into polylines and
 * measured contours. The building methods keep one rule that the rest depends on: every contour
 * starts with a Move, which is inserted when the caller leaves it out. Iterate pairs the verbs
 * with their points, FlattenPath uses it to replace curves by short lines, and PathMeasure adds
 * cumulative lengths to those lines. The measure holds its own copy of the geometry, so later
 * changes to the path do not affect it.
 */
#include "platform/raster/path.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelkar::raster {

// Close clears contourOpen_ but leaves lastMoveIndex_, so a segment added after a Close starts a
// new contour at the closed one's start point.
void Path::InjectMoveIfNeeded() {
    if (contourOpen_) return;
    const Point start = lastMoveIndex_ >= 0 ? points_[static_cast<size_t>(lastMoveIndex_)] : Point{};
    MoveTo(start.x, start.y);
}

Path& Path::MoveTo(float x, float y) {
    // Overwriting the point of a trailing Move keeps verbs and points in step and avoids empty
    // contours.
    if (!verbs_.empty() && verbs_.back() == PathVerb::Move) {
        points_.back() = {x, y};
    } else {
        verbs_.push_back(PathVerb::Move);
        points_.push_back({x, y});
    }
    lastMoveIndex_ = static_cast<int>(points_.size()) - 1;
    contourOpen_ = true;
    return *this;
}

Path& Path::LineTo(float x, float y) {
    InjectMoveIfNeeded();
    verbs_.push_back(PathVerb::Line);
    points_.push_back({x, y});
    return *this;
}

Path& Path::QuadTo(float x1, float y1, float x2, float y2) {
    InjectMoveIfNeeded();
    verbs_.push_back(PathVerb::Quad);
    points_.push_back({x1, y1});
    points_.push_back({x2, y2});
    return *this;
}

Path& Path::CubicTo(float x1, float y1, float x2, float y2, float x3, float y3) {
    InjectMoveIfNeeded();
    verbs_.push_back(PathVerb::Cubic);
    points_.push_back({x1, y1});
    points_.push_back({x2, y2});
    points_.push_back({x3, y3});
    return *this;
}

Path& Path::Close() {
    // A repeated Close adds nothing because the contour is no longer open. A Move alone can be
    // closed, which gives a contour of a single point.
    if (contourOpen_ && !verbs_.empty() && verbs_.back() != PathVerb::Close) {
        verbs_.push_back(PathVerb::Close);
    }
    contourOpen_ = false;
    return *this;
}

Path& Path::AddRect(const Rect& r) {
    MoveTo(r.left, r.top);
    LineTo(r.right, r.top);
    LineTo(r.right, r.bottom);
    LineTo(r.left, r.bottom);
    return Close();
}

Path& Path::AddPath(const Path& other) {
    // Iterate inserts the line back to the start before a Close, so the appended copy may hold one
    // more Line than the source and need not compare equal to it. pts[0] is the current point,
    // which is why segments are read from pts[1] on. This path's fill type is kept.
    other.Iterate(false, [&](const Segment& s) {
        switch (s.verb) {
            case PathVerb::Move: MoveTo(s.pts[0].x, s.pts[0].y); break;
            case PathVerb::Line: LineTo(s.pts[1].x, s.pts[1].y); break;
            case PathVerb::Quad: QuadTo(s.pts[1].x, s.pts[1].y, s.pts[2].x, s.pts[2].y); break;
            case PathVerb::Cubic:
                CubicTo(s.pts[1].x, s.pts[1].y, s.pts[2].x, s.pts[2].y, s.pts[3].x, s.pts[3].y);
                break;
            case PathVerb::Close: Close(); break;
        }
    });
    return *this;
}

// Clears everything except the fill type, including the contour state, so a following LineTo
// starts from (0, 0).
void Path::Reset() {
    const FillType f = fillType_;
    *this = Path();
    fillType_ = f;
}

Rect Path::Bounds() const {
    if (points_.empty()) return {};
    // Seeded from the first point rather than from zeros, which would pull the origin into the
    // bounds of a path far from it.
    Rect r{points_[0].x, points_[0].y, points_[0].x, points_[0].y};
    for (const Point& p : points_) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    return r;
}

bool Path::IsFinite() const {
    return std::all_of(points_.begin(), points_.end(),
                       [](const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

void Path::Transform(const Matrix& m) {
    for (Point& p : points_) p = m.Map(p);
}

Path Path::Transformed(const Matrix& m) const {
    Path copy = *this;
    copy.Transform(m);
    return copy;
}

void Path::Iterate(bool forceClose, const std::function<void(const Segment&)>& visit) const {
    ForEachSegment(forceClose, visit);
}

namespace {

// Number of equal parameter steps for a curve. Splitting into n steps divides the deviation by n
// squared, hence the square root: deviation 1 at tolerance 0.25 gives 2. The negated test sends
// NaN to a single step, and the cap of 1024 bounds the work for huge curves.
int SegmentCount(double deviation, double tolerance) {
    if (!(deviation > tolerance)) return 1;
    const double n = std::ceil(std::sqrt(deviation / tolerance));
    return static_cast<int>(std::min(n, 1024.0));
}

double Len(double x, double y) { return std::sqrt(x * x + y * y); }

}  // namespace

std::vector<Polyline> FlattenPath(const Path& path, float tolerance) {
    std::vector<Polyline> out;
    // A zero, negative or NaN tolerance falls back to the default.
    const double tol = tolerance > 0 ? tolerance : 0.25;
    path.Iterate(false, [&](const Path::Segment& s) {
        switch (s.verb) {
            case PathVerb::Move:
                out.push_back({{s.pts[0]}, false});
                break;
            case PathVerb::Line:
                // out.back() exists here because each contour's Move has already pushed a
                // polyline.
                out.back().pts.push_back(s.pts[1]);
                break;
            case PathVerb::Quad: {
                const Point* p = s.pts;
                // A quadratic strays from its chord by at most a quarter of this second
                // difference. For (0,0), (10,20), (20,0) that is 40 / 4 = 10, so tolerance 0.25
                // gives 7 steps, each off by about 0.2.
                const double dev = Len(p[0].x - 2.0 * p[1].x + p[2].x, p[0].y - 2.0 * p[1].y + p[2].y) / 4;
                const int n = SegmentCount(dev, tol);
                for (int i = 1; i <= n; ++i) {
                    const double t = double(i) / n, u = 1 - t;
                    out.back().pts.push_back({static_cast<float>(u * u * p[0].x + 2 * u * t * p[1].x + t * t * p[2].x),
                                              static_cast<float>(u * u * p[0].y + 2 * u * t * p[1].y + t * t * p[2].y)});
                }
                break;
            }
            case PathVerb::Cubic: {
                const Point* p = s.pts;
                const double d1 = Len(p[0].x - 2.0 * p[1].x + p[2].x, p[0].y - 2.0 * p[1].y + p[2].y);
                const double d2 = Len(p[1].x - 2.0 * p[2].x + p[3].x, p[1].y - 2.0 * p[2].y + p[3].y);
                // For a cubic the bound is three quarters of the larger second difference. It may
                // overestimate the deviation, which costs extra steps but not accuracy.
                const int n = SegmentCount(std::max(d1, d2) * 0.75, tol);
                for (int i = 1; i <= n; ++i) {
                    const double t = double(i) / n, u = 1 - t;
                    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
                    out.back().pts.push_back({static_cast<float>(a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x),
                                              static_cast<float>(a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y)});
                }
                break;
            }
            case PathVerb::Close:
                // Iterate has already added the line back to the start, so only the flag is left
                // to set.
                out.back().closed = true;
                break;
        }
    });
    return out;
}

PathMeasure::PathMeasure(const Path& path, bool forceClosed, float resScale) {
    const float tol = 0.01f / (resScale > 0 ? resScale : 1.0f);
    for (Polyline& line : FlattenPath(path, tol)) {
        Contour c;
        c.closed = line.closed || forceClosed;
        // forceClosed is applied here, not in FlattenPath, so an open contour still needs its
        // closing edge.
        if (c.closed && !line.pts.empty() && !(line.pts.back() == line.pts.front())) line.pts.push_back(line.pts.front());
        double total = 0;
        for (size_t i = 0; i < line.pts.size(); ++i) {
            if (i > 0) {
                const double d = Len(double{line.pts[i].x} - line.pts[i - 1].x, double{line.pts[i].y} - line.pts[i - 1].y);
                if (!(d > 0)) continue;  // drop repeated points (and non-finite steps)
                total += d;
            }
            c.pts.push_back(line.pts[i]);
            c.dist.push_back(total);
        }
        // Keeping only contours with a positive finite length means each has at least two points,
        // which GetPosTan relies on when it reads the point before index i.
        if (total > 0 && std::isfinite(total)) contours_.push_back(std::move(c));
    }
}

float PathMeasure::Length() const {
    return current_ < contours_.size() ? static_cast<float>(contours_[current_].dist.back()) : 0.0f;
}

bool PathMeasure::IsClosed() const { return current_ < contours_.size() && contours_[current_].closed; }

bool PathMeasure::NextContour() {
    // Stops one past the last contour, so further calls keep returning false. The measure starts
    // on the first contour, so callers read that one before calling this.
    if (current_ < contours_.size()) ++current_;
    return current_ < contours_.size();
}

bool PathMeasure::GetPosTan(float distance, Point* position, Point* tangent) const {
    if (current_ >= contours_.size()) return false;
    const Contour& c = contours_[current_];
    const double total = c.dist.back();
    double d = std::isnan(distance) ? 0.0 : std::clamp(double{distance}, 0.0, total);
    // First segment whose end lies at or beyond d.
    size_t i = static_cast<size_t>(std::lower_bound(c.dist.begin() + 1, c.dist.end(), d) - c.dist.begin());
    if (i >= c.pts.size()) i = c.pts.size() - 1;
    const Point a = c.pts[i - 1], b = c.pts[i];
    const double seg = c.dist[i] - c.dist[i - 1];
    const double t = seg > 0 ? (d - c.dist[i - 1]) / seg : 0.0;
    if (position) {
        *position = {static_cast<float>(a.x + (double{b.x} - a.x) * t), static_cast<float>(a.y + (double{b.y} - a.y) * t)};
    }
    if (tangent) {
        *tangent = {static_cast<float>((double{b.x} - a.x) / seg), static_cast<float>((double{b.y} - a.y) / seg)};
    }
    return true;
}

}  // namespace zelkar::raster
