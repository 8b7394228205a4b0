// Streams: the reading and copying every stream shares, and the null stream.
#include "util/stream.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>

#include "util/errors.hpp"

namespace zelkar {

// ---- Stream ---------------------------------------------------------------

int Stream::ReadByte() {
    uint8_t b = 0;
    // The byte widens to 0 .. 255, so a stored 0xFF comes back as 255 and cannot be mistaken for
    // the -1 that marks the end.
    return Read(std::span<uint8_t>(&b, 1)) == 1 ? b : -1;
}

void Stream::WriteByte(uint8_t value) { Write(std::span<const uint8_t>(&value, 1)); }

size_t Stream::ReadFully(std::span<uint8_t> buffer) {
    size_t total = 0;
    while (total < buffer.size()) {
        // One read may deliver less than was asked for, so each pass requests only the part still
        // unfilled; a count of 0 means the stream has ended.
        const size_t n = Read(buffer.subspan(total));
        if (n == 0) break;
        total += n;
    }
    return total;
}

void Stream::ReadExactly(std::span<uint8_t> buffer) {
    // On failure the bytes that were available have already been consumed and written to the
    // buffer.
    if (ReadFully(buffer) != buffer.size()) throw EndOfDataException();
}

std::vector<uint8_t> Stream::ReadToEnd() {
    std::vector<uint8_t> out;
    if (CanSeek()) {
        const int64_t left = Length() - Position();
        // Only a hint that saves reallocations; the loop below still reads until the end. A
        // position beyond the length makes the difference negative and must not reach the cast.
        if (left > 0) out.reserve(static_cast<size_t>(left));
    }
    uint8_t chunk[8192];
    for (;;) {
        const size_t n = Read(std::span<uint8_t>(chunk, sizeof chunk));
        if (n == 0) break;
        out.insert(out.end(), chunk, chunk + n);
    }
    return out;
}

void Stream::CopyTo(Stream& destination, size_t bufferSize) {
    // At least one byte, since a read into an empty buffer returns 0 and would look like the end
    // of the stream.
    std::vector<uint8_t> chunk(std::max<size_t>(bufferSize, 1));
    for (;;) {
        const size_t n = Read(chunk);
        if (n == 0) break;
        destination.Write(std::span<const uint8_t>(chunk.data(), n));
    }
}

namespace {
// Being noreturn lets the timeout getters below end without a return value.
[[noreturn]] void ThrowNoTimeouts() { throw NotSupportedException("Timeouts are not supported on this stream."); }
}  // namespace

int32_t Stream::ReadTimeout() const { ThrowNoTimeouts(); }
void Stream::SetReadTimeout(int32_t) { ThrowNoTimeouts(); }
int32_t Stream::WriteTimeout() const { ThrowNoTimeouts(); }
void Stream::SetWriteTimeout(int32_t) { ThrowNoTimeouts(); }

// ---- NullStream -----------------------------------------------------------

const std::shared_ptr<NullStream>& NullStream::Instance() {
    // Built on the first call, once even when threads race, and then shared by all callers.
    static const std::shared_ptr<NullStream> instance = std::make_shared<NullStream>();
    return instance;
}

std::vector<uint8_t> ReadAllBytes(const std::string& utf8Path) {
    FileStream stream(utf8Path, FileMode::Open, FileAccess::Read);
    return stream.ReadToEnd();
}

}  // namespace zelkar
