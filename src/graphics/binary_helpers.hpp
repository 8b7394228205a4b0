#pragma once
// Small reading helpers over binary readers and streams, shared by the
// picture sniffer and decoder and by the font readers and writers.

#include <cstdint>
#include <string>
#include <vector>

#include "util/binary_io.hpp"
#include "util/stream.hpp"

namespace zelkar::graphics {

struct BinaryReadHelpers {
    // b0 * 65536 + b1 * 256 + b2; fewer than 3 bytes is an index-range failure.
    static uint32_t ReadUInt24BigEndian(BinaryReader& reader);
    // count single bytes as characters 0..255 (a table tag, a chunk type).
    static std::u16string ReadByteChars(BinaryReader& reader, int32_t count);
};

struct StreamHelpers {
    static constexpr size_t kCopyBufferSize = 4096;

    // One read of up to count bytes at the position, which is then restored;
    // bytes not delivered stay 0.
    static std::vector<uint8_t> PeekBytes(Stream& stream, int32_t count);
    // Length minus position is at least count.
    static bool HasRemaining(BinaryReader& reader, int64_t count);
    // From the source's position to its end through a 4096-byte buffer.
    static void CopyTo(Stream* source, Stream* target);
    // The whole stream from byte 0; the stream is left at its end.
    static std::vector<uint8_t> ToArray(Stream* stream);
    // Moves to the next multiple of alignment, lengthening the stream if needed.
    static void PadToAlignment(Stream& stream, int32_t alignment);
};

}  // namespace zelkar::graphics
