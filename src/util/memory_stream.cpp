// Memory streams: fixed or growable byte arrays with a position.
#include "util/stream.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "util/errors.hpp"

namespace zelkar {

namespace {
// Capacities are passed as int32_t, so the length and the position are held to the same maximum.
constexpr int64_t kMaxMemoryStreamLength = std::numeric_limits<int32_t>::max();
}

MemoryStream::MemoryStream() = default;

MemoryStream::MemoryStream(std::vector<uint8_t> bytes, bool writable, bool growable)
    : buffer_(std::move(bytes)), writable_(writable), growable_(growable) {
    // The given bytes all count as content, so the length starts at the full buffer size.
    length_ = static_cast<int64_t>(buffer_.size());
}

// Works on its own copy of the bytes. Growing is refused, but with writable set the content can
// still be overwritten in place.
std::shared_ptr<MemoryStream> MemoryStream::Fixed(std::span<const uint8_t> bytes, bool writable) {
    return std::make_shared<MemoryStream>(std::vector<uint8_t>(bytes.begin(), bytes.end()), writable, false);
}

MemoryStream MemoryStream::WithCapacity(int32_t capacity) {
    if (capacity < 0) ThrowArgumentOutOfRange("capacity", "A capacity cannot be negative.");
    MemoryStream s(std::vector<uint8_t>(static_cast<size_t>(capacity), 0));
    // The constructor counted the zero bytes as content; resetting the length turns them into
    // spare capacity.
    s.length_ = 0;
    return s;
}

void MemoryStream::CheckArguments(const void* data, size_t size, int32_t offset, int32_t count) {
    if (data == nullptr) ThrowArgumentNull("buffer");
    if (offset < 0) ThrowArgumentOutOfRange("offset", "The offset cannot be negative.");
    if (count < 0) ThrowArgumentOutOfRange("count", "The count cannot be negative.");
    // Subtracting in 64 bits avoids the overflow that offset + count could have in int32_t.
    if (static_cast<int64_t>(size) - offset < count) {
        ThrowArgument("count", "The offset and count reach past the end of the buffer.");
    }
}

void MemoryStream::CheckOpen() const {
    if (closed_) throw ObjectDisposedException("Cannot access a closed Stream.");
}

int64_t MemoryStream::Length() const {
    CheckOpen();
    return length_;
}

int64_t MemoryStream::Position() const {
    CheckOpen();
    return position_;
}

// A position past the length is accepted: reads there return 0, and a later non-empty write fills
// the gap with zeros.
void MemoryStream::SetPosition(int64_t position) {
    CheckOpen();
    if (position < 0) ThrowArgumentOutOfRange("value", "Non-negative number required.");
    if (position > kMaxMemoryStreamLength) ThrowArgumentOutOfRange("value", "Stream length must be non-negative and less than 2^31 - 1.");
    position_ = position;
}

int64_t MemoryStream::Seek(int64_t offset, SeekOrigin origin) {
    CheckOpen();
    int64_t base = 0;
    switch (origin) {
        case SeekOrigin::Begin: base = 0; break;
        case SeekOrigin::Current: base = position_; break;
        case SeekOrigin::End: base = length_; break;
        default: ThrowArgument("origin", "Invalid seek origin.");
    }
    // Tested by subtraction before the sum is formed, so a huge positive offset cannot overflow. A
    // negative offset cannot either, since base is not negative; it is caught by the check on
    // target.
    if ((offset > 0 && base > kMaxMemoryStreamLength - offset)) {
        ThrowArgumentOutOfRange("offset", "Stream length must be non-negative and less than 2^31 - 1.");
    }
    const int64_t target = base + offset;
    if (target < 0) throw IOException("An attempt was made to move the position before the beginning of the stream.");
    position_ = target;
    return position_;
}

void MemoryStream::SetLength(int64_t length) {
    if (!CanWrite()) throw NotSupportedException("Stream does not support writing.");
    if (length < 0 || length > kMaxMemoryStreamLength) ThrowArgumentOutOfRange("value", "Stream length must be non-negative and less than 2^31 - 1.");
    if (!growable_ && length > static_cast<int64_t>(buffer_.size())) {
        throw NotSupportedException("Memory stream is not expandable.");
    }
    EnsureCapacity(length);
    // Bytes past the length may be left over from before a shrink. Going from length 10 to 4 and
    // then to 8 must show zeros at 4..7, not the old content.
    if (length > length_) std::fill(buffer_.begin() + length_, buffer_.begin() + length, uint8_t{0});
    length_ = length;
    if (position_ > length_) position_ = length_;
}

size_t MemoryStream::Read(std::span<uint8_t> buffer) {
    CheckOpen();
    // The position may lie past the length, which would make the remaining count negative; that
    // case reads as end of stream.
    if (position_ >= length_ || buffer.empty()) return 0;
    const size_t n = static_cast<size_t>(std::min<int64_t>(length_ - position_, static_cast<int64_t>(buffer.size())));
    std::memcpy(buffer.data(), buffer_.data() + position_, n);
    position_ += static_cast<int64_t>(n);
    return n;
}

void MemoryStream::Write(std::span<const uint8_t> buffer) {
    CheckOpen();
    if (!writable_) throw NotSupportedException("Stream does not support writing.");
    // An empty write returns before the gap is filled, so it does not extend the stream even when
    // the position is past the end.
    if (buffer.empty()) return;
    if (static_cast<int64_t>(buffer.size()) > kMaxMemoryStreamLength - position_) {
        throw IOException("Stream was too long.");
    }
    const int64_t end = position_ + static_cast<int64_t>(buffer.size());
    if (end > static_cast<int64_t>(buffer_.size())) {
        if (!growable_) throw NotSupportedException("Memory stream is not expandable.");
        EnsureCapacity(end);
    }
    // Fills the gap left by a position past the end. With length 3 and position 5, writing 2 bytes
    // zeroes 3..4, stores at 5..6 and makes the length 7.
    if (position_ > length_) std::fill(buffer_.begin() + length_, buffer_.begin() + position_, uint8_t{0});
    std::memcpy(buffer_.data() + position_, buffer.data(), buffer.size());
    position_ = end;
    // Overwriting inside the existing content leaves the length as it is.
    if (end > length_) length_ = end;
}

int32_t MemoryStream::Read(std::span<uint8_t> buffer, int32_t offset, int32_t count) {
    CheckOpen();
    CheckArguments(buffer.data(), buffer.size(), offset, count);
    return static_cast<int32_t>(Read(buffer.subspan(static_cast<size_t>(offset), static_cast<size_t>(count))));
}

void MemoryStream::Write(std::span<const uint8_t> buffer, int32_t offset, int32_t count) {
    CheckOpen();
    // Checked before the arguments, so a read-only stream reports that it cannot be written even
    // when the offset or count is also bad.
    if (!writable_) throw NotSupportedException("Stream does not support writing.");
    CheckArguments(buffer.data(), buffer.size(), offset, count);
    if (int64_t{position_} + count > kMaxMemoryStreamLength) throw IOException("Stream was too long.");
    Write(buffer.subspan(static_cast<size_t>(offset), static_cast<size_t>(count)));
}

void MemoryStream::SetCapacity(int32_t capacity) {
    CheckOpen();
    // A fixed stream still accepts a request for the capacity it already has.
    if (capacity != Capacity() && !growable_) throw NotSupportedException("Memory stream is not expandable.");
    if (capacity < length_) ThrowArgumentOutOfRange("capacity", "The capacity is below the length.");
    if (capacity == Capacity()) return;
    std::vector<uint8_t> fresh(static_cast<size_t>(capacity), 0);
    // Only the content is copied; the spare bytes of the new buffer are zero. Replacing the buffer
    // invalidates spans obtained earlier from View.
    std::copy(buffer_.begin(), buffer_.begin() + length_, fresh.begin());
    buffer_ = std::move(fresh);
}

// Returns true when the buffer was enlarged, false when it was already large enough.
bool MemoryStream::EnsureCapacity(int64_t needed) {
    if (needed < 0 || needed > kMaxMemoryStreamLength) throw IOException("Stream was too long.");
    if (needed <= Capacity()) return false;
    const int64_t doubled = 2 * static_cast<int64_t>(Capacity());
    // Doubling keeps repeated small writes from copying the content each time. From capacity 0, a
    // need of 10 gives 256; from 256, a need of 300 gives 512, and a need of 2000 gives 2000. The
    // cap keeps the cast to int32_t in range.
    SetCapacity(static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>({needed, 256, doubled}), kMaxMemoryStreamLength)));
    return true;
}

// Copies the content from the start whatever the position, leaving out spare capacity.
std::vector<uint8_t> MemoryStream::ToArray() const {
    return std::vector<uint8_t>(buffer_.begin(), buffer_.begin() + length_);
}

// Refers to the stream's own buffer without a copy, so it is valid only while the stream lives and
// its buffer is not replaced. Its size is fixed when it is taken and does not follow later changes
// of length.
std::span<const uint8_t> MemoryStream::View() const {
    return std::span<const uint8_t>(buffer_.data(), static_cast<size_t>(length_));
}

}  // namespace zelkar
