#pragma once
// Tests that pass by a traced region before a pass spends its attempts on
// it: regions no symbol the reader decodes could have made in that pass.

#include <algorithm>
#include <cstdint>

#include "recognition/core/gray_image.hpp"
#include "recognition/datamatrix/datamatrix_candidate.hpp"

namespace zelkar::recognition::datamatrix_candidate_gates {

// The most elongated symbol read is 8 x 32 modules. Its region's box is
// 32m - 1 by 8m - 1 pixels for modules of m pixels, and a kept region is at
// least 15 pixels on its short side (m >= 2): at most 4.2 to 1 upright, or
// 5.5 to 1 with either extent 2 pixels off by blur or ink spread, and less
// when turned. A box over 6 to 1 would need the short side foreshortened to
// 0.7 of its length on top of that, beyond the tilt the tracer passes.
inline bool HasSymbolProportions(const DataMatrixCandidate& c) {
    const int64_t w = c.BoxWidth(), h = c.BoxHeight();
    return std::max(w, h) <= 6 * std::min(w, h);
}

// The deskewed region is sampled with its solid L along the left and bottom
// sides (a mirrored symbol keeps its L corner there too), so only a symbol
// whose L lies at the bottom left can be read from it. The tracer names the
// corner whose legs follow the two solid sides; those long straight dark
// sides are also what the deskewer needs to find the edges it turns by. A
// region traced with its L at another corner would be a symbol whose solid
// bottom-left sides the tracer failed to follow while following broken
// sides elsewhere, and the deskewer then has no edge to turn it by.
inline bool MayReadDeskewed(const DataMatrixCandidate& c) {
    return c.Orientation == DataMatrixCandidate::kBottomLeft || c.Orientation == 0;
}

// An L-finder proposal is cut with the proposed L along its left and bottom
// sides and a margin of a tenth of the side all round: the symbol of that L
// spans about five sixths of the cut each way. A region under half of the
// cut along both directions is not that symbol, and any other symbol in the
// cut has an L of its own for the search to propose.
inline bool SpansProposal(const DataMatrixCandidate& c, const GrayImage& cut) {
    return 2 * c.BoxWidth() >= cut.Width || 2 * c.BoxHeight() >= cut.Height;
}

}  // namespace zelkar::recognition::datamatrix_candidate_gates
