// The bar tracker's clean-up of an outline graph (declared with the graph).
#include "recognition/linear/location/outline_graph.hpp"

#include <algorithm>
#include <vector>

#include "recognition/core/geometry_2d.hpp"

namespace zelkar::recognition {

namespace {

double Distance(const Point& a, const Point& b) { return Geometry2D::Distance(a, b); }

}  // namespace

// Both passes visit every vertex once in list order; a vertex taken out is
// isolated at once and erased after the pass, so a long outline costs one
// walk instead of one list shift per vertex.
void OutlineCleanup::PruneSpurs(VertexGraph& graph) {
    std::vector<bool> gone(graph.Count(), false);
    for (size_t i = 0; i < graph.Count(); ++i) {
        OutlineVertex* v = graph.At(i);
        if (v->Neighbours.size() == 1 && v->Neighbours[0]->Neighbours.size() > 2 &&
            Distance(v->Position, v->Neighbours[0]->Position) <= 2.9) {
            v->Isolate();
            gone[i] = true;
        }
    }
    graph.EraseFlagged(gone);
}

void OutlineCleanup::MergeStraightVertices(VertexGraph& graph) {
    std::vector<bool> gone(graph.Count(), false);
    for (size_t i = 0; i < graph.Count(); ++i) {
        OutlineVertex* v = graph.At(i);
        if (v->Neighbours.size() != 2) continue;
        OutlineVertex* n1 = v->Neighbours[0];
        OutlineVertex* n2 = v->Neighbours[1];
        const double angle = Geometry2D::VertexAngle(v->Position, n1->Position, n2->Position);
        const double nearest = std::min(Distance(v->Position, n1->Position), Distance(v->Position, n2->Position));
        if (angle >= 2.443460952792061 || nearest < 2.9) {
            VertexGraph::DissolveInPlace(v, n1);
            gone[i] = true;
        }
    }
    graph.EraseFlagged(gone);
}

void OutlineCleanup::ShiftVertices(VertexGraph& graph, const BarCandidate& bar) {
    for (size_t i = 0; i < graph.Count(); ++i) {
        Point& p = graph.At(i)->Position;
        p.X += bar.Bounds.Left - 1;
        p.Y += bar.Bounds.Top - 1;
    }
}

}  // namespace zelkar::recognition
