/*
 * Reads small pieces from binary readers, copies or collects whole streams, and pads a stream to a
 * boundary. The helpers keep no state of their own and work through the position of the stream
 * they are given, so the order of calls on one stream matters. Peeking, collecting and padding set
 * that position.
 */
#include "graphics/binary_helpers.hpp"

#include <cstring>

#include "util/errors.hpp"

namespace zelkar::graphics {

uint32_t BinaryReadHelpers::ReadUInt24BigEndian(BinaryReader& reader) {
    Stream& s = reader.BaseStream();
    // A seekable stream is tested first, so a short one fails with its position unmoved; the count
    // returned by the read covers the others.
    if (s.CanSeek() && s.Length() - s.Position() < 3) throw IndexOutOfRangeException("Fewer than 3 bytes are left.");
    uint8_t b[3];
    if (s.ReadFully(b) != 3) throw IndexOutOfRangeException("Fewer than 3 bytes are left.");
    // Bytes 01 02 03 give 65536 + 512 + 3 = 66051.
    return uint32_t{b[0]} * 65536u + uint32_t{b[1]} * 256u + b[2];
}

std::u16string BinaryReadHelpers::ReadByteChars(BinaryReader& reader, int32_t count) {
    if (count < 0) ThrowArgumentOutOfRange("count");
    const std::vector<uint8_t> bytes = reader.ReadBytes(static_cast<size_t>(count));
    // Bytes are widened unchanged, with no text decoding: 0xE9 becomes U+00E9.
    return std::u16string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> StreamHelpers::PeekBytes(Stream& stream, int32_t count) {
    if (count < 0) ThrowArgumentOutOfRange("count");
    std::vector<uint8_t> out(static_cast<size_t>(count));
    const int64_t at = stream.Position();
    stream.Read(out);
    stream.SetPosition(at);
    return out;
}

bool StreamHelpers::HasRemaining(BinaryReader& reader, int64_t count) {
    Stream& s = reader.BaseStream();
    // Subtracting avoids the overflow that position plus a huge count could cause.
    return s.Length() - s.Position() >= count;
}

void StreamHelpers::CopyTo(Stream* source, Stream* target) {
    if (source == nullptr) ThrowArgumentNull("source");
    if (target == nullptr) ThrowArgumentNull("target");
    uint8_t buffer[kCopyBufferSize];
    for (;;) {
        const size_t n = source->Read(buffer);
        if (n == 0) break;
        target->Write(std::span<const uint8_t>(buffer, n));
    }
}

std::vector<uint8_t> StreamHelpers::ToArray(Stream* stream) {
    if (stream == nullptr) ThrowArgumentNull("stream");
    const int64_t length = stream->Length();
    if (length < 0) throw IOException("The stream has no length.");
    std::vector<uint8_t> out(static_cast<size_t>(length));
    stream->SetPosition(0);
    // The target is a fixed array of the stream's length, as a non-growable memory stream would be.
    size_t at = 0;
    uint8_t buffer[kCopyBufferSize];
    for (;;) {
        const size_t n = stream->Read(buffer);
        if (n == 0) break;
        // Refused before the copy could run past the array. Since at never exceeds the size, the
        // subtraction cannot wrap; if the stream ends early, the tail stays 0.
        if (n > out.size() - at) throw NotSupportedException("Memory stream is not expandable.");
        std::memcpy(out.data() + at, buffer, n);
        at += n;
    }
    return out;
}

void StreamHelpers::PadToAlignment(Stream& stream, int32_t alignment) {
    if (alignment == 0) throw ArgumentException("Attempted to divide by zero.");
    const int64_t position = stream.Position();
    // For a positive alignment the quotient is rounded up: position 10 with alignment 4 gives 2,
    // then 3, so the target is 12, while 12 stays 12.
    int64_t quotient = position / alignment;
    if (position % alignment != 0) ++quotient;
    const int64_t target = quotient * alignment;
    if (stream.Length() < target) stream.SetLength(target);
    stream.SetPosition(target);
}

}  // namespace zelkar::graphics
