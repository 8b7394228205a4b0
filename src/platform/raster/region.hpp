#pragma once
// Pixel regions: sets of whole pixels kept as y-x banded rectangles (pixman).
// They serve as clip of the canvas and as the clip region of the graphics
// layer, and give the non-anti-aliased coverage of paths.

#include <pixman.h>

#include <cstdint>
#include <vector>

#include "platform/raster/geometry.hpp"
#include "platform/raster/path.hpp"

namespace zelkar::raster {

// How a new area combines with the current one ("this op other").
enum class RegionOp : uint8_t {
    Difference,         // this minus other
    Intersect,          // this and other
    Union,              // this or other
    Xor,                // in exactly one of them
    ReverseDifference,  // other minus this
    Replace,            // other
};

class Region {
public:
    Region();
    explicit Region(const IRect& rect);
    Region(const Region& other);
    Region(Region&& other) noexcept;
    Region& operator=(const Region& other);
    Region& operator=(Region&& other) noexcept;
    ~Region();

    // Each returns whether the result is non-empty.
    bool SetEmpty();
    bool SetRect(const IRect& rect);
    bool SetRects(const std::vector<IRect>& rects);
    // The pixels of the path (pixel-centre rule, see Rasterize) that lie in clip.
    bool SetPath(const Path& path, const Region& clip);
    bool Op(const Region& other, RegionOp op);
    bool Op(const IRect& rect, RegionOp op);

    bool IsEmpty() const;
    bool IsRect() const;  // exactly one rectangle
    IRect Bounds() const;
    int RectCount() const;
    std::vector<IRect> Rects() const;
    void Translate(int32_t dx, int32_t dy);
    bool Contains(int32_t x, int32_t y) const;
    // False when either region is empty.
    bool Contains(const Region& other) const;
    bool Contains(const IRect& rect) const;
    bool Intersects(const Region& other) const;
    friend bool operator==(const Region& a, const Region& b);

    const pixman_region32_t* Native() const { return &r_; }
    pixman_region32_t* Native() { return &r_; }

private:
    pixman_region32_t r_;
};

// The pixels covered by a path without anti-aliasing, limited to bounds:
// pixel (i, j) is covered when its centre (i + 0.5, j + 0.5) is inside the
// path by its fill type. A centre exactly on an edge counts as inside for a
// left or top edge and outside for a right or bottom one, so shapes that share
// an edge never both cover a pixel. Curves are flattened first.
Region Rasterize(const Path& path, const IRect& bounds);

}  // namespace zelkar::raster
