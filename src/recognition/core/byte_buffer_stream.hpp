#pragma once
// A growable in-memory byte stream with 32-bit positions inside: the buffer
// grows geometrically (at least doubling, never below 256 bytes), and a
// position beyond the length leaves a zero-filled gap when written.

#include <cstdint>
#include <span>
#include <vector>

#include "util/stream.hpp"

namespace zelkar::recognition {

class ByteBufferStream final : public Stream {
public:
    // ArgumentOutOfRangeException for a negative capacity.
    explicit ByteBufferStream(int32_t capacity = 0);

    bool CanRead() const override { return open_; }
    bool CanSeek() const override { return open_; }
    bool CanWrite() const override { return writable_; }
    // ObjectDisposedException after Close (also Position).
    int64_t Length() const override;
    int64_t Position() const override;
    // ArgumentOutOfRangeException outside 0 .. 2^31 - 1.
    void SetPosition(int64_t position) override;
    // IOException for a target before the start (or past 2^31 - 1),
    // ArgumentException for an unknown origin.
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    void SetLength(int64_t length) override;
    size_t Read(std::span<uint8_t> buffer) override;
    void Write(std::span<const uint8_t> buffer) override;
    void Flush() override {}
    void Close() override { Dispose(true); }
    bool IsClosed() const override { return !open_; }

    // buffer.data() null: ArgumentNullException; negative offset or count:
    // ArgumentOutOfRangeException; fewer than count bytes after offset:
    // ArgumentException.
    int32_t Read(std::span<uint8_t> buffer, int32_t offset, int32_t count);
    void Write(std::span<const uint8_t> buffer, int32_t offset, int32_t count);
    // The next byte, or -1 at or past the length.
    int ReadByte();
    void WriteByte(uint8_t value);

    int32_t Capacity() const { return capacity_; }
    bool IsExposable() const { return exposable_; }
    // NotSupportedException when not expandable and c differs from the
    // capacity; ArgumentOutOfRangeException below the length.
    void SetCapacity(int32_t capacity);
    // True when a new buffer was made; IOException for a negative need.
    bool EnsureCapacity(int64_t needed);
    void Dispose(bool disposing);
    // The first Length bytes.
    std::vector<uint8_t> ToArray() const;

private:
    void CheckOpen() const;
    void CheckWritable() const;
    static void CheckArguments(const void* data, size_t size, int32_t offset, int32_t count);
    void Clear(int32_t from, int32_t to);

    std::vector<uint8_t> buffer_;
    int32_t origin_ = 0;
    int32_t position_ = 0;
    int32_t length_ = 0;
    int32_t capacity_ = 0;
    bool expandable_ = true;
    bool writable_ = true;
    bool exposable_ = true;
    bool open_ = true;
};

}  // namespace zelkar::recognition
