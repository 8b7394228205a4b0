#pragma once
// Three finder patterns that can be the top-left, top-right and bottom-left
// finders of one QR Code symbol, with the symbol's four outer corners.
// Going from TopLeft to TopRight and on to BottomLeft turns clockwise on the
// screen (y downward), as in an upright symbol.

#include <cstdint>
#include <memory>

#include "recognition/qr/qr_finder_pattern.hpp"

namespace zelkar::recognition {

struct QrFinderTriple {
    QrFinderTriple(QrFinderPatternPtr topLeft, QrFinderPatternPtr topRight, QrFinderPatternPtr bottomLeft)
        : BottomLeft(std::move(bottomLeft)), TopLeft(std::move(topLeft)), TopRight(std::move(topRight)) {}

    QrFinderPatternPtr BottomLeft;
    QrFinderPatternPtr TopLeft;  // the right angle lies here
    QrFinderPatternPtr TopRight;
    int32_t Score = 0;  // sides along which a timing pattern was found
    bool HasAlignment = false;
    bool IsSquare = false;
    PointF AlignmentCentre;
    PointF BottomLeftCorner, BottomRightCorner, TopLeftCorner, TopRightCorner;

    // New copies of the three patterns, every other field as it is.
    QrFinderTriple CopyFrom() const {
        QrFinderTriple copy = *this;
        copy.BottomLeft = BottomLeft->CopyFrom();
        copy.TopLeft = TopLeft->CopyFrom();
        copy.TopRight = TopRight->CopyFrom();
        return copy;
    }
};

}  // namespace zelkar::recognition
