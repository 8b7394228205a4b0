#pragma once
// The raster back end of the 2D graphics layer (namespace zelkar::raster),
// built over cairo, pixman, libpng, libjpeg-turbo, giflib and libwebp.
//
//  bitmap.hpp    Bitmap and ImageInfo: one storage layout (premultiplied
//                ARGB32) with colour-type and alpha-type tags; pixel reads and
//                writes as unpremultiplied ARGB; copies, conversion, scaling.
//  canvas.hpp    Canvas over a bitmap: matrix and pixel clip with a save
//                stack; clear, rectangles, lines, paths, images.
//  paint.hpp     Paint, shaders (linear gradient, bitmap), path effects
//                (dash, sum), colour filters (4 x 5 matrix, blend), blend modes.
//  path.hpp      Path (move, line, quad, cubic, close; fill types), its
//                iteration and flattening, PathMeasure.
//  region.hpp    Region (pixel sets) with the six combine operations, and the
//                aliased rasteriser that defines the pixel-centre rule.
//  codec.hpp     Decoding (PNG, JPEG, GIF, BMP, ICO, WebP), Codec, encoding
//                (PNG, JPEG, WebP) into a MemoryStream.
//  typeface.hpp  Place of typefaces and fonts (with text drawing).
//
// Colours cross this interface as unpremultiplied ARGB words (alpha in the
// top byte); rectangles as (left, top, right, bottom) floats. Objects are not
// shared between threads.

#include "platform/raster/bitmap.hpp"
#include "platform/raster/canvas.hpp"
#include "platform/raster/codec.hpp"
#include "platform/raster/geometry.hpp"
#include "platform/raster/paint.hpp"
#include "platform/raster/path.hpp"
#include "platform/raster/region.hpp"
#include "platform/raster/typeface.hpp"
