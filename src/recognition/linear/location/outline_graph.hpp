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

struct OutlineVertex {
    int32_t Id = 0;
    Point Position{};
    // Vertices of the same graph, without repeats.
    std::vector<OutlineVertex*> Neighbours;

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
    OutlineVertex* At(size_t index) const { return vertices_[index].get(); }

private:
    void AddVertex(std::unique_ptr<OutlineVertex> v);
    std::vector<std::unique_ptr<OutlineVertex>> vertices_;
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
    bool deadEnd_ = false;
};

// The tracker's clean-up of a bar's graph.
struct OutlineCleanup {
    static void PruneSpurs(VertexGraph& graph);
    static void MergeStraightVertices(VertexGraph& graph);
    static void ShiftVertices(VertexGraph& graph, const BarCandidate& bar);
};

}  // namespace zelkar::recognition
