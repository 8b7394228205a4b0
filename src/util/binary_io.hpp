/*
 * Turns bytes into typed values and back, either through a stream or directly over memory. In the
 * stream classes the signed and floating-point forms reinterpret the bits of the unsigned ones, so
 * byte order is decided only there. The memory cursor sends its reads through one bounds check
 * before it touches data, and moves its position only after that check passes. None of the three
 * classes owns what it works on, so the stream or the bytes must outlive the object.
 */
#pragma once
// Little-endian binary reader and writer over a stream, and bounds-checked
// readers over byte spans (little- and big-endian) for parsers.

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "util/errors.hpp"
#include "util/stream.hpp"

namespace zelkar {

class BinaryReader {
public:
    explicit BinaryReader(Stream& stream) : stream_(stream) {}
    // Reads here take bytes straight from the stream without buffering, so mixing them with direct
    // use of the stream keeps one common position.
    Stream& BaseStream() { return stream_; }

    uint8_t ReadByte();
    int8_t ReadSByte() { return static_cast<int8_t>(ReadByte()); }
    // Any nonzero byte counts as true, not just 1.
    bool ReadBoolean() { return ReadByte() != 0; }
    int16_t ReadInt16() { return static_cast<int16_t>(ReadUInt16()); }
    uint16_t ReadUInt16();
    int32_t ReadInt32() { return static_cast<int32_t>(ReadUInt32()); }
    uint32_t ReadUInt32();
    int64_t ReadInt64() { return static_cast<int64_t>(ReadUInt64()); }
    uint64_t ReadUInt64();
    // Copies the bit pattern rather than converting the number, so 0x3F800000 becomes 1.0.
    float ReadSingle() { return std::bit_cast<float>(ReadUInt32()); }
    double ReadDouble() { return std::bit_cast<double>(ReadUInt64()); }
    // Exactly count bytes, or EndOfDataException.
    std::vector<uint8_t> ReadBytes(size_t count);
    void ReadExactly(std::span<uint8_t> buffer) { stream_.ReadExactly(buffer); }

private:
    Stream& stream_;
};

class BinaryWriter {
public:
    explicit BinaryWriter(Stream& stream) : stream_(stream) {}
    Stream& BaseStream() { return stream_; }

    // Emits exactly one byte; a wider integer argument would be narrowed silently, so larger
    // values need the sized methods.
    void Write(uint8_t v) { stream_.WriteByte(v); }
    void WriteInt8(int8_t v) { stream_.WriteByte(static_cast<uint8_t>(v)); }
    void WriteUInt16(uint16_t v);
    void WriteInt16(int16_t v) { WriteUInt16(static_cast<uint16_t>(v)); }
    void WriteUInt32(uint32_t v);
    void WriteInt32(int32_t v) { WriteUInt32(static_cast<uint32_t>(v)); }
    void WriteUInt64(uint64_t v);
    void WriteInt64(int64_t v) { WriteUInt64(static_cast<uint64_t>(v)); }
    void WriteSingle(float v) { WriteUInt32(std::bit_cast<uint32_t>(v)); }
    void WriteDouble(double v) { WriteUInt64(std::bit_cast<uint64_t>(v)); }
    void WriteBytes(std::span<const uint8_t> bytes) { stream_.Write(bytes); }

private:
    Stream& stream_;
};

// A bounds-checked cursor over bytes in memory. Every read past the end
// fails with EndOfDataException; nothing reads outside the span.
class ByteCursor {
public:
    ByteCursor() = default;
    explicit ByteCursor(std::span<const uint8_t> data) : data_(data) {}

    size_t Size() const { return data_.size(); }
    size_t Position() const { return pos_; }
    size_t Remaining() const { return data_.size() - pos_; }
    bool AtEnd() const { return pos_ >= data_.size(); }
    std::span<const uint8_t> Data() const { return data_; }

    void Seek(size_t position) {
        // A position equal to the size is allowed and means the cursor is at the end.
        if (position > data_.size()) throw EndOfDataException("Offset beyond the end of the data.");
        pos_ = position;
    }
    // Need checks the count against the remaining bytes first, so the addition cannot wrap around.
    void Skip(size_t count) { Seek(Need(count) + count); }
    // A sub-cursor over [offset, offset + length) of the whole data.
    ByteCursor Sub(size_t offset, size_t length) const {
        // Comparing length with what is left after offset avoids computing offset + length, which
        // could overflow. An empty range at the very end passes.
        if (offset > data_.size() || length > data_.size() - offset) {
            throw EndOfDataException("Range beyond the end of the data.");
        }
        // The new cursor starts at position 0, so its offsets are relative to the range, and this
        // cursor does not move.
        return ByteCursor(data_.subspan(offset, length));
    }
    // Returns a view into the same memory, not a copy, and moves past it.
    std::span<const uint8_t> Bytes(size_t count) {
        const size_t at = Need(count);
        pos_ += count;
        return data_.subspan(at, count);
    }

    uint8_t U8() { return data_[Advance(1)]; }
    int8_t I8() { return static_cast<int8_t>(U8()); }
    uint16_t U16LE() { const size_t p = Advance(2); return static_cast<uint16_t>(data_[p] | (data_[p + 1] << 8)); }
    uint16_t U16BE() { const size_t p = Advance(2); return static_cast<uint16_t>((data_[p] << 8) | data_[p + 1]); }
    int16_t I16LE() { return static_cast<int16_t>(U16LE()); }
    int16_t I16BE() { return static_cast<int16_t>(U16BE()); }
    uint32_t U24BE() {
        const size_t p = Advance(3);
        // The first byte is the most significant: 01 02 03 gives 0x010203, which is 66051.
        return (uint32_t{data_[p]} << 16) | (uint32_t{data_[p + 1]} << 8) | data_[p + 2];
    }
    uint32_t U32LE() {
        const size_t p = Advance(4);
        return uint32_t{data_[p]} | (uint32_t{data_[p + 1]} << 8) | (uint32_t{data_[p + 2]} << 16) | (uint32_t{data_[p + 3]} << 24);
    }
    uint32_t U32BE() {
        const size_t p = Advance(4);
        return (uint32_t{data_[p]} << 24) | (uint32_t{data_[p + 1]} << 16) | (uint32_t{data_[p + 2]} << 8) | uint32_t{data_[p + 3]};
    }
    int32_t I32LE() { return static_cast<int32_t>(U32LE()); }
    int32_t I32BE() { return static_cast<int32_t>(U32BE()); }
    // The low half is read in its own statement because the order of two reads within one
    // expression is not fixed. Each half is checked separately, so if only the second fails the
    // position has already moved by four.
    uint64_t U64LE() { const uint64_t lo = U32LE(); return lo | (uint64_t{U32LE()} << 32); }
    uint64_t U64BE() { const uint64_t hi = U32BE(); return (hi << 32) | U32BE(); }
    float F32LE() { return std::bit_cast<float>(U32LE()); }
    double F64LE() { return std::bit_cast<double>(U64LE()); }

private:
    size_t Need(size_t count) const {
        // Relies on pos_ never exceeding the size; otherwise the unsigned subtraction would wrap
        // and let the read through.
        if (count > data_.size() - pos_) throw EndOfDataException();
        return pos_;
    }
    // Returns the position before the move, which is where the caller's value starts.
    size_t Advance(size_t count) {
        const size_t at = Need(count);
        pos_ += count;
        return at;
    }
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

}  // namespace zelkar
