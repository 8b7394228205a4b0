/*
 * Keeps sets of whole pixels in a pixman region and turns paths into such sets by a scanline
 * sweep. Code that replaces a region's contents finishes the old pixman region and initialises it
 * again before returning, so the destructor can run at any time. Set operations work in place, or
 * through a temporary Region where an operand is still needed. Rasterize flattens a path to edges,
 * cuts the rows into bands with an unchanging set of active edges and hands the spans it finds to
 * pixman as boxes, which SetPath then trims to its clip.
 */
#include "platform/raster/region.hpp"

#include <algorithm>
#include <cmath>

namespace zelkar::raster {

namespace {

pixman_box32_t Box(const IRect& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

Region::Region() { pixman_region32_init(&r_); }
Region::Region(const IRect& rect) {
    pixman_region32_init(&r_);
    SetRect(rect);
}
Region::Region(const Region& other) {
    // pixman_region32_copy writes into an existing region, so this one must be initialised first.
    pixman_region32_init(&r_);
    pixman_region32_copy(&r_, &other.r_);
}
// Swapping with a fresh empty region leaves the source empty and still valid to destroy.
Region::Region(Region&& other) noexcept {
    pixman_region32_init(&r_);
    std::swap(r_, other.r_);
}
Region& Region::operator=(const Region& other) {
    if (this != &other) pixman_region32_copy(&r_, &other.r_);
    return *this;
}
// The source receives this region's old pixels and frees them when it is destroyed, so after the
// move it is not necessarily empty.
Region& Region::operator=(Region&& other) noexcept {
    std::swap(r_, other.r_);
    return *this;
}
Region::~Region() { pixman_region32_fini(&r_); }

bool Region::SetEmpty() {
    pixman_region32_clear(&r_);
    return false;
}

bool Region::SetRect(const IRect& rect) {
    pixman_region32_fini(&r_);
    if (rect.IsEmpty()) {
        pixman_region32_init(&r_);
        return false;
    }
    pixman_region32_init_rect(&r_, rect.left, rect.top, static_cast<unsigned>(rect.Width()),
                              static_cast<unsigned>(rect.Height()));
    return true;
}

bool Region::SetRects(const std::vector<IRect>& rects) {
    std::vector<pixman_box32_t> boxes;
    boxes.reserve(rects.size());
    for (const IRect& r : rects) {
        if (!r.IsEmpty()) boxes.push_back(Box(r));
    }
    pixman_region32_fini(&r_);
    if (boxes.empty()) {
        pixman_region32_init(&r_);
        return false;
    }
    // The boxes may overlap and come in any order. pixman merges them into its banded form, so
    // RectCount can differ from the number passed in.
    pixman_region32_init_rects(&r_, boxes.data(), static_cast<int>(boxes.size()));
    return !IsEmpty();
}

bool Region::SetPath(const Path& path, const Region& clip) {
    if (clip.IsEmpty()) return SetEmpty();
    // The clip's bounding box limits the work, and the intersection below then cuts to its exact
    // shape. The result is built apart from this region, so clip may be this same object.
    Region r = Rasterize(path, clip.Bounds());
    pixman_region32_intersect(&r.r_, &r.r_, &clip.r_);
    *this = std::move(r);
    return !IsEmpty();
}

bool Region::Op(const Region& other, RegionOp op) {
    switch (op) {
        case RegionOp::Difference: pixman_region32_subtract(&r_, &r_, &other.r_); break;
        case RegionOp::Intersect: pixman_region32_intersect(&r_, &r_, &other.r_); break;
        case RegionOp::Union: pixman_region32_union(&r_, &r_, &other.r_); break;
        case RegionOp::Xor: {
            // The common part is saved before the union overwrites r_. With columns 0 to 4 here
            // and 2 to 6 in other, both is 2 to 4 and the union 0 to 6, which leaves 0 to 2 and 4
            // to 6.
            Region both(*this);
            pixman_region32_intersect(&both.r_, &both.r_, &other.r_);
            pixman_region32_union(&r_, &r_, &other.r_);
            pixman_region32_subtract(&r_, &r_, &both.r_);
            break;
        }
        case RegionOp::ReverseDifference: {
            // This region is the part taken away, so it must stay unchanged until the subtraction
            // is done.
            Region result(other);
            pixman_region32_subtract(&result.r_, &result.r_, &r_);
            *this = std::move(result);
            break;
        }
        case RegionOp::Replace: *this = other; break;
    }
    return !IsEmpty();
}

bool Region::Op(const IRect& rect, RegionOp op) { return Op(Region(rect), op); }

bool Region::IsEmpty() const { return !pixman_region32_not_empty(&r_); }
bool Region::IsRect() const { return pixman_region32_n_rects(&r_) == 1; }
// Counts the rectangles of the banded form: a 10 x 10 square without its lower right quarter gives
// two, one for each band of rows.
int Region::RectCount() const { return pixman_region32_n_rects(&r_); }

IRect Region::Bounds() const {
    // Gives every empty region the same default bounds, whatever its extents hold.
    if (IsEmpty()) return {};
    const pixman_box32_t* b = pixman_region32_extents(&r_);
    return {b->x1, b->y1, b->x2, b->y2};
}

std::vector<IRect> Region::Rects() const {
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(&r_, &n);
    std::vector<IRect> out;
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out.push_back({boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
    return out;
}

void Region::Translate(int32_t dx, int32_t dy) { pixman_region32_translate(&r_, dx, dy); }

bool Region::Contains(int32_t x, int32_t y) const { return pixman_region32_contains_point(&r_, x, y, nullptr); }

bool Region::Contains(const Region& other) const {
    if (IsEmpty() || other.IsEmpty()) return false;
    // Nothing of other may remain once this region's pixels are taken away. The test above is
    // needed because an empty other would also leave nothing.
    Region rest(other);
    pixman_region32_subtract(&rest.r_, &rest.r_, &r_);
    return rest.IsEmpty();
}

bool Region::Contains(const IRect& rect) const { return Contains(Region(rect)); }

bool Region::Intersects(const Region& other) const {
    Region both(*this);
    pixman_region32_intersect(&both.r_, &both.r_, &other.r_);
    return !both.IsEmpty();
}

// The banded form gives each pixel set a single list of rectangles, so comparing the lists
// compares the sets. The casts only drop const for the call; the comparison changes neither
// region.
bool operator==(const Region& a, const Region& b) {
    return pixman_region32_equal(const_cast<pixman_region32_t*>(&a.r_), const_cast<pixman_region32_t*>(&b.r_));
}

namespace {

struct Edge {
    double y0, y1;  // y0 < y1
    double x0, dxdy;
    int dir;  // +1 downwards, -1 upwards
};

// Emits the covered columns [c0, c1) of one row band.
struct SpanSink {
    std::vector<pixman_box32_t> boxes;
    void Add(int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
        if (x0 < x1 && y0 < y1) boxes.push_back({x0, y0, x1, y1});
    }
};

// First column whose centre is at or right of x.
int32_t ColumnAtOrAfter(double x, int32_t lo, int32_t hi) {
    // Column c has its centre at c + 0.5, so x = 2.5 gives column 2 and x = 2.6 gives column 3. As
    // a span's exclusive end the same value leaves out a centre lying exactly on the right edge.
    const double c = std::ceil(x - 0.5);
    if (!(c > lo)) return lo;  // also NaN
    if (c > hi) return hi;
    return static_cast<int32_t>(c);
}

}  // namespace

// Works in half-open ranges of rows and columns throughout. A path that is not finite adds no
// edges, so it yields nothing, or all of bounds for an inverse fill.
Region Rasterize(const Path& path, const IRect& bounds) {
    Region result;
    if (bounds.IsEmpty()) return result;
    const FillType fill = path.GetFillType();
    const bool inverse = IsInverse(fill), evenOdd = IsEvenOdd(fill);

    std::vector<Edge> edges;
    if (path.IsFinite()) {
        for (const Polyline& line : FlattenPath(path, 0.1f)) {
            const size_t n = line.pts.size();
            for (size_t i = 0; i < n; ++i) {
                const Point a = line.pts[i], b = line.pts[(i + 1) % n];  // every contour fills closed
                // A horizontal edge crosses no row centre under the half-open rule, and its slope
                // would divide by zero.
                if (a.y == b.y) continue;
                Edge e;
                if (a.y < b.y) {
                    e = {a.y, b.y, a.x, (double{b.x} - a.x) / (double{b.y} - a.y), 1};
                } else {
                    // Upward edges are stored top end first, with the direction kept in dir. From
                    // (2, 5) to (4, 1) this gives y0 = 1, y1 = 5, x0 = 4, dxdy = -0.5 and dir =
                    // -1.
                    e = {b.y, a.y, b.x, (double{a.x} - b.x) / (double{a.y} - b.y), -1};
                }
                edges.push_back(e);
            }
        }
    }

    SpanSink sink;
    const int32_t L = bounds.left, R = bounds.right;
    // Rows [top, bottom) of bounds; row r has its centre at r + 0.5.
    std::stable_sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    // Event rows: a row's active edge set changes only where an edge starts or ends.
    std::vector<int64_t> events;
    auto rowOf = [&](double y) -> int64_t {  // first row whose centre is >= y
        // An edge from y = 1.5 to 3.5 gives rows 1 and 3, so it covers rows 1 and 2. Clamping
        // comes before the cast, so far-off coordinates still fit the integer.
        const double r = std::ceil(y - 0.5);
        return static_cast<int64_t>(std::clamp(r, static_cast<double>(bounds.top), static_cast<double>(bounds.bottom)));
    };
    // Both ends of bounds are events, so the bands cover every row, including those without edges
    // that an inverse fill must emit.
    events.push_back(bounds.top);
    events.push_back(bounds.bottom);
    for (const Edge& e : edges) {
        events.push_back(rowOf(e.y0));
        events.push_back(rowOf(e.y1));
    }
    std::sort(events.begin(), events.end());
    events.erase(std::unique(events.begin(), events.end()), events.end());

    std::vector<const Edge*> active;
    std::vector<std::pair<double, int>> xs;
    size_t nextEdge = 0;
    for (size_t ev = 0; ev + 1 < events.size(); ++ev) {
        const int32_t r0 = static_cast<int32_t>(events[ev]), r1 = static_cast<int32_t>(events[ev + 1]);
        const double yc0 = r0 + 0.5;
        // Active edges for rows [r0, r1): y0 <= yc < y1 holds for every row of the band.
        while (nextEdge < edges.size() && rowOf(edges[nextEdge].y0) <= r0) ++nextEdge;
        active.clear();
        bool allVertical = true;
        // The edges before nextEdge have started by this row, but some have already ended or lie
        // wholly above bounds; the test on the row centre drops those.
        for (size_t i = 0; i < nextEdge; ++i) {
            const Edge& e = edges[i];
            if (e.y0 <= yc0 && yc0 < e.y1) {
                active.push_back(&e);
                if (e.dxdy != 0) allVertical = false;
            }
        }
        // Walks the crossings of one row centre from left to right and emits a span each time the
        // fill state changes, for rows [ya, yb).
        auto emitRow = [&](double yc, int32_t ya, int32_t yb) {
            xs.clear();
            for (const Edge* e : active) xs.push_back({e->x0 + (yc - e->y0) * e->dxdy, e->dir});
            std::sort(xs.begin(), xs.end());
            int winding = 0;
            int32_t cursor = L;  // for inverse fills: start of the current outside run
            for (size_t i = 0; i < xs.size(); ++i) {
                // Two nested contours in the same direction give windings 1, 2, 1, 0: one span for
                // a non-zero fill, two for even-odd. The low bit is also right for negative
                // windings.
                const bool wasIn = evenOdd ? (winding & 1) != 0 : winding != 0;
                winding += xs[i].second;
                const bool isIn = evenOdd ? (winding & 1) != 0 : winding != 0;
                if (wasIn == isIn) continue;
                const int32_t col = ColumnAtOrAfter(xs[i].first, L, R);
                if (isIn) {
                    if (inverse) sink.Add(cursor, col, ya, yb);
                    cursor = col;
                } else {
                    if (!inverse) sink.Add(cursor, col, ya, yb);
                    cursor = col;
                }
            }
            // An inverse fill still owes the run from the last crossing to the right border, or
            // the whole row when nothing was crossed.
            if (inverse) sink.Add(cursor, R, ya, yb);
        };
        if (active.empty()) {
            if (inverse) sink.Add(L, R, r0, r1);
        } else if (allVertical) {
            // Vertical edges cross every row of the band at the same x, so one pass gives boxes of
            // the band's full height.
            emitRow(yc0, r0, r1);
        } else {
            // A sloping edge moves from row to row, so each row is measured at its own centre.
            for (int32_t r = r0; r < r1; ++r) emitRow(r + 0.5, r, r + 1);
        }
    }
    if (!sink.boxes.empty()) {
        // The empty region made at the start is finished before its storage is initialised again
        // from the boxes.
        pixman_region32_fini(result.Native());
        pixman_region32_init_rects(result.Native(), sink.boxes.data(), static_cast<int>(sink.boxes.size()));
    }
    return result;
}

}  // namespace zelkar::raster
