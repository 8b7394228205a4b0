#pragma once
// The straight pieces of a component outline as a graph: vertices at the
// ends of straight outline stretches, undirected edges along them; the
// tracer that builds it from an outline picture and the clean-up steps of
// the bar tracker.
#include <cstdint>
#include <memory>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/linear/oriented_box.hpp"
#include "util/grids.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

struct OutlineVertex;

// A vertex's neighbours in order: up to kInPlace held in the vertex, more
// on the heap.
class NeighbourList {
public:
    NeighbourList() = default;
    NeighbourList(const NeighbourList&) = delete;
    NeighbourList& operator=(const NeighbourList&) = delete;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    OutlineVertex* operator[](size_t i) const { return data()[i]; }
    OutlineVertex* const* begin() const { return data(); }
    OutlineVertex* const* end() const { return data() + size_; }
    void push_back(OutlineVertex* v);
    // Removes entry i; the others keep their order.
    void erase_at(size_t i);
    void clear() {
        size_ = 0;
        more_.clear();
    }

private:
    static constexpr size_t kInPlace = 4;
    OutlineVertex* const* data() const { return size_ <= kInPlace ? inPlace_ : more_.data(); }

    OutlineVertex* inPlace_[kInPlace] = {};
    std::vector<OutlineVertex*> more_;  // all entries while there are more than kInPlace
    size_t size_ = 0;
};

struct OutlineVertex {
    int32_t Id = 0;
    Point Position{};
    // Vertices of the same graph, without repeats.
    NeighbourList Neighbours;

    static bool SameVertex(const OutlineVertex* a, const OutlineVertex* b);
    int32_t IndexOfNeighbour(const OutlineVertex* v) const;
    static void Link(OutlineVertex* a, OutlineVertex* b);
    void DetachFromNeighbours();
    void Isolate();
};

// Vertices owned by the graph, kept in ascending id order.
class VertexGraph {
public:
    VertexGraph() = default;
    VertexGraph(const VertexGraph&) = delete;
    VertexGraph& operator=(const VertexGraph&) = delete;

    OutlineVertex* CreateVertex(Point p);
    int32_t IndexOfVertex(int32_t id) const;
    void RemoveVertex(OutlineVertex* v);
    // Links v's neighbours to n and isolates v, leaving it in the list.
    static void DissolveInPlace(OutlineVertex* v, OutlineVertex* n);
    // Erases the vertices whose index is flagged, in one pass.
    void EraseFlagged(const std::vector<bool>& flagged);
    static std::unique_ptr<VertexGraph> CopyOf(const VertexGraph& source);

    size_t Count() const { return vertices_.size(); }
    OutlineVertex* At(size_t index) const { return vertices_[index]; }

private:
    // A vertex from the graph's blocks; vertices taken out of the list stay
    // there (isolated) until the graph goes.
    OutlineVertex* NewVertex();
    void AddVertex(OutlineVertex* v);
    std::vector<std::unique_ptr<OutlineVertex[]>> blocks_;
    size_t blockSize_ = 0, blockUsed_ = 0;
    std::vector<OutlineVertex*> vertices_;
    int32_t nextId_ = 1;
};

class OutlineTracer {
public:
    explicit OutlineTracer(GrayImage outline);
    void Trace();
    std::unique_ptr<VertexGraph> CopyGraph() const { return VertexGraph::CopyOf(*graph_); }
    const VertexGraph& Graph() const { return *graph_; }

private:
    bool HasUnvisitedAround(Point p) const;
    OutlineVertex* TracePiece(OutlineVertex* s);
    bool Step(OutlineVertex* s, OutlineVertex* e, std::vector<Point>& run);
    int8_t& Work(int32_t x, int32_t y) { return work_.At(x, y); }

    GrayImage outline_;
    SByteGrid work_{0, 0};
    std::unique_ptr<VertexGraph> graph_;
    std::vector<Point> run_;
    bool deadEnd_ = false;
};

// The tracker's clean-up of a bar's graph.
struct OutlineCleanup {
    static void PruneSpurs(VertexGraph& graph);
    static void MergeStraightVertices(VertexGraph& graph);
    static void ShiftVertices(VertexGraph& graph, const BarCandidate& bar);
};

}  // namespace zelkar::recognition
