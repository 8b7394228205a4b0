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

namespace zelkar::raster {

namespace {

// IHDR colour types.
constexpr int kGray = 0, kRgb = 2, kPalette = 3, kGrayAlpha = 4, kRgba = 6;

// The smallest PNG colour type that holds every pixel exactly: a palette of
// 1, 2, 4 or 8 bits a pixel for up to 16 colours (and up to 256 colours that
// are not all gray), 1-bit gray for black and white, else gray when red,
// green and blue are equal everywhere, no alpha when all are opaque.
struct PngLayout {
    bool gray = true;
    bool alpha = false;
    std::vector<uint32_t> palette;  // unpremultiplied ARGB; empty: no palette
    int depth = 8;
    bool blackWhite = false;  // 1-bit gray
    int ColorType() const {
        if (blackWhite) return kGray;
        if (!palette.empty()) return kPalette;
        if (gray) return alpha ? kGrayAlpha : kGray;
        return alpha ? kRgba : kRgb;
    }
    int Channels() const { return (gray ? 1 : 3) + (alpha ? 1 : 0); }
};

// The distinct stored words of a picture, up to 256 (then it stops counting),
// with their order of first appearance as palette index. Pictures are mostly
// long runs of one word, so the last one is checked first.
class ColourSet {
public:
    static constexpr size_t kLimit = 256;
    // False once more than kLimit colours were seen.
    bool Add(uint32_t stored) {
        if (!words_.empty() && stored == last_) return true;
        last_ = stored;
        size_t slot = Slot(stored);
        while (index_[slot] != 0) {
            if (words_[index_[slot] - 1] == stored) return true;
            slot = (slot + 1) % kSlots;
        }
        if (words_.size() == kLimit) return false;
        words_.push_back(stored);
        index_[slot] = static_cast<uint16_t>(words_.size());
        return true;
    }
    // The index of a word that was added.
    int Find(uint32_t stored) const {
        for (size_t slot = Slot(stored); index_[slot] != 0; slot = (slot + 1) % kSlots) {
            if (words_[index_[slot] - 1] == stored) return index_[slot] - 1;
        }
        return -1;
    }
    const std::vector<uint32_t>& Words() const { return words_; }

private:
    static constexpr size_t kSlots = 1024;  // at most a quarter full
    static size_t Slot(uint32_t w) { return ((w * 2654435761u) >> 22) % kSlots; }
    std::vector<uint32_t> words_;
    std::array<uint16_t, kSlots> index_{};  // word index + 1, 0 for a free slot
    uint32_t last_ = 0;
};

// Marks each row that repeats the row above (most rows of bar pictures).
std::vector<uint8_t> RepeatedRows(const Bitmap& bitmap) {
    std::vector<uint8_t> repeated(size_t(bitmap.Height()), 0);
    const size_t bytes = size_t(bitmap.Width()) * 4;
    for (int32_t y = 1; y < bitmap.Height(); ++y) {
        repeated[size_t(y)] = std::memcmp(bitmap.Row(y), bitmap.Row(y - 1), bytes) == 0 ? 1 : 0;
    }
    return repeated;
}

// True when each of the eight words at p is a or b.
inline bool OnlyTwoWords(const uint32_t* p, uint32_t a, uint32_t b) {
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi32(static_cast<int>(a)), vb = _mm_set1_epi32(static_cast<int>(b));
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4));
    const __m128i inX = _mm_or_si128(_mm_cmpeq_epi32(x, va), _mm_cmpeq_epi32(x, vb));
    const __m128i inY = _mm_or_si128(_mm_cmpeq_epi32(y, va), _mm_cmpeq_epi32(y, vb));
    return _mm_movemask_epi8(_mm_and_si128(inX, inY)) == 0xFFFF;
#else
    uint32_t other = 0;
    for (int k = 0; k < 8; ++k) other |= static_cast<uint32_t>(p[k] != a) & static_cast<uint32_t>(p[k] != b);
    return other == 0;
#endif
}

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

PngLayout LayoutOf(const Bitmap& bitmap, const std::vector<uint8_t>& repeated, ColourSet& colours) {
    PngLayout layout;
    bool few = true;
    const int32_t width = bitmap.Width();
    for (int32_t y = 0; y < bitmap.Height() && few; ++y) {
        const uint32_t* in = bitmap.Row(y);
        // A row like the one above adds no colour.
        if (repeated[size_t(y)] != 0) continue;
        // Words equal to one of the last two seen (bars and spaces
        // alternate) are passed over without a lookup, eight at a time.
        uint32_t last = in[0], before = in[0];
        few = colours.Add(last);
        int32_t x = 1;
        while (x < width && few) {
            if (x + 8 <= width && OnlyTwoWords(in + x, last, before)) {
                x += 8;
                continue;
            }
            const int32_t end = std::min(width, x + 8);
            for (; x < end && few; ++x) {
                const uint32_t w = in[x];
                if (w == last) continue;
                if (w != before) few = colours.Add(w);
                before = last;
                last = w;
            }
        }
    }
    bool anyTranslucent = false;
    auto note = [&](uint32_t v) {
        const uint32_t r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
        if (r != g || g != b) layout.gray = false;
        if ((v >> 24) != 0xFF) anyTranslucent = true;
    };
    if (few) {
        for (const uint32_t w : colours.Words()) note(bitmap.FromStored(w));
    } else {
        for (int32_t y = 0; y < bitmap.Height() && (layout.gray || !anyTranslucent); ++y) {
            const uint32_t* in = bitmap.Row(y);
            for (int32_t x = 0; x < bitmap.Width(); ++x) note(bitmap.FromStored(in[x]));
        }
    }
    layout.alpha = !bitmap.IsOpaque() && anyTranslucent;
    if (!few) return layout;
    const size_t n = colours.Words().size();
    bool blackWhite = layout.gray && !layout.alpha;
    for (const uint32_t w : colours.Words()) {
        const uint32_t v = bitmap.FromStored(w) & 0xFFFFFF;
        if (v != 0 && v != 0xFFFFFF) blackWhite = false;
    }
    if (blackWhite) {
        layout.blackWhite = true;
        layout.depth = 1;
        return layout;
    }
    if (n > 16 && layout.gray) return layout;  // 8-bit gray is as small and needs no palette
    layout.depth = n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
    for (const uint32_t w : colours.Words()) layout.palette.push_back(bitmap.FromStored(w));
    return layout;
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
