/*
 * Turns the parameter bytes of WMF records into points, rectangles, colours and scales, reading in
 * stored order from the caller's cursor. Each reader leaves the cursor behind what it took, so
 * calls must follow the field order of the record. Arrays and colours are handed to the EMF
 * reader; the field orders peculiar to WMF are resolved here.
 */
#include "graphics/metafile/wmf_record_reader.hpp"

#include "graphics/metafile/emf_record_reader.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics::metafile::WmfRecordReader {

namespace {

// Rectangles are not normalised: a right below the left gives a negative width.
RectangleF FromEdges(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    // The edges are promoted to int before the subtraction, so 16 bits cannot overflow: left
    // -32768 and right 32767 give a width of 65535.
    return RectangleF{static_cast<float>(left), static_cast<float>(top), static_cast<float>(right - left),
                      static_cast<float>(bottom - top)};
}

}  // namespace

std::vector<int32_t> ReadInt16Array(ByteCursor& r, int64_t count) {
    return EmfRecordReader::ReadInt16Array(r, count);
}

PointF ReadPointYX(ByteCursor& r) {
    const int16_t y = r.I16LE();
    const int16_t x = r.I16LE();
    return PointF{static_cast<float>(x), static_cast<float>(y)};
}

RectangleF ReadRectLTRB(ByteCursor& r) {
    const int16_t left = r.I16LE();
    const int16_t top = r.I16LE();
    const int16_t right = r.I16LE();
    const int16_t bottom = r.I16LE();
    return FromEdges(left, top, right, bottom);
}

RectangleF ReadRectBRTL(ByteCursor& r) {
    const int16_t bottom = r.I16LE();
    const int16_t right = r.I16LE();
    const int16_t top = r.I16LE();
    const int16_t left = r.I16LE();
    return FromEdges(left, top, right, bottom);
}

// The size words are taken as they stand, without subtracting edges: the words 20, 30, 5, 7 become
// X 7, Y 5, width 30, height 20.
RectangleF ReadRectReversed(ByteCursor& r) {
    const int16_t v0 = r.I16LE();
    const int16_t v1 = r.I16LE();
    const int16_t v2 = r.I16LE();
    const int16_t v3 = r.I16LE();
    return RectangleF{static_cast<float>(v3), static_cast<float>(v2), static_cast<float>(v1),
                      static_cast<float>(v0)};
}

ArgbColor ReadColorRef(ByteCursor& r) { return EmfRecordReader::ReadColorRef(r); }

std::vector<PointF> ReadPointXYArray(ByteCursor& r, int64_t count) {
    return EmfRecordReader::ReadPointSArray(r, count);
}

std::vector<std::vector<PointF>> ReadPolyPolygon(ByteCursor& r) {
    const uint16_t polygons = r.U16LE();
    const std::vector<int32_t> counts = ReadInt16Array(r, polygons);
    int64_t total = 0;
    for (const int32_t count : counts) {
        if (count < 0) throw FormatException("A polygon declares a negative point count.");
        total += count;
    }
    // Called for its failure only. Counts that would each fit but together exceed the record are
    // refused before the point lists are reserved; counts of 3 and 5 need 32 bytes.
    EmfRecordReader::CheckedCount(r, total, 4);
    std::vector<std::vector<PointF>> out;
    out.reserve(counts.size());
    for (const int32_t count : counts) out.push_back(ReadPointXYArray(r, count));
    return out;
}

ExtentScale ReadExtentScale(ByteCursor& r) {
    ExtentScale s;
    s.YDenom = r.I16LE();
    s.YNum = r.I16LE();
    s.XDenom = r.I16LE();
    s.XNum = r.I16LE();
    return s;
}

}  // namespace zelkar::graphics::metafile::WmfRecordReader
