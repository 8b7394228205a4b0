/*
 * Assembles and splits integers by explicit shifts, lowest byte first, so the stream layout does
 * not depend on the host's byte order. The 64-bit forms are two 32-bit halves, low half first.
 */
#include "util/binary_io.hpp"

#include <algorithm>

namespace zelkar {

uint8_t BinaryReader::ReadByte() {
    // The stream reports its end as a negative value, which becomes an exception before the cast
    // could turn it into a valid byte.
    const int b = stream_.ReadByte();
    if (b < 0) throw EndOfDataException();
    return static_cast<uint8_t>(b);
}

uint16_t BinaryReader::ReadUInt16() {
    uint8_t b[2];
    stream_.ReadExactly(b);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t BinaryReader::ReadUInt32() {
    uint8_t b[4];
    stream_.ReadExactly(b);
    return uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
}

uint64_t BinaryReader::ReadUInt64() {
    // A separate statement fixes the order; operands of | may be evaluated in either order, which
    // could swap the halves.
    const uint64_t lo = ReadUInt32();
    return lo | (uint64_t{ReadUInt32()} << 32);
}

std::vector<uint8_t> BinaryReader::ReadBytes(size_t count) {
    // Read in bounded chunks so a huge count from data cannot allocate up front.
    std::vector<uint8_t> out;
    constexpr size_t kChunk = 1 << 16;
    while (out.size() < count) {
        // A count of 70000 is read as 65536 and then 4464 bytes.
        const size_t step = std::min(kChunk, count - out.size());
        const size_t at = out.size();
        out.resize(at + step);
        if (stream_.ReadFully(std::span<uint8_t>(out.data() + at, step)) != step) throw EndOfDataException();
    }
    return out;
}

void BinaryWriter::WriteUInt16(uint16_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    stream_.Write(b);
}

void BinaryWriter::WriteUInt32(uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 24)};
    stream_.Write(b);
}

void BinaryWriter::WriteUInt64(uint64_t v) {
    WriteUInt32(static_cast<uint32_t>(v));
    WriteUInt32(static_cast<uint32_t>(v >> 32));
}

}  // namespace zelkar
