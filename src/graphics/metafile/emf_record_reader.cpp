/*
 * Turns the bytes at a cursor's position into the numbers, text, shapes and colours held in
 * metafile records. The array readers pass their count and item size to CheckedCount, which throws
 * before the result is sized, and then read the items one by one. ReadPolyPolygon builds on those
 * array readers and takes its per-polygon counts from the data itself. Nothing is kept between
 * calls except the cursor's position, so callers must read fields in record order or seek first.
 */
#include "graphics/metafile/emf_record_reader.hpp"

#include <algorithm>

namespace zelkar::graphics::metafile::EmfRecordReader {

// Compares the count with Remaining() / itemSize instead of multiplying, so a huge count cannot
// overflow. With 10 bytes left and 4-byte items the limit is 10 / 4 = 2: a count of 2 passes and 3
// throws. The cursor does not move, and itemSize must not be 0.
size_t CheckedCount(const ByteCursor& r, int64_t count, size_t itemSize) {
    if (count < 0) throw FormatException("The record declares a negative count.");
    if (count == 0) return 0;
    const uint64_t n = static_cast<uint64_t>(count);
    if (n > r.Remaining() / itemSize) throw EndOfDataException("The record holds fewer items than it declares.");
    return static_cast<size_t>(n);
}

// An offset equal to Size() is accepted: it is the end position, with nothing left to read. A
// negative offset gives the end-of-data error, unlike a negative count.
size_t CheckedOffset(const ByteCursor& record, int64_t offset) {
    if (offset < 0 || static_cast<uint64_t>(offset) > record.Size()) {
        throw EndOfDataException("An offset points outside its record.");
    }
    return static_cast<size_t>(offset);
}

void SeekToOffset(ByteCursor& record, int64_t offset) { record.Seek(CheckedOffset(record, offset)); }

std::vector<int32_t> ReadInt32Array(ByteCursor& r, int64_t count) {
    const size_t n = CheckedCount(r, count, 4);
    std::vector<int32_t> out(n);
    for (auto& v : out) v = r.I32LE();
    return out;
}

// Items take 2 bytes in the data but are widened with their sign to int32_t, so callers get the
// same type as from ReadInt32Array.
std::vector<int32_t> ReadInt16Array(ByteCursor& r, int64_t count) {
    const size_t n = CheckedCount(r, count, 2);
    std::vector<int32_t> out(n);
    for (auto& v : out) v = r.I16LE();
    return out;
}

std::vector<float> ReadSingleArray(ByteCursor& r, int64_t count) {
    const size_t n = CheckedCount(r, count, 4);
    std::vector<float> out(n);
    for (auto& v : out) v = r.F32LE();
    return out;
}

// Exactly count units are kept, NULs included. Cutting at a terminator is left to the caller, as
// GdiFontObject::SetReadFaceName does.
std::u16string ReadUtf16Text(ByteCursor& r, int64_t count) {
    const size_t n = CheckedCount(r, count, 2);
    std::u16string out(n, u'\0');
    for (auto& c : out) c = static_cast<char16_t>(r.U16LE());
    return out;
}

std::u16string ReadByteText(ByteCursor& r, int64_t count) {
    const size_t n = CheckedCount(r, count, 1);
    std::u16string out(n, u'\0');
    for (auto& c : out) c = static_cast<char16_t>(r.U8());
    return out;
}

std::vector<int32_t> ReadByteValues(ByteCursor& r, int64_t count) {
    const size_t n = CheckedCount(r, count, 1);
    std::vector<int32_t> out(n);
    for (auto& v : out) v = r.U8();
    return out;
}

PointF ReadPointL(ByteCursor& r) {
    const int32_t x = r.I32LE();
    const int32_t y = r.I32LE();
    return PointF{static_cast<float>(x), static_cast<float>(y)};
}

PointF ReadPointF(ByteCursor& r) {
    const float x = r.F32LE();
    const float y = r.F32LE();
    return PointF{x, y};
}

SizeF ReadSizeL(ByteCursor& r) {
    const int32_t cx = r.I32LE();
    const int32_t cy = r.I32LE();
    return SizeF{static_cast<float>(cx), static_cast<float>(cy)};
}

// The edges become floats before the subtraction, so opposite extremes cannot overflow int32_t.
// Left 30 and right 10 give x = 10 and width 30 - 10 = 20.
RectangleF ReadRectL(ByteCursor& r) {
    const float left = static_cast<float>(r.I32LE());
    const float top = static_cast<float>(r.I32LE());
    const float right = static_cast<float>(r.I32LE());
    const float bottom = static_cast<float>(r.I32LE());
    const float x = std::min(left, right), y = std::min(top, bottom);
    return RectangleF{x, y, std::max(left, right) - x, std::max(top, bottom) - y};
}

// The last two values are a width and a height, not edges, and negative sizes are passed on
// unchanged.
RectangleF ReadRectF(ByteCursor& r) {
    const float x = r.F32LE();
    const float y = r.F32LE();
    const float w = r.F32LE();
    const float h = r.F32LE();
    return RectangleF{x, y, w, h};
}

// The fourth byte is unused but must be consumed, or the next field would start one byte early.
ArgbColor ReadColorRef(ByteCursor& r) {
    const auto b = r.Bytes(4);
    return ArgbColor(255, b[0], b[1], b[2]);
}

ArgbColor ReadArgb(ByteCursor& r) {
    const auto b = r.Bytes(4);
    return ArgbColor(b[3], b[2], b[1], b[0]);
}

std::vector<PointF> ReadPointFArray(ByteCursor& r, int64_t count) {
    const size_t n = CheckedCount(r, count, 8);
    std::vector<PointF> out(n);
    for (auto& p : out) p = ReadPointF(r);
    return out;
}

std::vector<PointF> ReadPointLArray(ByteCursor& r, int64_t count) {
    const size_t n = CheckedCount(r, count, 8);
    std::vector<PointF> out(n);
    for (auto& p : out) p = ReadPointL(r);
    return out;
}

std::vector<PointF> ReadPointSArray(ByteCursor& r, int64_t count) {
    const size_t n = CheckedCount(r, count, 4);
    std::vector<PointF> out(n);
    for (auto& p : out) {
        const int16_t x = r.I16LE();
        const int16_t y = r.I16LE();
        p = PointF{static_cast<float>(x), static_cast<float>(y)};
    }
    return out;
}

namespace {

// Each point count is checked when its polygon is reached, against the bytes the earlier polygons
// left. Counts of 3 and 4 take 7 * 4 = 28 bytes as short points and 7 * 8 = 56 as long ones.
std::vector<std::vector<PointF>> ReadPolyPolygon(ByteCursor& r, bool shortPoints) {
    const int32_t polygons = r.I32LE();
    r.I32LE();  // total point count
    const std::vector<int32_t> counts = ReadInt32Array(r, polygons);
    std::vector<std::vector<PointF>> out;
    out.reserve(counts.size());
    for (const int32_t count : counts) {
        out.push_back(shortPoints ? ReadPointSArray(r, count) : ReadPointLArray(r, count));
    }
    return out;
}

}  // namespace

std::vector<std::vector<PointF>> ReadPolyPolygonL(ByteCursor& r) { return ReadPolyPolygon(r, false); }
std::vector<std::vector<PointF>> ReadPolyPolygonS(ByteCursor& r) { return ReadPolyPolygon(r, true); }

AffineMatrix ReadXForm(ByteCursor& r) {
    // The reads are separate statements because C++ does not fix the order in which constructor
    // arguments in parentheses are evaluated.
    const float m11 = r.F32LE();
    const float m12 = r.F32LE();
    const float m21 = r.F32LE();
    const float m22 = r.F32LE();
    const float dx = r.F32LE();
    const float dy = r.F32LE();
    return AffineMatrix(m11, m12, m21, m22, dx, dy);
}

// Zero denominators are accepted here; they fail only when ExtentScale::Apply is called.
ExtentScale ReadExtentScale(ByteCursor& r) {
    ExtentScale s;
    s.XNum = r.I32LE();
    s.XDenom = r.I32LE();
    s.YNum = r.I32LE();
    s.YDenom = r.I32LE();
    return s;
}

}  // namespace zelkar::graphics::metafile::EmfRecordReader
