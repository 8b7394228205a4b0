#pragma once
// Readers of MS-WMF parameter structures over a bounds-checked cursor. Points
// and rectangles come in orders of their own (y before x, bottom before top);
// all values are little-endian and signed 16-bit unless said otherwise. Data
// running out is an end-of-data failure, and every count is checked against
// the bytes left before anything is allocated (a negative count is a format
// failure).

#include <cstdint>
#include <vector>

#include "graphics/argb_color.hpp"
#include "graphics/metafile/extent_scale.hpp"
#include "util/binary_io.hpp"
#include "util/value_types.hpp"

namespace zelkar::graphics::metafile::WmfRecordReader {

// count 16-bit values, sign-extended.
std::vector<int32_t> ReadInt16Array(ByteCursor& r, int64_t count);
// Y, then X: the point (X, Y); also the form of extents and offsets.
PointF ReadPointYX(ByteCursor& r);
// Left, Top, Right, Bottom as (Left, Top, Right - Left, Bottom - Top).
RectangleF ReadRectLTRB(ByteCursor& r);
// Bottom, Right, Top, Left as (Left, Top, Right - Left, Bottom - Top).
RectangleF ReadRectBRTL(ByteCursor& r);
// Four values v0..v3 as (v3, v2, v1, v0): the Height, Width, Y, X order of
// the bitmap records.
RectangleF ReadRectReversed(ByteCursor& r);
// Red, green, blue, reserved; opaque.
ArgbColor ReadColorRef(ByteCursor& r);
// count (X, Y) pairs.
std::vector<PointF> ReadPointXYArray(ByteCursor& r, int64_t count);
// The polygon count (unsigned), one point count per polygon, then the points
// of each polygon.
std::vector<std::vector<PointF>> ReadPolyPolygon(ByteCursor& r);
// yDenom, yNum, xDenom, xNum.
ExtentScale ReadExtentScale(ByteCursor& r);

}  // namespace zelkar::graphics::metafile::WmfRecordReader
