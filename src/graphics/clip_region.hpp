#pragma once
// The drawing facade's path object, its clip-region record and the
// conversion of path geometries into raster-layer paths.

#include <cstdint>

#include "graphics/path_geometry.hpp"
#include "platform/raster/path.hpp"
#include "platform/raster/region.hpp"
#include "util/lists.hpp"

namespace zelkar::graphics {

class GraphicsPath {
public:
    // Empty, even-odd fill.
    GraphicsPath() { path_.SetFillType(raster::FillType::EvenOdd); }
    // A copy of the path, fill rule included.
    explicit GraphicsPath(const raster::Path& path) : path_(path) {}

    // The closed clockwise rectangle (x, y) to (x + width, y + height).
    void AddRectangle(float x, float y, float width, float height);
    void Dispose() { path_.Reset(); }

    const raster::Path& NativePath() const { return path_; }
    raster::Path& NativePath() { return path_; }

private:
    raster::Path path_;
};

// The current clip of a graphics context: a pixel region and the path that
// describes it, as long as no real region operation has changed it.
class ClipRegion {
public:
    static constexpr int32_t kInfiniteOrigin = -4194304;
    static constexpr int32_t kInfiniteSize = 8388608;

    // The infinite clip.
    ClipRegion();
    // The area of the path (limited to its bounds rounded outwards); the path is copied.
    explicit ClipRegion(const GraphicsPath& path);

    ClipRegion Clone() const { return *this; }
    // The path; an invalid-operation failure once the path no longer describes the region.
    const GraphicsPath& GetPath() const;
    bool IsPathInvalid() const { return pathInvalid_; }
    const raster::Region& NativeRegion() const { return region_; }

    // Combine in place; an absent other region is an argument-null failure.
    void Intersect(const ClipRegion* other);
    void Union(const ClipRegion* other);
    void Xor(const ClipRegion* other);
    // This minus other.
    void Exclude(const ClipRegion* other);
    // Other minus this.
    void Complement(const ClipRegion* other);

private:
    void Combine(const ClipRegion* other, raster::RegionOp op);
    raster::Region region_;
    GraphicsPath path_;
    bool pathInvalid_ = false;
};

struct RasterPathConverter {
    // Winding fill for fill mode 1, even-odd otherwise.
    static raster::Path ToRasterPath(PathGeometry& geometry);
    // A move after the first verb.
    static bool HasSeveralContours(const raster::Path& path);
    // The polygon of a path: the sampled first contour when it has curves,
    // else every point (near-duplicates dropped). Empty when several
    // contours are not allowed and there are several.
    static PointFList FlattenToPoints(const raster::Path& path, bool severalAllowed);
};

}  // namespace zelkar::graphics
