#pragma once
// Readers of MS-EMF structures over a bounds-checked cursor. All values are
// little-endian; data running out is an end-of-data failure, and every count
// is checked against the bytes left before anything is allocated (a negative
// count is a format failure).

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/affine_matrix.hpp"
#include "graphics/argb_color.hpp"
#include "graphics/metafile/extent_scale.hpp"
#include "util/binary_io.hpp"
#include "util/value_types.hpp"

namespace zelkar::graphics::metafile::EmfRecordReader {

std::vector<int32_t> ReadInt32Array(ByteCursor& r, int64_t count);
std::vector<int32_t> ReadInt16Array(ByteCursor& r, int64_t count);
std::vector<float> ReadSingleArray(ByteCursor& r, int64_t count);
std::u16string ReadUtf16Text(ByteCursor& r, int64_t count);
// One character per byte, the character code being the byte value.
std::u16string ReadByteText(ByteCursor& r, int64_t count);
std::vector<int32_t> ReadByteValues(ByteCursor& r, int64_t count);

PointF ReadPointL(ByteCursor& r);
PointF ReadPointF(ByteCursor& r);
SizeF ReadSizeL(ByteCursor& r);
// left, top, right, bottom, normalised so that width and height are >= 0.
RectangleF ReadRectL(ByteCursor& r);
RectangleF ReadRectF(ByteCursor& r);
// Red, green, blue, reserved; opaque.
ArgbColor ReadColorRef(ByteCursor& r);
// Blue, green, red, alpha.
ArgbColor ReadArgb(ByteCursor& r);

std::vector<PointF> ReadPointFArray(ByteCursor& r, int64_t count);
std::vector<PointF> ReadPointLArray(ByteCursor& r, int64_t count);
std::vector<PointF> ReadPointSArray(ByteCursor& r, int64_t count);
// Polygon count, total point count (ignored), the point count of each
// polygon, then the points of each polygon.
std::vector<std::vector<PointF>> ReadPolyPolygonL(ByteCursor& r);
std::vector<std::vector<PointF>> ReadPolyPolygonS(ByteCursor& r);

AffineMatrix ReadXForm(ByteCursor& r);
ExtentScale ReadExtentScale(ByteCursor& r);

// An offset read from a record, checked against the cursor's data (the
// record): outside it is an end-of-data failure.
size_t CheckedOffset(const ByteCursor& record, int64_t offset);
void SeekToOffset(ByteCursor& record, int64_t offset);

// Fails with end-of-data unless count items of itemSize bytes remain; a
// negative count is a format failure.
size_t CheckedCount(const ByteCursor& r, int64_t count, size_t itemSize);

}  // namespace zelkar::graphics::metafile::EmfRecordReader
