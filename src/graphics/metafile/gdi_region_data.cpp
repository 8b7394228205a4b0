/*
 * Reads a region from either metafile format into a list of rectangles and a bounding box, and
 * makes the pens that outline regions. A WMF region comes as scans, horizontal bands that each
 * hold pairs of left and right edges, and each pair becomes one rectangle; an EMF region lists its
 * rectangles directly.
 */
#include "graphics/metafile/gdi_region_data.hpp"

#include "graphics/metafile/emf_record_reader.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics::metafile {

void GdiRegionData::ReadWmfRegion(ByteCursor& r) {
    rectangles_.clear();
    r.Skip(2 + 2 + 4 + 2);  // nextInChain, ObjectType, ObjectCount, RegionSize
    const int16_t scans = r.I16LE();
    if (scans < 0) throw FormatException("The region declares a negative scan count.");
    r.Skip(2);  // maxScan
    // Declarators are evaluated in the order written, so the reads follow the stream; as arguments
    // of one function call they would have no fixed order.
    const float left = r.I16LE(), top = r.I16LE(), right = r.I16LE(), bottom = r.I16LE();
    bounds_ = RectangleF{left, top, right - left, bottom - top};
    for (int16_t s = 0; s < scans; ++s) {
        const uint16_t count = r.U16LE();
        const float scanTop = r.U16LE(), scanBottom = r.U16LE();
        // The count is in 16-bit coordinates, two to a pair of 4 bytes. A count of 4 gives two
        // rectangles with the same top and bottom.
        const size_t pairs = EmfRecordReader::CheckedCount(r, count / 2, 4);
        for (size_t i = 0; i < pairs; ++i) {
            const float l = r.U16LE(), rr = r.U16LE();
            rectangles_.push_back(RectangleF{l, scanTop, rr - l, scanBottom - scanTop});
        }
        r.Skip(2);  // Count2
    }
}

void GdiRegionData::ReadRegionData(ByteCursor& r) {
    rectangles_.clear();
    r.I32LE();  // size
    r.I32LE();  // type
    const int32_t count = r.I32LE();
    r.I32LE();  // region size
    bounds_ = EmfRecordReader::ReadRectL(r);
    // Must come before the reserve, which would otherwise allocate for whatever count the record
    // claims.
    const size_t n = EmfRecordReader::CheckedCount(r, count, 16);
    rectangles_.reserve(n);
    for (size_t i = 0; i < n; ++i) rectangles_.push_back(EmfRecordReader::ReadRectL(r));
}

std::shared_ptr<Pen> RegionFramePen(std::shared_ptr<Brush> brush, int32_t width) {
    if (!brush) return nullptr;
    return Pen::FromBrush(std::move(brush), width > 0 ? static_cast<float>(width) : 1.0f);
}

std::shared_ptr<Pen> RegionInvertPen() {
    return Pen::FromBrush(std::make_shared<SolidBrush>(ArgbColor::FromArgb(0xFF000000u)), 1);
}

}  // namespace zelkar::graphics::metafile
