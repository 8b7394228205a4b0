// PNG writing: the smallest exact colour type, rows with the Up filter,
// compressed by the row deflater in strips of rows, as PNG chunks written
// straight to the stream.

#include <zlib.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/raster/codec.hpp"
#include "platform/raster/codec_internal.hpp"
#include "platform/raster/row_deflater.hpp"

#include "platform/raster/codec_png_layout.hpp"

namespace zelkar::raster {

using detail::ColourSet;
using detail::LayoutOf;
using detail::PngLayout;
using detail::RepeatedRows;

namespace {

// One byte of eight pixels, the first the most significant bit: 1 where the
// word is `word`.
inline uint8_t EightBits(const uint32_t* p, uint32_t word) {
#if defined(__SSE2__)
    // The mask has the first pixel lowest: reversed through a table.
    static constexpr auto kReversed = [] {
        std::array<uint8_t, 256> r{};
        for (int v = 0; v < 256; ++v) {
            int b = 0;
            for (int k = 0; k < 8; ++k) b |= ((v >> k) & 1) << (7 - k);
            r[size_t(v)] = static_cast<uint8_t>(b);
        }
        return r;
    }();
    const __m128i w = _mm_set1_epi32(static_cast<int>(word));
    const int lo = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), w)));
    const int hi =
        _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4)), w)));
    return kReversed[size_t(lo | hi << 4)];
#else
    uint32_t byte = 0;
    for (int k = 0; k < 8; ++k) byte |= (p[k] == word ? 0x80u : 0u) >> k;
    return static_cast<uint8_t>(byte);
#endif
}

// Packs palette indices (or 1-bit gray levels) of depth bits, most significant first.
void PackIndices(const uint32_t* in, int32_t width, const ColourSet& colours, const PngLayout& layout,
                 const Bitmap& bitmap, uint8_t* out) {
    const int depth = layout.depth;
    // Pixels per byte as a power of two: depth 1, 2, 4, 8 gives 3, 2, 1, 0.
    const int perByteLog = depth == 1 ? 3 : depth == 2 ? 2 : depth == 4 ? 1 : 0;
    const int32_t perByteMask = (1 << perByteLog) - 1;
    if (layout.blackWhite) {
        // Eight pixels a byte, white (a stored word whose gray level is not 0) as 1.
        auto white = [&](uint32_t w) { return (bitmap.FromStored(w) & 0xFF) != 0; };
        // One stored word at most for each level (words whose unused bits
        // differ take the general way).
        uint32_t whiteWord = 0;
        int whites = 0, blacks = 0;
        for (const uint32_t w : colours.Words()) {
            if (white(w)) {
                whiteWord = w;
                ++whites;
            } else {
                ++blacks;
            }
        }
        const bool haveWhite = whites == 1;
        if (whites <= 1 && blacks <= 1) {
            const int32_t whole = width / 8;
            for (int32_t i = 0; i < whole; ++i) {
                const uint32_t* p = in + size_t(i) * 8;
                out[i] = haveWhite ? EightBits(p, whiteWord) : uint8_t{0};
            }
            if (whole * 8 < width) {
                uint32_t byte = 0;
                for (int32_t x = whole * 8; x < width; ++x) byte = byte << 1 | (haveWhite && in[x] == whiteWord ? 1u : 0u);
                out[whole] = static_cast<uint8_t>(byte << (8 - (width - whole * 8)));
            }
            return;
        }
    }
    std::fill_n(out, (size_t(width) * depth + 7) / 8, uint8_t{0});
    uint32_t lastWord = 0;
    int lastIndex = -1;
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t w = in[x];
        if (lastIndex < 0 || w != lastWord) {
            lastWord = w;
            lastIndex = layout.blackWhite ? ((bitmap.FromStored(w) & 0xFF) != 0 ? 1 : 0) : std::max(0, colours.Find(w));
        }
        const int shift = 8 - depth * ((x & perByteMask) + 1);
        out[x >> perByteLog] |= static_cast<uint8_t>(lastIndex << shift);
    }
}

// The bytes of one row in the layout (no filter byte).
void PackRow(const Bitmap& bitmap, int32_t y, const ColourSet& colours, const PngLayout& layout, uint8_t* row) {
    const uint32_t* in = bitmap.Row(y);
    if (layout.blackWhite || !layout.palette.empty()) {
        PackIndices(in, bitmap.Width(), colours, layout, bitmap, row);
        return;
    }
    const int channels = layout.Channels();
    // Runs of one stored word are converted once.
    uint32_t lastStored = 0, v = bitmap.FromStored(0);
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
        if (in[x] != lastStored) {
            lastStored = in[x];
            v = bitmap.FromStored(lastStored);
        }
        uint8_t* o = row + size_t(x) * channels;
        if (layout.gray) {
            o[0] = static_cast<uint8_t>(v);
            if (layout.alpha) o[1] = static_cast<uint8_t>(v >> 24);
            continue;
        }
        o[0] = static_cast<uint8_t>(v >> 16);
        o[1] = static_cast<uint8_t>(v >> 8);
        o[2] = static_cast<uint8_t>(v);
        if (layout.alpha) o[3] = static_cast<uint8_t>(v >> 24);
    }
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// One chunk: length, type, data, CRC of type and data.
void WriteChunk(MemoryStream& out, const char type[4], const uint8_t* data, size_t size) {
    std::array<uint8_t, 8> head{};
    const auto n = static_cast<uint32_t>(size);
    head = {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
            static_cast<uint8_t>(n), static_cast<uint8_t>(type[0]), static_cast<uint8_t>(type[1]),
            static_cast<uint8_t>(type[2]), static_cast<uint8_t>(type[3])};
    out.Write(head);
    uLong crc = crc32(0, head.data() + 4, 4);
    if (size > 0) {
        out.Write(std::span<const uint8_t>(data, size));
        crc = crc32(crc, data, static_cast<uInt>(size));
    }
    const auto c = static_cast<uint32_t>(crc);
    const std::array<uint8_t, 4> tail{static_cast<uint8_t>(c >> 24), static_cast<uint8_t>(c >> 16),
                                      static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
    out.Write(tail);
}

bool WritePng(const Bitmap& bitmap, MemoryStream& out) {
    ColourSet colours;
    const std::vector<uint8_t> repeated = RepeatedRows(bitmap);
    const PngLayout layout = LayoutOf(bitmap, repeated, colours);
    const int32_t width = bitmap.Width(), height = bitmap.Height();
    const int bitsPerPixel = (layout.blackWhite || !layout.palette.empty()) ? layout.depth : 8 * layout.Channels();
    const size_t rowBytes = (size_t(width) * size_t(bitsPerPixel) + 7) / 8;

    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.Write(std::span<const uint8_t>(kSignature, 8));
    std::vector<uint8_t> ihdr;
    PutBigEndian(ihdr, static_cast<uint32_t>(width));
    PutBigEndian(ihdr, static_cast<uint32_t>(height));
    ihdr.push_back(static_cast<uint8_t>(layout.depth));
    ihdr.push_back(static_cast<uint8_t>(layout.ColorType()));
    ihdr.push_back(0);  // deflate
    ihdr.push_back(0);  // adaptive filters
    ihdr.push_back(0);  // not interlaced
    WriteChunk(out, "IHDR", ihdr.data(), ihdr.size());
    if (!layout.palette.empty()) {
        std::vector<uint8_t> plte, trns;
        for (const uint32_t v : layout.palette) {
            plte.push_back(static_cast<uint8_t>(v >> 16));
            plte.push_back(static_cast<uint8_t>(v >> 8));
            plte.push_back(static_cast<uint8_t>(v));
            trns.push_back(static_cast<uint8_t>(v >> 24));
        }
        WriteChunk(out, "PLTE", plte.data(), plte.size());
        if (layout.alpha) WriteChunk(out, "tRNS", trns.data(), trns.size());
    }

    // Barcode pictures are runs of equal pixels and rows: the Up filter and
    // matches one byte or one row back compress them fast and well.
    const size_t rowStride = rowBytes + 1;
    RowDeflater deflater(rowStride);
    std::vector<uint8_t> previous(rowBytes, 0), current(rowBytes, 0);
    // Filtered rows are compressed in strips of about 64 KiB behind the last
    // row of the strip before (for matches); about 64 KiB of compressed
    // bytes make one IDAT chunk.
    const size_t stripRows =
        std::min(std::max<size_t>(1, (size_t{64} << 10) / rowStride), static_cast<size_t>(height));
    std::vector<uint8_t> strip((stripRows + 1) * rowStride);
    size_t history = 0, filled = 0;
    auto pump = [&](bool last) {
        deflater.Write(strip.data(), history, filled);
        if (last) deflater.Finish();
        std::vector<uint8_t>& compressed = deflater.Output();
        if (last || compressed.size() >= (size_t{64} << 10)) {
            WriteChunk(out, "IDAT", compressed.data(), compressed.size());
            compressed.clear();
        }
        if (filled >= rowStride) std::memmove(strip.data(), strip.data() + filled - rowStride, rowStride);
        history = filled = std::min(filled, rowStride);
    };
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* o = strip.data() + filled;
        o[0] = 2;  // Up
        if (repeated[size_t(y)] != 0) {
            // A row like the one above (most rows of bar pictures): all zero after the filter.
            std::memset(o + 1, 0, rowBytes);
        } else {
            PackRow(bitmap, y, colours, layout, current.data());
            for (size_t i = 0; i < rowBytes; ++i) o[i + 1] = static_cast<uint8_t>(current[i] - previous[i]);
            std::swap(previous, current);
        }
        filled += rowStride;
        if (filled == strip.size()) pump(false);
    }
    pump(true);
    WriteChunk(out, "IEND", nullptr, 0);
    return true;
}

}  // namespace

namespace detail {
bool EncodePng(const Bitmap& bitmap, MemoryStream& out);
}

bool detail::EncodePng(const Bitmap& bitmap, MemoryStream& out) {
    const int64_t start = out.Position();
    try {
        if (WritePng(bitmap, out)) return true;
    } catch (...) {
    }
    out.SetLength(start);
    return false;
}

}  // namespace zelkar::raster
