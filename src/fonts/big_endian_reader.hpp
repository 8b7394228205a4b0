#pragma once
// Big-endian reader over a font file stream. Every read that runs past the
// end of the stream fails with EndOfDataException.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "util/errors.hpp"
#include "util/stream.hpp"

namespace zelkar::fonts {

class BigEndianReader {
public:
    explicit BigEndianReader(std::shared_ptr<Stream> stream) : stream_(std::move(stream)) {
        if (!stream_) ThrowArgumentNull("stream");
    }

    Stream& BaseStream() { return *stream_; }
    const std::shared_ptr<Stream>& SharedStream() const { return stream_; }
    int64_t Position() const { return stream_->Position(); }
    int64_t Length() const { return stream_->Length(); }
    int64_t Remaining() const { return stream_->Length() - stream_->Position(); }
    void Seek(int64_t position) {
        if (position < 0 || position > stream_->Length()) throw EndOfDataException("Offset beyond the end of the font data.");
        stream_->SetPosition(position);
    }
    void Skip(int64_t count) { Seek(Position() + count); }

    uint8_t ReadByte() {
        Fill(1);
        return scratch_[0];
    }
    int8_t ReadInt8() { return static_cast<int8_t>(ReadByte()); }
    uint16_t ReadUInt16() {
        Fill(2);
        return static_cast<uint16_t>((scratch_[0] << 8) | scratch_[1]);
    }
    int16_t ReadInt16() { return static_cast<int16_t>(ReadUInt16()); }
    uint32_t ReadUInt24() {
        Fill(3);
        return (uint32_t{scratch_[0]} << 16) | (uint32_t{scratch_[1]} << 8) | scratch_[2];
    }
    uint32_t ReadUInt32() {
        Fill(4);
        return (uint32_t{scratch_[0]} << 24) | (uint32_t{scratch_[1]} << 16) | (uint32_t{scratch_[2]} << 8) |
               uint32_t{scratch_[3]};
    }
    int32_t ReadInt32() { return static_cast<int32_t>(ReadUInt32()); }
    uint64_t ReadUInt64() {
        const uint64_t hi = ReadUInt32();
        return (hi << 32) | ReadUInt32();
    }
    int64_t ReadInt64() { return static_cast<int64_t>(ReadUInt64()); }
    // 16.16 fixed-point and 2.14 numbers.
    double ReadFixed() { return ReadInt32() / 65536.0; }
    double ReadF2Dot14() { return ReadInt16() / 16384.0; }
    // A four-byte tag as text.
    std::string ReadTag() {
        Fill(4);
        return std::string(reinterpret_cast<const char*>(scratch_), 4);
    }
    // Exactly count bytes; checked against the bytes left before allocating.
    std::vector<uint8_t> ReadBytes(int64_t count) {
        if (count < 0 || count > Remaining()) throw EndOfDataException("Length beyond the end of the font data.");
        std::vector<uint8_t> out(static_cast<size_t>(count));
        stream_->ReadExactly(out);
        return out;
    }

private:
    void Fill(size_t n) { stream_->ReadExactly(std::span<uint8_t>(scratch_, n)); }
    std::shared_ptr<Stream> stream_;
    uint8_t scratch_[8] = {};
};

}  // namespace zelkar::fonts
