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
    // The stream's length is taken once: font data does not change while it is read.
    // Position is tracked here, so reads and seeks within the buffer of a file
    // stream cost no system call.
    explicit BigEndianReader(std::shared_ptr<Stream> stream) : stream_(std::move(stream)) {
        if (!stream_) ThrowArgumentNull("stream");
        length_ = stream_->Length();
        position_ = stream_->Position();
    }

    // Direct use of the stream makes the reader ask it for its position again.
    Stream& BaseStream() {
        synced_ = false;
        return *stream_;
    }
    const std::shared_ptr<Stream>& SharedStream() const {
        synced_ = false;
        return stream_;
    }
    int64_t Position() const {
        Sync();
        return position_;
    }
    int64_t Length() const { return length_; }
    int64_t Remaining() const { return length_ - Position(); }
    void Seek(int64_t position) {
        if (position < 0 || position > length_) throw EndOfDataException("Offset beyond the end of the font data.");
        Sync();
        if (position == position_) return;
        stream_->SetPosition(position);
        position_ = position;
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
        ReadInto(out);
        return out;
    }

private:
    void Sync() const {
        if (synced_) return;
        position_ = stream_->Position();
        synced_ = true;
    }
    void ReadInto(std::span<uint8_t> out) {
        Sync();
        if (static_cast<int64_t>(out.size()) > length_ - position_)
            throw EndOfDataException("Unable to read beyond the end of the font data.");
        try {
            stream_->ReadExactly(out);
        } catch (...) {
            synced_ = false;
            throw;
        }
        position_ += static_cast<int64_t>(out.size());
    }
    void Fill(size_t n) { ReadInto(std::span<uint8_t>(scratch_, n)); }

    std::shared_ptr<Stream> stream_;
    int64_t length_ = 0;
    mutable int64_t position_ = 0;
    mutable bool synced_ = true;
    uint8_t scratch_[8] = {};
};

}  // namespace zelkar::fonts
