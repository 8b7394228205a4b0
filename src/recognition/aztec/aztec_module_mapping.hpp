#pragma once
// The projective map from an Aztec symbol's module offsets (relative to the
// centre module, x right and y down in the symbol) to picture points, fitted
// by least squares, and the measurement of the bull's eye that gives its
// first points: the ring edges along rays from the centre, their sides as
// fitted lines and the corners where those lines meet.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "recognition/aztec/aztec_scan_image.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

class AztecModuleMapping {
public:
    // A module offset and the picture point it lies at.
    struct Match {
        double Dx, Dy;
        double X, Y;
    };

    // The least-squares map of at least four matches; none when they are
    // degenerate (collinear, or a map that does not invert near them).
    static std::optional<AztecModuleMapping> Fit(const std::vector<Match>& matches);

    // The picture point of a module offset (the module's centre for whole
    // offsets).
    PointF Map(double dx, double dy) const;

private:
    std::array<double, 8> h_{};
    double originX_ = 0, originY_ = 0, scale_ = 1;
};

struct AztecBullsEye {
    // Picture points of the ring corners (module offsets +-(k - 0.5)) and the
    // angle in degrees, clockwise on screen, of the symbol's x axis as fitted
    // closest to the picture's x axis (-45 to 45).
    std::vector<AztecModuleMapping::Match> Matches;
    double FrameAngle = 0;
    // Mean gray values of dark and light rings along the rays.
    float DarkLevel = 0, LightLevel = 255;

    // Measures the bull's eye whose centre module contains the point; module
    // is the module size estimate in pixels. None when the ring edges do not
    // form nested squares.
    static std::optional<AztecBullsEye> Measure(PointF centre, float module, bool fullRange, float threshold,
                                                const AztecScanImage& image);
};

}  // namespace zelkar::recognition
