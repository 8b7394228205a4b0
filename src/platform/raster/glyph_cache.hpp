#pragma once
// Glyph outlines filled from a per-thread cache of their rendered pixels.
//
// cairo rasterises a fill from the path's device coordinates in 24.8 fixed
// point, and the result moves with the path when the path moves by whole
// pixels. So an outline whose fixed-point device path equals one drawn
// before, up to a whole-pixel shift, over the same background word and in
// the same colour, gives the pixels of that drawing: the cache keeps them,
// keyed by the exact fixed-point path, and copies them back instead of
// filling again. It takes the fill only where that holds exactly: an opaque
// or translucent solid colour, anti-aliased, source-over, under a
// translation, inside a rectangular clip, and every pixel the outline
// covers holding the background word; otherwise the caller fills as usual.

#include "platform/raster/canvas.hpp"
#include "platform/raster/paint.hpp"
#include "platform/raster/path.hpp"

namespace zelkar::raster {

// Fills the outline as canvas.DrawPath(path, paint) would, from the cache;
// false when the cache cannot give the same pixels (nothing drawn then).
bool FillGlyphFromCache(Canvas& canvas, const Path& path, const Paint& paint);

}  // namespace zelkar::raster
