#pragma once
// Sampling an Aztec symbol of any rotation and perspective from its bull's
// eye: the ring corners give a first module map, the mode message the
// symbol's size, the reference grid's crossings (full-range symbols of 37
// modules and more) refine the map ring by ring, and every module centre is
// read through it.

#include <cstdint>
#include <optional>

#include "recognition/aztec/aztec_module_mapping.hpp"
#include "recognition/aztec/aztec_scan_image.hpp"
#include "recognition/aztec/aztec_symbol_grid.hpp"
#include "recognition/core/corner_points.hpp"

namespace zelkar::recognition {

struct AztecSampledSymbol {
    // n x n modules, not yet turned by the orientation marks.
    ModuleWindow Window;
    // The symbol's outer corners: top-left, top-right, bottom-left and
    // bottom-right in the frame nearest the picture's axes.
    Quadrilateral Corners;
    // Degrees, clockwise on screen, of that frame (-45 to 45).
    double FrameAngle = 0;
};

struct AztecGridSampler {
    // The symbol whose centre module contains the point; module is the
    // module size estimate in pixels. None when the bull's eye does not
    // measure or the mode message does not correct.
    static std::optional<AztecSampledSymbol> Sample(PointF centre, float module, bool fullRange,
                                                    AztecScanImage& image);

    // Module (column, row) of an n x n window read at map offset (column - c,
    // row - c); dark below the threshold.
    static ModuleWindow SampleWindow(const AztecModuleMapping& map, int32_t n, float threshold,
                                     const AztecScanImage& image);
    // The symbol size the mode message names, or none.
    static std::optional<int32_t> ProbeSize(const AztecModuleMapping& map, bool fullRange, float threshold,
                                            const AztecScanImage& image);
    // The picture point of the reference-grid crossing at offset (a, b): the
    // shift (within 0.6 modules of the map's prediction) at which the seven
    // modules of both reference lines around it match their alternating
    // colours best; none when they do not match.
    static std::optional<PointF> LocateCrossing(const AztecModuleMapping& map, int32_t a, int32_t b, float threshold,
                                                const AztecScanImage& image);
};

}  // namespace zelkar::recognition
