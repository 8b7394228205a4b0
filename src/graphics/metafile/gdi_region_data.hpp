#pragma once
// A region as the region records carry it: the rectangles whose union it is
// and its bounding rectangle, read from a WMF Region object or an EMF
// RegionData structure.

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/brushes.hpp"
#include "graphics/metafile/gdi_object.hpp"
#include "util/binary_io.hpp"
#include "util/value_types.hpp"

namespace zelkar::graphics::metafile {

class GdiRegionData final : public GdiObject {
public:
    int32_t GetKind() const override { return GdiObjectKind::kRegion; }

    // Replace the rectangles and the bounds. Counts are checked against the
    // bytes left before anything is read; a negative scan count fails.
    void ReadWmfRegion(ByteCursor& reader);
    void ReadRegionData(ByteCursor& reader);

    const std::vector<RectangleF>& Rectangles() const { return rectangles_; }
    const RectangleF& Bounds() const { return bounds_; }

private:
    std::vector<RectangleF> rectangles_;
    RectangleF bounds_{};
};

// The outline of the frame-region records: none for a null brush, at least
// one unit wide.
std::shared_ptr<Pen> RegionFramePen(std::shared_ptr<Brush> brush, int32_t width);
// The outline of the invert-region records: black, one unit wide.
std::shared_ptr<Pen> RegionInvertPen();

}  // namespace zelkar::graphics::metafile
