// PNG through libpng. libpng reports errors by longjmp back to the setjmp
// in the calling function, so everything with a destructor lives outside the
// jump region (in a state object made before setjmp).

#include <png.h>
#include <zlib.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "platform/raster/codec.hpp"
#include "platform/raster/codec_internal.hpp"
#include "util/limits.hpp"

namespace zelkar::raster {

namespace {

struct ReadSource {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, size_t count) {
    auto* src = static_cast<ReadSource*>(png_get_io_ptr(png));
    if (count > src->size - src->pos) png_error(png, "read beyond the end of the data");
    std::memcpy(out, src->data + src->pos, count);
    src->pos += count;
}

void IgnoreWarning(png_structp, png_const_charp) {}
void FailOnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

struct PngReadState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::unique_ptr<Bitmap> bitmap;
    std::vector<png_bytep> rows;
    ReadSource source{};
    volatile int rowsDone = 0;
    ~PngReadState() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Everything that may longjmp; returns false when the header fails.
bool ReadPng(PngReadState& s) {
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_set_read_fn(s.png, &s.source, ReadFromMemory);
    png_set_user_limits(s.png, limits::kMaxPictureSide, limits::kMaxPictureSide);
    // Ancillary chunks (text, profiles) never need more; larger ones are skipped.
    png_set_chunk_malloc_max(s.png, 16u << 20);
    png_set_chunk_cache_max(s.png, 1000);
    // Image data read in small steps, so that rows before a cut still decode.
    png_set_compression_buffer_size(s.png, 1024);
    png_read_info(s.png, s.info);
    const png_uint_32 w = png_get_image_width(s.png, s.info), h = png_get_image_height(s.png, s.info);
    const int colorType = png_get_color_type(s.png, s.info);
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(s.png, s.info, PNG_INFO_tRNS);
    if (!limits::PictureSizeAllowed(w, h)) return false;
    // The bitmap is made here, but by a non-jumping helper: the state owns it.
    s.bitmap = detail::NewDecodeTarget(w, h, hasAlpha);
    if (!s.bitmap) return false;
    png_set_expand(s.png);
    png_set_scale_16(s.png);
    png_set_gray_to_rgb(s.png);
    png_set_bgr(s.png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA)) png_set_add_alpha(s.png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);
    if (png_get_rowbytes(s.png, s.info) != size_t(w) * 4) return false;
    s.rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) s.rows[y] = reinterpret_cast<png_bytep>(s.bitmap->Row(static_cast<int32_t>(y)));
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < h; ++y) {
            png_read_row(s.png, s.rows[y], nullptr);
            s.rowsDone = s.rowsDone + 1;
        }
    }
    png_read_end(s.png, nullptr);
    return true;
}

}  // namespace

namespace {

// libpng allocates (and clears) a chunk's declared length before reading it,
// so a damaged length costs gigabytes. The data handed to libpng ends at the
// first chunk other than image data whose declared length runs past the end.
size_t UsableLength(std::span<const uint8_t> data) {
    size_t pos = 8;
    while (data.size() - pos >= 8) {
        const uint8_t* p = data.data() + pos;
        const uint64_t length = (uint64_t{p[0]} << 24) | (uint64_t{p[1]} << 16) | (uint64_t{p[2]} << 8) | p[3];
        const bool idat = std::memcmp(p + 4, "IDAT", 4) == 0;
        if (length + 12 > data.size() - pos) return idat ? data.size() : pos;
        pos += static_cast<size_t>(length) + 12;
    }
    return data.size();
}

}  // namespace

std::unique_ptr<Bitmap> detail::DecodePng(std::span<const uint8_t> data) {
    if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0) return nullptr;
    data = data.first(UsableLength(data));
    PngReadState s;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, FailOnError, IgnoreWarning);
    if (!s.png) return nullptr;
    s.info = png_create_info_struct(s.png);
    if (!s.info) return nullptr;
    s.source = {data.data(), data.size(), 0};
    const bool complete = ReadPng(s);
    if (!s.bitmap || (!complete && s.rowsDone == 0)) return nullptr;
    if (!complete) s.bitmap->SetAlphaType(AlphaType::Premul);  // rows never decoded are transparent
    // Rows hold unpremultiplied B, G, R, A bytes: premultiply in place.
    Bitmap& b = *s.bitmap;
    for (int32_t y = 0; y < b.Height(); ++y) {
        uint32_t* row = b.Row(y);
        for (int32_t x = 0; x < b.Width(); ++x) {
            const uint8_t* px = reinterpret_cast<const uint8_t*>(row + x);
            row[x] = Premultiply((uint32_t{px[3]} << 24) | (uint32_t{px[2]} << 16) | (uint32_t{px[1]} << 8) | px[0]);
        }
    }
    b.NotifyPixelsChanged();
    return std::move(s.bitmap);
}

namespace {

void WriteToStream(png_structp png, png_bytep data, size_t count) {
    auto* out = static_cast<MemoryStream*>(png_get_io_ptr(png));
    try {
        out->Write(std::span<const uint8_t>(data, count));
    } catch (...) {
        png_error(png, "write failed");
    }
}
void NoFlush(png_structp) {}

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
        if (blackWhite) return PNG_COLOR_TYPE_GRAY;
        if (!palette.empty()) return PNG_COLOR_TYPE_PALETTE;
        if (gray) return alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY;
        return alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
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

struct PngWriteState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<uint8_t> row;
    // Everything with a destructor lives here, outside the jump region.
    ColourSet colours;
    PngLayout layout;
    std::vector<png_color> plte;
    std::vector<png_byte> trns;
    ~PngWriteState() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

PngLayout LayoutOf(const Bitmap& bitmap, ColourSet& colours) {
    PngLayout layout;
    bool few = true;
    for (int32_t y = 0; y < bitmap.Height() && few; ++y) {
        const uint32_t* in = bitmap.Row(y);
        for (int32_t x = 0; x < bitmap.Width() && few; ++x) few = colours.Add(in[x]);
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
    const int perByte = 8 / depth;
    std::fill_n(out, (size_t(width) * depth + 7) / 8, uint8_t{0});
    uint32_t lastWord = 0;
    int lastIndex = -1;
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t w = in[x];
        if (lastIndex < 0 || w != lastWord) {
            lastWord = w;
            lastIndex = layout.blackWhite ? ((bitmap.FromStored(w) & 0xFF) != 0 ? 1 : 0) : std::max(0, colours.Find(w));
        }
        const int shift = 8 - depth * (x % perByte + 1);
        out[x / perByte] |= static_cast<uint8_t>(lastIndex << shift);
    }
}

bool WritePng(PngWriteState& s, const Bitmap& bitmap, MemoryStream& out) {
    if (setjmp(png_jmpbuf(s.png))) return false;
    ColourSet& colours = s.colours;
    const PngLayout& layout = s.layout = LayoutOf(bitmap, colours);
    const int channels = layout.Channels();
    png_set_write_fn(s.png, &out, WriteToStream, NoFlush);
    png_set_IHDR(s.png, s.info, static_cast<png_uint_32>(bitmap.Width()), static_cast<png_uint_32>(bitmap.Height()),
                 layout.depth, layout.ColorType(), PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!layout.palette.empty()) {
        s.plte.clear();
        s.trns.clear();
        for (const uint32_t v : layout.palette) {
            s.plte.push_back({static_cast<png_byte>(v >> 16), static_cast<png_byte>(v >> 8), static_cast<png_byte>(v)});
            s.trns.push_back(static_cast<png_byte>(v >> 24));
        }
        png_set_PLTE(s.png, s.info, s.plte.data(), static_cast<int>(s.plte.size()));
        if (layout.alpha) png_set_tRNS(s.png, s.info, s.trns.data(), static_cast<int>(s.trns.size()), nullptr);
    }
    // Barcode pictures are runs of equal pixels and rows: the Up filter and
    // run-length matching in a small window compress them fast and well.
    png_set_compression_level(s.png, 6);
    png_set_filter(s.png, 0, PNG_FILTER_UP);
    png_set_compression_strategy(s.png, Z_RLE);
    png_set_compression_mem_level(s.png, 5);
    png_set_compression_window_bits(s.png, 10);
    png_write_info(s.png, s.info);
    uint8_t* row = s.row.data();
    const bool packed = layout.blackWhite || !layout.palette.empty();
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        const uint32_t* in = bitmap.Row(y);
        if (packed) {
            PackIndices(in, bitmap.Width(), colours, layout, bitmap, row);
            png_write_row(s.png, row);
            continue;
        }
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            const uint32_t v = bitmap.FromStored(in[x]);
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
        png_write_row(s.png, row);
    }
    png_write_end(s.png, s.info);
    return true;
}

}  // namespace

namespace detail {
bool EncodePng(const Bitmap& bitmap, MemoryStream& out);
}

bool detail::EncodePng(const Bitmap& bitmap, MemoryStream& out) {
    PngWriteState s;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, FailOnError, IgnoreWarning);
    if (!s.png) return false;
    s.info = png_create_info_struct(s.png);
    if (!s.info) return false;
    s.row.resize(size_t(bitmap.Width()) * 4);
    const int64_t start = out.Position();
    if (WritePng(s, bitmap, out)) return true;
    out.SetLength(start);
    return false;
}

}  // namespace zelkar::raster
