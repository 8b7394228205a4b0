#pragma once
// The fourth corner of a QR Code symbol in perspective: its bottom and right
// sides fitted as lines (the outer envelope of the finder edge and the dark
// modules along each side) and crossed. A tilted symbol is no
// parallelogram, and the corner the finders' frame points to is off by
// modules.

#include <optional>

#include "recognition/core/gray_image.hpp"
#include "recognition/qr/qr_finder_triple.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

struct QrFittedCorner {
    // None when the symbol is turned more than 25 degrees from the picture's
    // axes, when a side does not fit, or when the crossing lies more than a
    // third of the symbol away from the current estimate.
    static std::optional<PointF> FourthCorner(const QrFinderTriple& triple, const GrayImage& image);
};

}  // namespace zelkar::recognition
