// PNG reading through libpng. libpng reports errors by longjmp back to the setjmp
// in the calling function, so everything with a destructor lives outside the
// jump region (in a state object made before setjmp).

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <new>
#include <optional>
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
    if (!limits::DecodeSizeAllowed(w, h)) return false;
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

struct PngGrayState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    GrayPixels gray;
    std::vector<uint8_t> row;
    ReadSource source{};
    ~PngGrayState() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// The rows of an opaque, non-interlaced picture, each turned to gray as it
// is read, expanded to 8 bits a channel as the colour decoder expands them
// (gray rows are read as they are, without the colour channels); anything
// else, or a picture cut short, is left to it.
bool ReadPngGray(PngGrayState& s) {
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_set_read_fn(s.png, &s.source, ReadFromMemory);
    png_set_user_limits(s.png, limits::kMaxPictureSide, limits::kMaxPictureSide);
    png_set_chunk_malloc_max(s.png, 16u << 20);
    png_set_chunk_cache_max(s.png, 1000);
    png_read_info(s.png, s.info);
    const png_uint_32 w = png_get_image_width(s.png, s.info), h = png_get_image_height(s.png, s.info);
    const int colorType = png_get_color_type(s.png, s.info);
    if ((colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(s.png, s.info, PNG_INFO_tRNS)) return false;
    if (png_get_interlace_type(s.png, s.info) != PNG_INTERLACE_NONE) return false;
    if (!limits::DecodeSizeAllowed(w, h)) return false;
    // Gray pixels are their own level ((3v) / 3); palette indices (one byte
    // each) are looked up in the palette's levels; colour pixels come as
    // R, G, B.
    const bool gray = colorType == PNG_COLOR_TYPE_GRAY, palette = colorType == PNG_COLOR_TYPE_PALETTE;
    std::array<uint8_t, 256> levels{};
    if (palette) {
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_PLTE(s.png, s.info, &entries, &count) != PNG_INFO_PLTE) return false;
        // Indices past the palette expand to black, as the colour decoder's do.
        for (int i = 0; i < count && i < 256; ++i)
            levels[size_t(i)] =
                static_cast<uint8_t>((uint32_t{entries[i].red} + entries[i].green + entries[i].blue) * 43691u >> 17);
        png_set_packing(s.png);
    } else {
        png_set_expand(s.png);
        png_set_scale_16(s.png);
    }
    png_read_update_info(s.png, s.info);
    const size_t channels = gray || palette ? 1 : 3;
    if (png_get_rowbytes(s.png, s.info) != size_t(w) * channels) return false;
    s.gray.Width = static_cast<int32_t>(w);
    s.gray.Height = static_cast<int32_t>(h);
    s.gray.Pixels.resize(size_t(w) * h);
    if (!gray) s.row.resize(size_t(w) * channels);
    for (png_uint_32 y = 0; y < h; ++y) {
        uint8_t* out = s.gray.Pixels.data() + size_t(y) * w;
        if (gray) {
            png_read_row(s.png, out, nullptr);
            continue;
        }
        if (palette) {
            png_read_row(s.png, s.row.data(), nullptr);
            for (png_uint_32 x = 0; x < w; ++x) out[x] = levels[s.row[x]];
            continue;
        }
        png_read_row(s.png, s.row.data(), nullptr);
        const uint8_t* rgb = s.row.data();
        // (r + g + b) / 3 as n * 43691 >> 17, exact below 98,304.
        for (png_uint_32 x = 0; x < w; ++x, rgb += 3)
            out[x] = static_cast<uint8_t>((uint32_t{rgb[0]} + rgb[1] + rgb[2]) * 43691u >> 17);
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

std::optional<GrayPixels> detail::DecodePngGray(std::span<const uint8_t> data) {
    if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0) return std::nullopt;
    data = data.first(UsableLength(data));
    try {
        PngGrayState s;
        s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, FailOnError, IgnoreWarning);
        if (!s.png) return std::nullopt;
        s.info = png_create_info_struct(s.png);
        if (!s.info) return std::nullopt;
        s.source = {data.data(), data.size(), 0};
        if (!ReadPngGray(s)) return std::nullopt;
        return std::move(s.gray);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace zelkar::raster
