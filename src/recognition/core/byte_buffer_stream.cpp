/*
 * Keeps a byte vector whose size equals capacity_, and moves position_ and length_ through it with
 * checked 64-bit arithmetic before narrowing to 32 bits. Reads stop at length_, while writes may
 * start beyond it and extend it. Bytes between length_ and capacity_ can be left over from a
 * longer past content, so a step that raises length_ over them must either zero them or overwrite
 * them. A freshly grown buffer is zeroed already, which is why the growing methods track whether
 * EnsureCapacity made a new one.
 */
#include "recognition/core/byte_buffer_stream.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "util/errors.hpp"

namespace zelkar::recognition {
namespace {
// Held as int64_t so that sums and comparisons against it are done in 64 bits and cannot wrap.
constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
}

ByteBufferStream::ByteBufferStream(int32_t capacity) {
    if (capacity < 0) ThrowArgumentOutOfRange("capacity", "A capacity cannot be negative.");
    buffer_.assign(static_cast<size_t>(capacity), 0);
    capacity_ = capacity;
}

void ByteBufferStream::CheckOpen() const {
    if (!open_) throw ObjectDisposedException("The stream is closed.");
}

// Dispose clears writable_ as well, so SetLength, which does not call CheckOpen itself, still
// refuses a closed stream here.
void ByteBufferStream::CheckWritable() const {
    if (!writable_) throw NotSupportedException("The stream does not support writing.");
}

void ByteBufferStream::CheckArguments(const void* data, size_t size, int32_t offset, int32_t count) {
    if (data == nullptr) ThrowArgumentNull("buffer");
    if (offset < 0) ThrowArgumentOutOfRange("offset", "The offset cannot be negative.");
    if (count < 0) ThrowArgumentOutOfRange("count", "The count cannot be negative.");
    // Subtracting in 64 bits keeps an offset beyond the end negative, so it fails too. With size
    // 10, offset 8 and count 3, 2 bytes remain and the call throws.
    if (static_cast<int64_t>(size) - offset < count) {
        ThrowArgument("count", "The offset and count reach past the end of the buffer.");
    }
}

// An empty or reversed range does nothing; `to` must not exceed the capacity.
void ByteBufferStream::Clear(int32_t from, int32_t to) {
    if (to > from) std::fill(buffer_.begin() + from, buffer_.begin() + to, uint8_t{0});
}

int64_t ByteBufferStream::Length() const {
    CheckOpen();
    return length_ - origin_;
}

int64_t ByteBufferStream::Position() const {
    CheckOpen();
    return position_ - origin_;
}

void ByteBufferStream::SetPosition(int64_t position) {
    CheckOpen();
    if (position < 0 || position > kMax - origin_) ThrowArgumentOutOfRange("position", "A position is 0 to 2^31 - 1.");
    position_ = static_cast<int32_t>(origin_ + position);
}

int64_t ByteBufferStream::Seek(int64_t offset, SeekOrigin origin) {
    CheckOpen();
    // Bounding the offset first keeps the 64-bit sums below from overflowing.
    if (offset > kMax) ThrowArgumentOutOfRange("offset", "An offset is at most 2^31 - 1.");
    int64_t target = 0;
    switch (origin) {
        case SeekOrigin::Begin: target = origin_ + offset; break;
        case SeekOrigin::Current: target = position_ + offset; break;
        // With length 10, an offset of -4 gives position 6. A target beyond the length is
        // accepted; reads there return nothing until a write extends the stream.
        case SeekOrigin::End: target = length_ + offset; break;
        default: ThrowArgument("origin", "Unknown seek origin.");
    }
    // A target past 2^31 - 1 would wrap below the start in 32 bits.
    if (target < origin_ || target > kMax) throw IOException("An attempt was made to move the position before the beginning of the stream.");
    position_ = static_cast<int32_t>(target);
    return position_;
}

bool ByteBufferStream::EnsureCapacity(int64_t needed) {
    if (needed < 0 || needed > kMax) throw IOException("Stream was too long.");
    if (needed <= capacity_) return false;
    // Capacity 0 with a need of 10 becomes 256, and 300 with a need of 301 becomes 600. Doubling
    // is done in 64 bits and then capped at kMax.
    const int64_t grown = std::min<int64_t>(std::max<int64_t>({needed, 256, 2 * static_cast<int64_t>(capacity_)}), kMax);
    SetCapacity(static_cast<int32_t>(grown));
    return true;
}

void ByteBufferStream::SetCapacity(int32_t capacity) {
    CheckOpen();
    if (capacity != capacity_ && !expandable_) throw NotSupportedException("The stream's capacity cannot change.");
    // Also rejects negative values, since length_ is never below 0.
    if (capacity < length_) ThrowArgumentOutOfRange("capacity", "The capacity is below the length.");
    if (capacity == capacity_) return;
    // The new buffer starts as zeros and only the first length_ bytes are copied, so everything
    // past the length is zero after a change of capacity.
    std::vector<uint8_t> fresh(static_cast<size_t>(capacity), 0);
    std::copy(buffer_.begin(), buffer_.begin() + length_, fresh.begin());
    buffer_ = std::move(fresh);
    capacity_ = capacity;
}

void ByteBufferStream::SetLength(int64_t length) {
    CheckWritable();
    if (length < 0 || length > kMax || length > kMax - origin_) ThrowArgumentOutOfRange("length", "A length is 0 to 2^31 - 1.");
    const int32_t newLength = static_cast<int32_t>(origin_ + length);
    const bool grew = EnsureCapacity(newLength);
    // Without a new buffer, bytes left from before an earlier shortening would reappear in the
    // extended part.
    if (!grew && newLength > length_) Clear(length_, newLength);
    length_ = newLength;
    if (position_ > newLength) position_ = newLength;
}

int32_t ByteBufferStream::Read(std::span<uint8_t> buffer, int32_t offset, int32_t count) {
    CheckOpen();
    CheckArguments(buffer.data(), buffer.size(), offset, count);
    // A position past the length makes the difference negative; the outer max turns that into a
    // read of 0 bytes.
    const int32_t n = std::max(0, std::min(count, length_ - position_));
    if (n == 0) return 0;
    std::memcpy(buffer.data() + offset, buffer_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

size_t ByteBufferStream::Read(std::span<uint8_t> buffer) {
    uint8_t none = 0;
    // An empty span may have a null pointer, which CheckArguments would reject; a dummy address
    // with size 0 lets it read 0 bytes.
    if (buffer.data() == nullptr) buffer = std::span<uint8_t>(&none, 0);
    const auto count = static_cast<int32_t>(std::min<size_t>(buffer.size(), static_cast<size_t>(kMax)));
    return static_cast<size_t>(Read(buffer, 0, count));
}

void ByteBufferStream::Write(std::span<const uint8_t> buffer, int32_t offset, int32_t count) {
    CheckOpen();
    CheckWritable();
    CheckArguments(buffer.data(), buffer.size(), offset, count);
    const int64_t end = static_cast<int64_t>(position_) + count;
    if (end > kMax) throw IOException("Stream was too long.");
    if (end > length_) {
        bool grew = false;
        if (end > capacity_) grew = EnsureCapacity(end);
        // Needed only when the position lies past the length. A write starting at or before the
        // length covers every newly included byte itself. A count of 0 past the length still
        // extends the stream with zeros.
        if (!grew && position_ > length_) Clear(length_, static_cast<int32_t>(end));
        length_ = static_cast<int32_t>(end);
    }
    if (count > 0) std::memcpy(buffer_.data() + position_, buffer.data() + offset, static_cast<size_t>(count));
    position_ = static_cast<int32_t>(end);
}

void ByteBufferStream::Write(std::span<const uint8_t> buffer) {
    const uint8_t none = 0;
    if (buffer.data() == nullptr) buffer = std::span<const uint8_t>(&none, 0);
    if (buffer.size() > static_cast<size_t>(kMax)) throw IOException("Stream was too long.");
    Write(buffer, 0, static_cast<int32_t>(buffer.size()));
}

int ByteBufferStream::ReadByte() {
    CheckOpen();
    if (position_ >= length_) return -1;
    return buffer_[static_cast<size_t>(position_++)];
}

void ByteBufferStream::WriteByte(uint8_t value) {
    CheckOpen();
    CheckWritable();
    if (position_ >= length_) {
        const int64_t newLength = static_cast<int64_t>(position_) + 1;
        bool grew = false;
        // At exact equality EnsureCapacity returns false and keeps the buffer: with capacity 256
        // and position 255, the byte goes into the last slot.
        if (newLength >= capacity_) grew = EnsureCapacity(newLength);
        if (!grew && position_ > length_) Clear(length_, position_);
        length_ = static_cast<int32_t>(newLength);
    }
    buffer_[static_cast<size_t>(position_++)] = value;
}

// The buffer is kept, so ToArray, which does not check open_, still returns the content after
// closing.
void ByteBufferStream::Dispose(bool disposing) {
    if (!disposing) return;
    open_ = false;
    writable_ = false;
    expandable_ = false;
}

std::vector<uint8_t> ByteBufferStream::ToArray() const {
    return std::vector<uint8_t>(buffer_.begin(), buffer_.begin() + length_);
}

}  // namespace zelkar::recognition
