#pragma once
// The fields of a BMP information header of any version (the 12-byte core
// header, OS/2 2.x, the 40-byte info header and its v2-v5 extensions), read
// as stored. The BMP decoder and the graphics layer's DIB wrapping both read
// headers through it and apply their own rules to the fields.

#include <cstddef>
#include <cstdint>
#include <span>

namespace zelkar::raster {

struct DibHeaderFields {
    // Bytes of a header that hold fields: through the alpha mask.
    static constexpr size_t kFieldBytes = 56;

    uint32_t Size = 0;
    bool Core = false;  // 16-bit width and height, no further fields
    // Core headers: the unsigned 16-bit values.
    int32_t Width = 0;
    int32_t Height = 0;
    uint16_t Planes = 0;
    uint16_t BitCount = 0;
    // Fields past the header's size stay 0.
    uint32_t Compression = 0;
    uint32_t ImageSize = 0;
    int32_t XPelsPerMeter = 0;
    int32_t YPelsPerMeter = 0;
    uint32_t ColorsUsed = 0;
    uint32_t ColorsImportant = 0;
    // Red, green and blue (headers of 52 bytes and more) and alpha (56 and
    // more), stored at byte 40.
    uint32_t Masks[4] = {0, 0, 0, 0};

    bool HasHeaderMasks() const { return Size >= 52; }

    // The header at the start of bytes, which must hold min(Size,
    // kFieldBytes) bytes (EndOfDataException otherwise). FormatException for
    // a size below 16 other than 12.
    static DibHeaderFields Parse(std::span<const uint8_t> bytes);
};

}  // namespace zelkar::raster
