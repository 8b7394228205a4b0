#pragma once
// Helpers shared by the canvas sources.

#include <cairo.h>

#include <cstdint>

#include "platform/raster/region.hpp"

namespace zelkar::raster::detail {

void SetSolid(cairo_t* cr, uint32_t argb);
// Clips cr to the region (device pixels, identity matrix). False when nothing is left.
bool ClipTo(cairo_t* cr, const Region& region);

}  // namespace zelkar::raster::detail
