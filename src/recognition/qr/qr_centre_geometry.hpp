#pragma once
// The outer corners of a QR Code symbol from the three finder centres and
// the alignment pattern near the fourth corner: where the picture departs
// from one projective view of the symbol (paper that is not flat, a lens),
// these inner points follow the modules more closely than traced edges do.

#include <cstdint>
#include <optional>

#include "recognition/core/gray_image.hpp"
#include "recognition/qr/qr_finder_triple.hpp"

namespace zelkar::recognition {

struct QrCentreGeometry {
    // The centre of the alignment pattern at module (d - 7, d - 7), searched
    // around the point the finder centres predict; none for version 1 or
    // when no candidate lies within 4 modules of the prediction.
    static std::optional<PointF> FindAlignment(const QrFinderTriple& triple, const GrayImage& image, int32_t dimension);
    // A copy of the triple whose four corners follow from the finder centres
    // and the alignment centre (the traced fourth corner without one); none
    // for degenerate geometry.
    static std::optional<QrFinderTriple> Realign(const QrFinderTriple& triple, const GrayImage& image,
                                                 int32_t dimension);
};

}  // namespace zelkar::recognition
