#pragma once
// Byte-level access used by the CFF reader and writers: a bounds-checked
// reader over one CFF program held in memory, and a big-endian writer over a
// stream.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "util/errors.hpp"
#include "util/stream.hpp"

namespace zelkar::fonts {

// Reads one CFF program. Offsets are relative to the first byte of the
// program (the base); nothing outside the program is ever read.
class CffStreamReader {
public:
    explicit CffStreamReader(std::span<const uint8_t> program) : data_(program) {}

    size_t Position() const { return pos_; }
    size_t Length() const { return data_.size(); }
    size_t Remaining() const { return data_.size() - pos_; }

    // Moves to base + offset; an offset outside the program is an end-of-data failure.
    void Seek(int64_t offset);
    // One byte; end-of-data failure at the end of the program.
    uint8_t ReadByte();
    uint16_t ReadUInt16();
    // One INDEX offset of offSize (1-4) bytes, most significant first.
    uint32_t ReadOffset(int offSize);
    // Up to count bytes: a run that reaches the end returns what is left.
    std::vector<uint8_t> ReadBytes(uint64_t count);

private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

// Writes numbers most significant byte first.
class BigEndianWriter {
public:
    explicit BigEndianWriter(Stream& stream) : stream_(stream) {}
    Stream& BaseStream() { return stream_; }

    void WriteByte(uint8_t v) { stream_.WriteByte(v); }
    void WriteBytes(std::span<const uint8_t> bytes) { stream_.Write(bytes); }
    void WriteUInt16(uint16_t v);
    void WriteInt16(int16_t v) { WriteUInt16(static_cast<uint16_t>(v)); }
    void WriteUInt24(uint32_t v);
    void WriteUInt32(uint32_t v);
    void WriteInt32(int32_t v) { WriteUInt32(static_cast<uint32_t>(v)); }
    // The low offSize bytes of v (offSize 1-4).
    void WriteOffset(uint32_t v, int offSize);

private:
    Stream& stream_;
};

}  // namespace zelkar::fonts
