#pragma once
// Helpers shared by the gradient paint sources.

#include "graphics/gradient_paints.hpp"
#include "platform/raster/geometry.hpp"

namespace zelkar::graphics::detail {

// The map of a box onto the picture square; identity for a flat box.
raster::Matrix BoxToSquare(const raster::Rect& box);

}  // namespace zelkar::graphics::detail
