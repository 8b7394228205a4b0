#pragma once
// Region data of EMF records (RGNDATA: a header and a list of rectangles)
// read into a polygon region, and polygon regions turned into path
// geometries for drawing and clipping.

#include <cstdint>
#include <memory>

#include "graphics/metafile/polygon_region.hpp"
#include "graphics/path_geometry.hpp"
#include "util/binary_io.hpp"

namespace zelkar::graphics::metafile {

struct RegionDataConverter {
    static constexpr size_t kHeaderSize = 32;
    static constexpr size_t kRectangleSize = 16;

    // Reads an RGNDATA at the reader's position: the union of its
    // rectangles, starting from a region of no area. A rectangle count
    // beyond the bytes left is an end-of-data failure before any rectangle
    // is read; the reader then stands behind the header.
    static PolygonRegion ReadRegionData(ByteCursor& reader);
    static PolygonRegion ReadRegionData(BinaryReader& reader);

    // Fill mode alternate; per polygon one closed figure of one polyline
    // through its points in device units and back to its first point.
    static std::shared_ptr<graphics::PathGeometry> ToPathGeometry(const PolygonRegion& region);
};

}  // namespace zelkar::graphics::metafile
