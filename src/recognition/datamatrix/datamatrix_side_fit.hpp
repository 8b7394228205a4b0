#pragma once
// Corners of a Data Matrix symbol seen in perspective: its four sides fitted
// as lines from the candidate box (the solid L and the outer envelope of the
// clock tracks) and crossed, so a symbol tilted away from the camera is
// sampled from its own corners instead of its box's. Its module counts are
// taken along the clock tracks a pixel or two inside the fitted sides.

#include <cstdint>
#include <optional>

#include "recognition/core/corner_points.hpp"
#include "recognition/core/gray_image.hpp"
#include "recognition/datamatrix/datamatrix_candidate.hpp"

namespace zelkar::recognition {

struct DataMatrixSideFit {
    // The symbol-frame corners (P0 to P3 as the locator names them) of the
    // candidate's symbol; none when a side does not fit, when the corners
    // leave the box's neighbourhood, or when they lie within a pixel of the
    // box's corners (the box already is the symbol).
    static std::optional<Quadrilateral> FitCorners(const GrayImage& image, const DataMatrixCandidate& candidate,
                                                   int32_t threshold);

    // Columns and rows counted along the clock tracks of the corners `quad`,
    // an ECC 200 size of the table; none when no shift gives one.
    static std::optional<std::pair<int32_t, int32_t>> CountModules(const GrayImage& image, const Quadrilateral& quad,
                                                                   int32_t threshold);
};

}  // namespace zelkar::recognition
