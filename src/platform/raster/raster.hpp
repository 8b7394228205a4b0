#pragma once
// The raster back end of the 2D graphics layer: bitmaps, canvas, paints,
// paths, regions and picture codecs (namespace zelkar::raster).

#include "platform/raster/bitmap.hpp"
#include "platform/raster/canvas.hpp"
#include "platform/raster/codec.hpp"
#include "platform/raster/geometry.hpp"
#include "platform/raster/paint.hpp"
#include "platform/raster/path.hpp"
#include "platform/raster/region.hpp"
#include "platform/raster/typeface.hpp"
