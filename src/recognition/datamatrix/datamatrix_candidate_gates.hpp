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
// least 15 pixels on its short side (m >= 2): at most 4.2 to 1 upright, and
// under 5 to 1 with the long extent 2 pixels longer and the short one 2
// shorter (blur, ink spread); a turn only lowers it. Over 6 to 1 the short
// side would also be foreshortened to four fifths of its length: lost could
// be only an 8 x 32 symbol of the smallest modules seen tilted by over 35
// degrees about its long axis.
inline bool HasSymbolProportions(const DataMatrixCandidate& c) {
    const int64_t w = c.BoxWidth(), h = c.BoxHeight();
    return std::max(w, h) <= 6 * std::min(w, h);
}

// The deskewed region is sampled with its solid L along the left and bottom
// sides (a mirrored symbol is read flipped about that corner), so only a
// symbol whose L lies at the bottom left can be read from it. The tracer
// names the corner whose legs follow the two solid sides, the long straight
// dark sides the deskewer also needs for the edges it turns by. Lost could be
// only a symbol with its L at the bottom left whose solid sides the tracer
// failed to follow there while it followed broken sides at another corner;
// such a symbol's edges are unlikely to be found by the deskewer either.
inline bool MayReadDeskewed(const DataMatrixCandidate& c) {
    return c.Orientation == DataMatrixCandidate::kBottomLeft || c.Orientation == 0;
}

// An L-finder proposal is cut with the proposed L along its left and bottom
// sides and a margin of a tenth of the side all round: the symbol of that L
// spans about five sixths of the cut each way. A region under half of the
// cut along both directions is not that symbol. Lost could be only a small
// symbol inside a larger proposed L whose own L the search does not propose
// and which the passes over the whole picture miss.
inline bool SpansProposal(const DataMatrixCandidate& c, const GrayImage& cut) {
    return 2 * c.BoxWidth() >= cut.Width || 2 * c.BoxHeight() >= cut.Height;
}

}  // namespace zelkar::recognition::datamatrix_candidate_gates
