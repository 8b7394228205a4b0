#pragma once
// Whether one dark component, reduced to its outline graph, is a bar: its
// dominant outline direction, the box at that direction and the darkness and
// light stripes of the box's crop.
#include <cstdint>
#include <optional>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/core/line_equation.hpp"
#include "recognition/linear/oriented_box.hpp"
#include "recognition/linear/location/outline_graph.hpp"

namespace zelkar::recognition {

struct OutlineSegment {
    LineEquation Line;
    double Length = 0;
    Point Start{}, End{};
};

struct DirectionCluster {
    std::vector<OutlineSegment> Segments;
    double Angle = 0;
    double Weight = 0;
};

struct BarVerifier {
    static std::vector<OutlineSegment> Segments(const VertexGraph& graph);
    // The heaviest cluster (the first on ties) and the total segment length.
    static std::optional<DirectionCluster> DominantDirection(const BarCandidate& bar, double& total);
    static bool Verify(BarCandidate& bar, const GrayImage& picture);
};

}  // namespace zelkar::recognition
