/*
 * Builds a graph of short straight pieces from an outline picture and holds the edits that keep
 * such a graph consistent. Trace marks zero pixels as unvisited in a working grid, starts a vertex
 * at the next one left in row order and follows the outline depth first with a stack. TracePiece
 * grows one piece by repeated calls of Step, which moves the piece's end pixel by pixel and marks
 * what it passes. The graph owns its vertices in blocks and lists them by ascending id, which its
 * searches depend on. Trace has to run before Graph or CopyGraph, which dereference its result.
 */
#include "recognition/linear/location/outline_graph.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "recognition/core/geometry_2d.hpp"
#include "recognition/core/line_equation.hpp"

namespace zelkar::recognition {

namespace {

// Held as -1 in the signed cells, so it differs from both marks below.
constexpr int8_t kBackground = static_cast<int8_t>(static_cast<uint8_t>(255));
constexpr int8_t kUnvisited = 0;
constexpr int8_t kVisited = 100;

double Distance(const Point& a, const Point& b) { return Geometry2D::Distance(a, b); }

// Widened to 64 bits before the subtraction, so the difference of two 32-bit coordinates cannot
// overflow.
int64_t SquaredDistance(const Point& a, const Point& b) {
    const int64_t dx = int64_t{a.X} - b.X, dy = int64_t{a.Y} - b.Y;
    return dx * dx + dy * dy;
}

// The normal and the cosine of the line from a piece's start to a point
// (dx, dy) away, for every offset a piece reaches (its end stays within
// distance 8 of the start, and a step moves one pixel).
constexpr int32_t kStepReach = 10;

// Also the line's slope as LineThroughPoints forms it (it depends on the
// offset alone) and the offset's length as Distance gives it.
struct StepDirection {
    double Cx = 0, Sy = 0, Cosine = 0, Slope = 0, Length = 0;
};

// Built once, on first use, as 21 rows of 21 entries with dy as the row. The entry for (dx, dy) is
// at (dy + 10) * 21 + dx + 10, so (3, -2) is at 8 * 21 + 13 = 181; Step relies on this order.
const std::vector<StepDirection>& StepDirections() {
    static const std::vector<StepDirection> directions = [] {
        std::vector<StepDirection> all;
        for (int32_t dy = -kStepReach; dy <= kStepReach; ++dy)
            for (int32_t dx = -kStepReach; dx <= kStepReach; ++dx) {
                LineEquation line;
                line.SetFromPoints({0, 0}, {dx, dy});
                const double t = line.Angle;
                all.push_back({std::cos(t + Geometry2D::kHalfPi), std::sin(t + Geometry2D::kHalfPi), std::cos(t),
                               line.Slope, Distance({0, 0}, {dx, dy})});
            }
        return all;
    }();
    return directions;
}

}  // namespace

void NeighbourList::push_back(OutlineVertex* v) {
    if (size_ < kInPlace) {
        inPlace_[size_++] = v;
        return;
    }
    // The fifth entry moves the list to the heap: the four in place are copied first, because
    // data() reads only more_ once the size passes four.
    if (size_ == kInPlace) more_.assign(inPlace_, inPlace_ + kInPlace);
    more_.push_back(v);
    ++size_;
}

// Needs i < size(), which is not checked here.
void NeighbourList::erase_at(size_t i) {
    if (size_ <= kInPlace) {
        std::copy(inPlace_ + i + 1, inPlace_ + size_, inPlace_ + i);
        --size_;
        return;
    }
    more_.erase(more_.begin() + static_cast<std::ptrdiff_t>(i));
    // Going from five entries to four brings the rest back into the vertex, since data() reads
    // inPlace_ again from that size down.
    if (--size_ == kInPlace) {
        std::copy(more_.begin(), more_.end(), inPlace_);
        more_.clear();
    }
}

bool OutlineVertex::SameVertex(const OutlineVertex* a, const OutlineVertex* b) {
    return a == b || (a && b && a->Id == b->Id);
}

int32_t OutlineVertex::IndexOfNeighbour(const OutlineVertex* v) const {
    for (size_t i = 0; i < Neighbours.size(); ++i)
        if (Neighbours[i]->Id == v->Id) return static_cast<int32_t>(i);
    return -1;
}

// Keeps edges symmetric and free of repeats and self-loops. Each side is checked on its own, so
// linking an existing pair again changes nothing.
void OutlineVertex::Link(OutlineVertex* a, OutlineVertex* b) {
    if (SameVertex(a, b) || !a || !b) return;
    if (a->IndexOfNeighbour(b) < 0) a->Neighbours.push_back(b);
    if (b->IndexOfNeighbour(a) < 0) b->Neighbours.push_back(a);
}

// Takes this vertex out of its neighbours' lists but leaves its own list as it was. The caller has
// to clear that list afterwards, or the edges remain one-sided.
void OutlineVertex::DetachFromNeighbours() {
    for (OutlineVertex* n : Neighbours) {
        const int32_t i = n->IndexOfNeighbour(this);
        if (i >= 0) n->Neighbours.erase_at(static_cast<size_t>(i));
    }
}

void OutlineVertex::Isolate() {
    DetachFromNeighbours();
    Neighbours.clear();
}

// A full block is followed by a new one and is never resized, so pointers held in the vertex list
// and in neighbour lists stay valid as the graph grows.
OutlineVertex* VertexGraph::NewVertex() {
    if (blockUsed_ == blockSize_) {
        // Blocks grow from a few vertices (most outlines are short) to 256.
        blockSize_ = std::min<size_t>(blockSize_ == 0 ? 16 : 2 * blockSize_, 256);
        blocks_.push_back(std::make_unique<OutlineVertex[]>(blockSize_));
        blockUsed_ = 0;
    }
    return &blocks_.back()[blockUsed_++];
}

OutlineVertex* VertexGraph::CreateVertex(Point p) {
    OutlineVertex* v = NewVertex();
    // The id is set before AddVertex, which sorts by it. Since ids count up, the new vertex
    // normally lands at the end of the list.
    v->Id = nextId_++;
    v->Position = p;
    AddVertex(v);
    return v;
}

void VertexGraph::AddVertex(OutlineVertex* v) {
    const auto at = std::lower_bound(vertices_.begin(), vertices_.end(), v->Id,
                                     [](const OutlineVertex* a, int32_t id) { return a->Id < id; });
    vertices_.insert(at, v);
}

// Binary search, valid only while the list ascends by id; gives -1 for an id that is not listed.
int32_t VertexGraph::IndexOfVertex(int32_t id) const {
    const auto at = std::lower_bound(vertices_.begin(), vertices_.end(), id,
                                     [](const OutlineVertex* a, int32_t i) { return a->Id < i; });
    return at != vertices_.end() && (*at)->Id == id ? static_cast<int32_t>(at - vertices_.begin()) : -1;
}

void VertexGraph::RemoveVertex(OutlineVertex* v) {
    // Isolated first, so that no listed vertex keeps an edge to one that has left the list.
    v->Isolate();
    const int32_t i = IndexOfVertex(v->Id);
    if (i >= 0) vertices_.erase(vertices_.begin() + i);
}

void VertexGraph::DissolveInPlace(OutlineVertex* v, OutlineVertex* n) {
    // n may itself be a neighbour of v, and Link then ignores the pair (n, n). For a path a - v -
    // b with n = a, only a - b is added. Link changes the lists of n and other but not v's, so the
    // loop over v's list stays valid.
    for (OutlineVertex* other : v->Neighbours) OutlineVertex::Link(n, other);
    v->DetachFromNeighbours();
    v->Neighbours.clear();
}

// Kept vertices slide forward in their old order, so the ids still ascend. An index beyond the end
// of the flags counts as not flagged.
void VertexGraph::EraseFlagged(const std::vector<bool>& flagged) {
    size_t kept = 0;
    for (size_t i = 0; i < vertices_.size(); ++i)
        if (i >= flagged.size() || !flagged[i]) vertices_[kept++] = vertices_[i];
    vertices_.resize(kept);
}

// Copies ids and positions first and the edges second, because an edge needs both of its copied
// ends. The order of a vertex's neighbours can differ from the source, as an edge is added to both
// ends when its first end is reached.
std::unique_ptr<VertexGraph> VertexGraph::CopyOf(const VertexGraph& source) {
    auto copy = std::make_unique<VertexGraph>();
    copy->vertices_.reserve(source.vertices_.size());
    for (const OutlineVertex* v : source.vertices_) {
        OutlineVertex* c = copy->NewVertex();
        c->Id = v->Id;
        c->Position = v->Position;
        copy->vertices_.push_back(c);
    }
    // The list index of each id (ids are unique and ascend along the list),
    // in place of a search per neighbour.
    int32_t top = 0;
    for (const OutlineVertex* v : source.vertices_) top = std::max(top, v->Id);
    std::vector<int32_t> indexOf(static_cast<size_t>(std::max(top, 0)) + 1, -1);
    for (size_t i = 0; i < source.vertices_.size(); ++i) {
        const int32_t id = source.vertices_[i]->Id;
        if (id >= 0 && id <= top) indexOf[static_cast<size_t>(id)] = static_cast<int32_t>(i);
    }
    for (size_t i = 0; i < source.vertices_.size(); ++i)
        for (const OutlineVertex* n : source.vertices_[i]->Neighbours) {
            // A neighbour that is not in the source's list gets -1 and its edge is dropped. Every
            // other edge turns up from both ends, and Link ignores the second time.
            const int32_t j = n->Id >= 0 && n->Id <= top ? indexOf[static_cast<size_t>(n->Id)] : -1;
            if (j >= 0) OutlineVertex::Link(copy->vertices_[i], copy->vertices_[static_cast<size_t>(j)]);
        }
    return copy;
}

OutlineTracer::OutlineTracer(GrayImage outline) : outline_(std::move(outline)) {}

bool OutlineTracer::HasUnvisitedAround(Point p) const {
    for (int32_t y = std::max(p.Y - 1, 0); y <= std::min(p.Y + 1, work_.Height - 1); ++y)
        for (int32_t x = std::max(p.X - 1, 0); x <= std::min(p.X + 1, work_.Width - 1); ++x)
            if (work_.At(x, y) == kUnvisited) return true;
    return false;
}

void OutlineTracer::Trace() {
    graph_ = std::make_unique<VertexGraph>();
    work_ = SByteGrid(outline_.Width, outline_.Height, 255);
    int8_t* cells = work_.Cells.data();
    const size_t total = work_.Cells.size();
    const uint8_t* pixels = outline_.Pixels.data();
    // Without a branch per pixel (the compiler vectorises it).
    for (size_t i = 0, n = std::min(total, outline_.Pixels.size()); i < n; ++i)
        cells[i] = pixels[i] == 0 ? kUnvisited : kBackground;
    // Each unvisited pixel in row order starts a vertex whose pieces are
    // traced before the next pixel is looked at (a vertex on the last pixel
    // is left as it is); the pixels between are found by a byte search.
    const auto width = static_cast<size_t>(outline_.Width);
    std::vector<OutlineVertex*> stack;
    for (size_t i = 0; i < total; ++i) {
        const void* found = std::memchr(cells + i, kUnvisited, total - i);
        if (!found) break;
        i = static_cast<size_t>(static_cast<const int8_t*>(found) - cells);
        // Turns the cell index into column and row: with a width of 100, index 205 is the point
        // (5, 2).
        stack.push_back(graph_->CreateVertex({static_cast<int32_t>(i % width), static_cast<int32_t>(i / width)}));
        if (i + 1 == total) break;
        // The top vertex keeps sending out pieces while an unvisited pixel touches it, and the end
        // of a piece is followed before the next one leaves the same vertex. A lone pixel gives
        // two linked vertices at the same position, since TracePiece creates the end before it
        // looks for a step.
        while (!stack.empty()) {
            OutlineVertex* v = stack.back();
            if (HasUnvisitedAround(v->Position)) {
                OutlineVertex* e = TracePiece(v);
                // A dead end has no unvisited pixel around it, so there is nothing to follow from
                // it; it stays in the graph as the end of its piece.
                if (!deadEnd_) stack.push_back(e);
            } else {
                stack.pop_back();
                if (v->Neighbours.empty()) graph_->RemoveVertex(v);
            }
        }
    }
}

// The end vertex starts on top of s, is linked at once and is then moved by each accepted step.
// The loop ends when the piece is long enough, bends or runs out of pixels; only the last sets
// deadEnd_, so after the other two Trace goes on from the end.
OutlineVertex* OutlineTracer::TracePiece(OutlineVertex* s) {
    OutlineVertex* e = graph_->CreateVertex(s->Position);
    OutlineVertex::Link(s, e);
    Work(e->Position.X, e->Position.Y) = kVisited;
    // The piece's points, in a buffer the tracer keeps for all its pieces.
    std::vector<Point>& run = run_;
    run.clear();
    run.push_back(s->Position);
    deadEnd_ = false;
    // Distances compared as squares: at most 8 is at most 64.
    while (SquaredDistance(s->Position, e->Position) <= 64 && Step(s, e, run)) {
    }
    return e;
}

bool OutlineTracer::Step(OutlineVertex* s, OutlineVertex* e, std::vector<Point>& run) {
    const Point at = e->Position;
    std::array<Point, 9> candidates;
    size_t count = 0;
    const int32_t w = work_.Width, h = work_.Height;
    if (at.X > 0 && at.Y > 0 && at.X < w - 1 && at.Y < h - 1) {
        // Off the border (every outline pixel of a rendering with a margin):
        // the whole 3 x 3 neighbourhood, in the same row order.
        const int8_t* row = work_.Cells.data() + (static_cast<size_t>(at.Y) - 1) * static_cast<size_t>(w) +
                            (static_cast<size_t>(at.X) - 1);
        for (int32_t dy = -1; dy <= 1; ++dy, row += w)
            for (int32_t dx = -1; dx <= 1; ++dx)
                if (row[dx + 1] == kUnvisited) candidates[count++] = {at.X + dx, at.Y + dy};
    } else {
        for (int32_t y = std::max(at.Y - 1, 0); y <= std::min(at.Y + 1, h - 1); ++y)
            for (int32_t x = std::max(at.X - 1, 0); x <= std::min(at.X + 1, w - 1); ++x)
                if (work_.At(x, y) == kUnvisited) candidates[count++] = {x, y};
    }
    if (count == 0) {
        deadEnd_ = true;
        return false;
    }
    size_t best = 0;
    int64_t bestDistance = -1;
    for (size_t i = 0; i < count; ++i) {
        const int64_t dx = candidates[i].X - at.X, dy = candidates[i].Y - at.Y;
        // A diagonal pixel (2) beats a straight one (1), and the strict comparison keeps the first
        // in row order among equals.
        if (dx * dx + dy * dy > bestDistance) {
            bestDistance = dx * dx + dy * dy;
            best = i;
        }
    }
    const Point chosen = candidates[best];
    LineEquation line;
    double cx, sy, cosine, length;
    const int32_t dx = chosen.X - s->Position.X, dy = chosen.Y - s->Position.Y;
    if (std::abs(dx) <= kStepReach && std::abs(dy) <= kStepReach) {
        // The line's angle, slope and length depend on the step's direction
        // only; its intercept as LineThroughPoints forms it.
        const StepDirection& d = StepDirections()[static_cast<size_t>((dy + kStepReach) * (2 * kStepReach + 1) + dx + kStepReach)];
        line.Slope = d.Slope;
        line.Intercept = static_cast<double>(chosen.Y) - d.Slope * static_cast<double>(chosen.X);
        cx = d.Cx;
        sy = d.Sy;
        cosine = d.Cosine;
        length = d.Length;
    } else {
        line.SetFromPoints(s->Position, chosen);
        cx = std::cos(line.Angle + Geometry2D::kHalfPi);
        sy = std::sin(line.Angle + Geometry2D::kHalfPi);
        cosine = std::cos(line.Angle);
        length = Distance(s->Position, chosen);
    }
    // Together with cx and sy this is the line in normal form, so the sum below adds up the
    // distances of the earlier points from it. For a line at angle 0, cx is 0 and sy is 1, and
    // each distance is the point's height above or below the intercept.
    const double c = line.Intercept * cosine;
    double deviation = 0;
    for (const Point& p : run) deviation += std::fabs(p.X * cx + p.Y * sy - c);
    // The mean distance is weighted by the length, so longer pieces must be straighter: at length
    // 5 the mean may reach 0.3, at length 7.5 only 0.2. On refusal the chosen pixel stays
    // unvisited, and the next piece can start with it from e.
    if (deviation / static_cast<double>(run.size()) * length > 1.5) return false;
    e->Position = chosen;
    run.push_back(chosen);
    Work(chosen.X, chosen.Y) = kVisited;
    // Past the first step the passed-over candidates are marked too, so the sides of a thick line
    // do not start pieces of their own. Right beside s they stay unvisited, so other branches can
    // still leave from there.
    if (SquaredDistance(s->Position, chosen) > 2)  // farther than 1.5
        for (size_t i = 0; i < count; ++i)
            if (i != best) Work(candidates[i].X, candidates[i].Y) = kVisited;
    return true;
}

}  // namespace zelkar::recognition
