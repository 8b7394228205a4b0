#pragma once
// Device-independent bitmaps held in metafile records, turned into BMP file
// bytes. Offsets and lengths come from the records: each is checked against
// the cursor's bytes (the record) before anything is read.

#include <cstdint>
#include <span>
#include <vector>

#include "graphics/argb_color.hpp"
#include "graphics/bmp_headers.hpp"
#include "util/binary_io.hpp"

namespace zelkar::graphics::metafile::DibBitmaps {

// The DIB whose header and colour table start at headerOffset of the
// cursor's data, with bitsLength bytes of bits at bitsOffset. keepAlpha
// writes a 32-bit bit-field header that keeps the alpha channel.
std::vector<uint8_t> ReadAt(const ByteCursor& data, int64_t headerOffset, int64_t bitsOffset, int64_t bitsLength,
                            bool keepAlpha = false);
// A DIB of length bytes at the cursor's position (header, colour table,
// bits); the cursor moves behind it.
std::vector<uint8_t> Read(ByteCursor& reader, int64_t length);
// The DIB header at the cursor's position; the cursor moves behind it.
DibHeader ReadHeader(ByteCursor& reader);
// A BMP file of the header, the palette and bitsLength bytes of bits at the
// cursor's position; the cursor moves behind them.
std::vector<uint8_t> Build(const DibHeader& header, std::span<const ArgbColor> palette, ByteCursor& reader,
                           int64_t bitsLength);
// The same for a two-colour DIB whose two palette entries stand at the
// cursor: the darker entry (by the sum of red, green and blue; the first when
// neither is) becomes dark, the other light.
std::vector<uint8_t> BuildTwoColour(const DibHeader& header, ArgbColor dark, ArgbColor light, ByteCursor& reader,
                                    int64_t bitsLength);

}  // namespace zelkar::graphics::metafile::DibBitmaps
