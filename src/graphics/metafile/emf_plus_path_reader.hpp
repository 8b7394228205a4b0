#pragma once
// Readers of the EMF+ point forms shared by objects and drawing records:
// path objects, point lists (floats, 16-bit integers or relative integers),
// rectangles and boundary points. Counts are checked against the bytes left
// before anything is allocated; a negative count is a format failure.

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/metafile/conversion_context.hpp"
#include "graphics/path_geometry.hpp"
#include "util/binary_io.hpp"
#include "util/value_types.hpp"

namespace zelkar::graphics::metafile::EmfPlusPathReader {

// The record flag bits that choose the point form.
inline constexpr uint16_t kRelativeFlag = 0x0800;
inline constexpr uint16_t kCompressedFlag = 0x4000;
// Path point flags: run-length encoded point types.
inline constexpr uint16_t kRunLengthFlag = 0x1000;

// A path object (its version first). Fill mode alternate; run-length
// encoded point types mark the conversion failed and give an empty path.
std::unique_ptr<PathGeometry> ReadPath(ByteCursor& r, ConversionContext& context);
// count points in the form the flags give: relative, else 16-bit pairs, else floats.
std::vector<PointF> ReadPoints(ByteCursor& r, int64_t count, uint16_t flags);
// A 32-bit count, then the points.
std::vector<PointF> ReadPointList(ByteCursor& r, uint16_t flags);
// One relative coordinate: 7 bits in one byte, or 15 bits in two.
int32_t ReadRelativeInteger(ByteCursor& r);
// A rectangle as four 16-bit integers or four floats.
RectangleF ReadRect(ByteCursor& r, bool compressed);
// A 32-bit count and that many float points, as one closed figure.
std::unique_ptr<PathGeometry> ReadBoundaryPoints(ByteCursor& r);

}  // namespace zelkar::graphics::metafile::EmfPlusPathReader
