/*
 * Reads a bitmap header's fields in stored order, taking each optional one only when the declared
 * size reaches its end, so a shorter header leaves the rest at zero.
 */
#include "platform/raster/dib_header.hpp"

#include <algorithm>

#include "util/binary_io.hpp"
#include "util/errors.hpp"

namespace zelkar::raster {

DibHeaderFields DibHeaderFields::Parse(std::span<const uint8_t> bytes) {
    ByteCursor c(bytes);
    DibHeaderFields h;
    h.Size = c.U32LE();
    if (h.Size < 12 || (h.Size > 12 && h.Size < 16)) throw FormatException("The bitmap header size is not valid.");
    if (h.Size == 12) {
        h.Core = true;
        h.Width = c.U16LE();
        h.Height = c.U16LE();
        h.Planes = c.U16LE();
        h.BitCount = c.U16LE();
        return h;
    }
    // Starts again at byte 0, hence the skip over Size, and ends with the header or at 56 bytes. A
    // 124-byte header is read through its alpha mask; an 18-byte one stops after BitCount.
    ByteCursor f = c.Sub(0, std::min<size_t>(h.Size, kFieldBytes));
    f.Skip(4);
    h.Width = f.I32LE();
    h.Height = f.I32LE();
    h.Planes = f.U16LE();
    h.BitCount = f.U16LE();
    if (h.Size >= 20) h.Compression = f.U32LE();
    if (h.Size >= 24) h.ImageSize = f.U32LE();
    if (h.Size >= 28) h.XPelsPerMeter = f.I32LE();
    if (h.Size >= 32) h.YPelsPerMeter = f.I32LE();
    if (h.Size >= 36) h.ColorsUsed = f.U32LE();
    if (h.Size >= 40) h.ColorsImportant = f.U32LE();
    if (h.Size >= 52) {
        for (int i = 0; i < 3; ++i) h.Masks[i] = f.U32LE();
        if (h.Size >= 56) h.Masks[3] = f.U32LE();
    }
    return h;
}

}  // namespace zelkar::raster
