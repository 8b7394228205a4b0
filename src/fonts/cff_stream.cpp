/*
 * Implements the bounds-checked reads over an in-memory program and the big-endian number writes
 * to a stream. ReadUInt16 and ReadOffset are built on ReadByte, so running out of data inside a
 * number throws from there, while ReadBytes shortens its result instead. WriteOffset picks the
 * writer for a given width and is the counterpart of ReadOffset.
 */
#include "fonts/cff_stream.hpp"

#include <algorithm>

namespace zelkar::fonts {

void CffStreamReader::Seek(int64_t offset) {
    // The end itself is a valid position: Seek(Length()) succeeds and the next ReadByte throws.
    if (offset < 0 || static_cast<uint64_t>(offset) > data_.size()) {
        throw EndOfDataException("CFF offset beyond the end of the font program.");
    }
    pos_ = static_cast<size_t>(offset);
}

uint8_t CffStreamReader::ReadByte() {
    if (pos_ >= data_.size()) throw EndOfDataException("Unexpected end of the CFF font program.");
    return data_[pos_++];
}

uint16_t CffStreamReader::ReadUInt16() {
    // The high byte is read in its own statement because C++ does not fix the order in which the
    // operands of | are evaluated.
    const uint16_t hi = ReadByte();
    return static_cast<uint16_t>((hi << 8) | ReadByte());
}

uint32_t CffStreamReader::ReadOffset(int offSize) {
    uint32_t v = 0;
    for (int i = 0; i < offSize; ++i) v = (v << 8) | ReadByte();
    return v;
}

std::vector<uint8_t> CffStreamReader::ReadBytes(uint64_t count) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, Remaining()));
    std::vector<uint8_t> out(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
                             data_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
    pos_ += n;
    return out;
}

void BigEndianWriter::WriteUInt16(uint16_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    stream_.Write(b);
}

void BigEndianWriter::WriteUInt24(uint32_t v) {
    const uint8_t b[3] = {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    stream_.Write(b);
}

void BigEndianWriter::WriteUInt32(uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                          static_cast<uint8_t>(v)};
    stream_.Write(b);
}

// Bits above the chosen width are dropped without an error, so offSize has to suit the largest
// offset written.
void BigEndianWriter::WriteOffset(uint32_t v, int offSize) {
    switch (offSize) {
        case 1: WriteByte(static_cast<uint8_t>(v)); break;
        case 2: WriteUInt16(static_cast<uint16_t>(v)); break;
        case 3: WriteUInt24(v); break;
        case 4: WriteUInt32(v); break;
        default: throw InvalidOperationException("CFF offset size must be 1 to 4.");
    }
}

}  // namespace zelkar::fonts
