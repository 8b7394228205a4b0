/*
 * Reads the rectangle list of a region record into a polygon region and turns polygon regions into
 * path geometries. Both ReadRegionData overloads wrap their source in a small adapter with the
 * same two read calls, so the header and rectangle templates serve both. The count is checked
 * between the two steps, after the header has been consumed and before the first rectangle.
 */
#include "graphics/metafile/region_data_converter.hpp"

#include <algorithm>
#include <vector>

#include "util/errors.hpp"

namespace zelkar::graphics::metafile {

namespace {

struct RegionDataHeader {
    uint32_t size = 0;
    uint32_t type = 0;
    uint32_t count = 0;
    uint32_t regionSize = 0;
    int32_t bound[4] = {};
};

template <class Reader>
RegionDataHeader ReadHeader(Reader& r) {
    RegionDataHeader h;
    h.size = r.U32();
    h.type = r.U32();
    h.count = r.U32();
    h.regionSize = r.U32();
    for (int32_t& v : h.bound) v = r.I32();
    return h;
}

void CheckCount(uint32_t count, uint64_t bytesLeft) {
    // The product is formed in 64 bits because a 32-bit count times 16 can overflow 32 bits. A
    // count of 3 needs 48 bytes, so 47 bytes left throw.
    if (uint64_t{count} * RegionDataConverter::kRectangleSize > bytesLeft) {
        throw EndOfDataException("The region data holds fewer rectangles than its count.");
    }
}

template <class Reader>
PolygonRegion ReadRectangles(Reader& r, uint32_t count) {
    std::vector<RectangleF> rectangles;
    rectangles.reserve(std::min<uint32_t>(count, 4096));  // an unchecked count allocates nothing up front
    for (uint32_t i = 0; i < count; ++i) {
        // Each declarator is evaluated before the next one, so the four reads follow the order in
        // the data.
        const int32_t left = r.I32(), top = r.I32(), right = r.I32(), bottom = r.I32();
        // Widths in 64 bits: the difference of two 32-bit values may not fit.
        const float width = static_cast<float>(int64_t{right} - left);
        const float height = static_cast<float>(int64_t{bottom} - top);
        rectangles.push_back({static_cast<float>(left), static_cast<float>(top), width, height});
    }
    // A default-constructed region is infinite and would swallow every union, so the start is a
    // rectangle of no area.
    PolygonRegion region = PolygonRegion::FromRectangle(0, 0, 0, 0);
    region.UnionRectangles(rectangles);
    return region;
}

struct CursorReader {
    ByteCursor& c;
    uint32_t U32() { return c.U32LE(); }
    int32_t I32() { return c.I32LE(); }
};

struct StreamReader {
    BinaryReader& b;
    uint32_t U32() { return b.ReadUInt32(); }
    int32_t I32() { return b.ReadInt32(); }
};

}  // namespace

PolygonRegion RegionDataConverter::ReadRegionData(ByteCursor& reader) {
    CursorReader r{reader};
    const RegionDataHeader header = ReadHeader(r);
    CheckCount(header.count, reader.Remaining());
    return ReadRectangles(r, header.count);
}

PolygonRegion RegionDataConverter::ReadRegionData(BinaryReader& reader) {
    StreamReader r{reader};
    const RegionDataHeader header = ReadHeader(r);
    Stream& stream = reader.BaseStream();
    if (stream.CanSeek()) {
        const int64_t left = stream.Length() - stream.Position();
        // A position behind the end gives a negative difference, which as an unsigned value would
        // let any count pass; it counts as 0 bytes left.
        CheckCount(header.count, left > 0 ? static_cast<uint64_t>(left) : 0);
    }
    return ReadRectangles(r, header.count);
}

std::shared_ptr<graphics::PathGeometry> RegionDataConverter::ToPathGeometry(const PolygonRegion& region) {
    auto geometry = std::make_shared<graphics::PathGeometry>();
    geometry->fillMode = graphics::PathGeometry::kFillAlternate;
    for (std::vector<PointF>& points : region.ToPointArrays()) {
        auto figure = std::make_unique<graphics::PathFigure>();
        figure->closed = true;
        // The arrays belong to the temporary result of ToPointArrays, which lives as long as the
        // loop, so their points can be moved out.
        figure->AddSegment(std::make_unique<graphics::PolylineSegment>(std::move(points)));
        geometry->AddFigure(std::move(figure));
    }
    return geometry;
}

}  // namespace zelkar::graphics::metafile
