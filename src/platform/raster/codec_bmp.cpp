// BMP and the DIBs inside ICO, parsed here with bounds-checked reads. Supported: every
// header version (core, OS/2 2.x, info and its v2-v5 extensions), 1, 2, 4, 8,
// 16, 24 and 32 bits a pixel, RLE4 and RLE8, bit fields (with alpha), and
// top-down pictures.

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "platform/raster/codec_internal.hpp"
#include "platform/raster/dib_header.hpp"
#include "util/binary_io.hpp"
#include "util/errors.hpp"
#include "util/limits.hpp"

namespace zelkar::raster {

namespace {

enum : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

// One colour channel of a 16- or 32-bit pixel, described by its bit mask. A zero mask means the
// channel is absent, and Get then gives 0.
struct Field {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    explicit Field(uint32_t m = 0) : mask(m) {
        if (m == 0) return;
        // For the mask 0x03E0 the shift is 5, and the 0x1F left over gives 5 bits. A zero mask
        // must return earlier, since its shift would be 32, which is undefined.
        shift = std::countr_zero(m);
        bits = std::bit_width(m >> shift);
    }
    // The field scaled to 8 bits.
    uint32_t Get(uint32_t px) const {
        if (bits == 0) return 0;
        const uint32_t v = (px & mask) >> shift;
        // Wide channels keep their top 8 bits, so 1023 in 10 bits becomes 255. Leaving here also
        // keeps the shift by bits below from reaching 32.
        if (bits >= 8) return (v >> (bits - 8)) & 0xFF;
        const uint32_t maxv = (1u << bits) - 1;
        // Scales with rounding, so that full scale maps to 255: in 5 bits, 31 gives 255 and 16
        // gives (4080 + 15) / 31 = 132.
        return (v * 255 + maxv / 2) / maxv;
    }
};

// One form for all header versions. DecodeDib reads the masks only for the bit-field compressions
// and uses fixed layouts otherwise.
struct DibHeader {
    int64_t width = 0, height = 0;  // height as stored (negative: top-down)
    uint32_t bpp = 0, compression = kRgb, colorsUsed = 0;
    uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
    bool core = false;                 // 3-byte palette entries
    size_t paletteAt = 0;              // offset of the palette in the DIB
};

// Leaves the cursor just past the header and any masks that follow it, which is where the palette
// starts.
DibHeader ReadHeader(ByteCursor& c) {
    const DibHeaderFields f = DibHeaderFields::Parse(c.Data());
    if (!f.Core) (void)c.Sub(0, f.Size);  // the whole header must be present
    DibHeader h;
    h.core = f.Core;
    h.width = f.Width;
    h.height = f.Core ? static_cast<int16_t>(f.Height) : f.Height;
    h.bpp = f.BitCount;
    h.compression = f.Compression;
    h.colorsUsed = f.ColorsUsed;
    if (!f.Core) {
        // OS/2 2.x headers (16-64 bytes, not an info size) carry other fields
        // past byte 40 and number compressions differently; only uncompressed
        // and RLE pictures are shared.
        const bool os2 = f.Size <= 64 && f.Size != 40 && f.Size != 52 && f.Size != 56;
        if (os2 && h.compression > kRle4) throw FormatException("unsupported OS/2 bitmap compression");
        if (!os2 && f.HasHeaderMasks()) std::copy(std::begin(f.Masks), std::end(f.Masks), h.masks);
    }
    // Parse was given the data and not the cursor, so the position is set here.
    c.Seek(f.Size);
    // Plain info headers keep their masks after the header.
    if (f.Size == 40 && (h.compression == kBitFields || h.compression == kAlphaBitFields)) {
        // With a 40-byte header the palette therefore starts at 52 after three masks, or at 56
        // after four.
        for (int i = 0; i < 3; ++i) h.masks[i] = c.U32LE();
        if (h.compression == kAlphaBitFields) h.masks[3] = c.U32LE();
    }
    h.paletteAt = c.Position();
    return h;
}

}  // namespace

// Here pixelOffset counts from the start of data, and 0 means right after the palette. With
// iconMask the stored height covers the colour rows and the AND mask together. Depth, compression
// and size are checked before the bitmap is allocated. Then come the pixels, the repair of empty
// alpha, the icon mask and premultiplication, in that order, because the earlier steps work on
// unpremultiplied words. Errors thrown by the cursor end as a null result.
std::unique_ptr<Bitmap> detail::DecodeDib(std::span<const uint8_t> data, uint64_t pixelOffset, bool iconMask) {
    try {
        ByteCursor c(data);
        DibHeader h = ReadHeader(c);
        if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN) return nullptr;
        const bool topDown = h.height < 0;
        int64_t height = topDown ? -h.height : h.height;
        // A 32-pixel icon stores 64: 32 colour rows and 32 mask rows.
        if (iconMask) height /= 2;
        const int64_t width = h.width;
        if (!limits::DecodeSizeAllowed(width, height)) return nullptr;
        const uint32_t bpp = h.bpp;
        const uint32_t comp = h.compression;
        const bool rle = comp == kRle8 || comp == kRle4;
        // Run-length data is accepted only bottom-up, outside icons, and at the depth its
        // compression implies.
        if (rle && (topDown || iconMask || (comp == kRle8 && bpp != 8) || (comp == kRle4 && bpp != 4))) return nullptr;
        const bool fields = comp == kBitFields || comp == kAlphaBitFields;
        if (fields && bpp != 16 && bpp != 32) return nullptr;
        if (comp != kRgb && !rle && !fields) return nullptr;
        if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;

        // Palette.
        uint32_t palette[256];
        // Indices beyond the stored palette come out opaque black.
        std::fill_n(palette, 256, 0xFF000000u);
        if (bpp <= 8) {
            const size_t entry = h.core ? 3 : 4;
            // A count of 0, or one too large for the depth, means the full palette: 16 entries at
            // 4 bits.
            size_t count = h.colorsUsed && h.colorsUsed < (1u << bpp) ? h.colorsUsed : (1u << bpp);
            // The palette may not run into the pixels: starting at 40 with pixels at 72, there is
            // room for (72 - 40) / 4 = 8 entries, whatever the header says.
            const size_t end = pixelOffset ? std::min<uint64_t>(pixelOffset, data.size()) : data.size();
            const size_t room = end > h.paletteAt ? (end - h.paletteAt) / entry : 0;
            count = std::min(count, room);
            c.Seek(h.paletteAt);
            for (size_t i = 0; i < count; ++i) {
                // Entries are stored blue, green, red. The fourth byte, where there is one, is
                // ignored and the colour made opaque.
                const auto e = c.Bytes(entry);
                palette[i] = 0xFF000000u | (uint32_t{e[2]} << 16) | (uint32_t{e[1]} << 8) | e[0];
            }
            if (!pixelOffset) pixelOffset = c.Position();
        } else if (!pixelOffset) {
            // Above 8 bits a palette is not used for decoding, only stepped over. A count above
            // 256 is taken as no palette.
            pixelOffset = h.paletteAt + (h.colorsUsed <= 256 ? size_t(h.colorsUsed) * (h.core ? 3 : 4) : 0);
        }
        // This also keeps the subspan below within the data.
        if (pixelOffset >= data.size()) return nullptr;

        Field fr, fg, fb, fa;
        if (bpp == 16 || bpp == 32) {
            if (fields) {
                fr = Field(h.masks[0]);
                fg = Field(h.masks[1]);
                fb = Field(h.masks[2]);
                fa = Field(h.masks[3]);
            } else if (bpp == 16) {
                // Without masks, 16-bit pixels hold 5 bits a channel and the top bit is ignored.
                fr = Field(0x7C00);
                fg = Field(0x03E0);
                fb = Field(0x001F);
            } else {
                // Outside icons the fourth byte is ignored, so a plain 32-bit picture gets full
                // alpha.
                fr = Field(0x00FF0000);
                fg = Field(0x0000FF00);
                fb = Field(0x000000FF);
                if (iconMask) fa = Field(0xFF000000);  // icons keep alpha in the fourth byte
            }
        }
        const bool alphaChannel = fa.mask != 0;

        const std::span<const uint8_t> px = data.subspan(static_cast<size_t>(pixelOffset));
        // Made with alpha even for opaque depths, since rows may be missing or masked out.
        // TagOpaqueIfNoAlpha changes the type at the end if no such pixel remains.
        auto bitmap = NewDecodeTarget(width, height, true);
        if (!bitmap) return nullptr;
        const int32_t W = static_cast<int32_t>(width), H = static_cast<int32_t>(height);
        // Maps a file row to a bitmap row: in a bottom-up picture of 10 rows, file row 0 lands in
        // row 9.
        auto rowOf = [&](int64_t fileRow) { return static_cast<int32_t>(topDown ? fileRow : H - 1 - fileRow); };
        // Stored pixels are unpremultiplied until the end.
        bool anyAlpha = false;
        int64_t rowsDone = 0;

        if (rle) {
            // The bitmap starts transparent and palette colours are opaque, so
            // pixels that the data skips stay transparent by themselves.
            ByteCursor r(px);
            int64_t x = 0, y = 0;  // y counts file rows (bottom-up)
            // Pixels outside the bitmap are dropped while x still advances, so an overlong run is
            // cut at the edge and does not wrap into the next row.
            auto put = [&](uint32_t index) {
                if (x < W && y < H) bitmap->Row(rowOf(y))[x] = palette[index & 0xFF];
                ++x;
            };
            try {
                while (y < H) {
                    // Data comes in byte pairs. A nonzero count repeats the value. After a zero
                    // count, 0 ends the row, 1 ends the picture, 2 moves the position, and 3 or
                    // more announces that many literal pixels.
                    const uint8_t count = r.U8(), value = r.U8();
                    if (count > 0) {
                        for (int i = 0; i < count; ++i) {
                            if (comp == kRle8) put(value);
                            else put((i & 1) ? (value & 0x0F) : (value >> 4));
                        }
                    } else if (value == 0) {
                        x = 0;
                        ++y;
                    } else if (value == 1) {
                        break;
                    } else if (value == 2) {
                        // The move is relative, right and then up in the picture. It can take y
                        // past the last row, which ends the loop.
                        x += r.U8();
                        y += r.U8();
                    } else {
                        // Five literal 4-bit pixels take 3 bytes.
                        const size_t bytes = comp == kRle8 ? value : (size_t(value) + 1) / 2;
                        const auto run = r.Bytes(bytes);
                        for (int i = 0; i < value; ++i) {
                            if (comp == kRle8) put(run[size_t(i)]);
                            else put((i & 1) ? (run[size_t(i) / 2] & 0x0F) : (run[size_t(i) / 2] >> 4));
                        }
                        // Literal runs are padded to an even number of bytes, so those 3 bytes are
                        // followed by one to skip.
                        if (bytes & 1) r.Skip(1);
                    }
                    // A row counts once x has moved into it: y = 3 with x = 5 makes 4 rows. The
                    // cap is needed because a move can overshoot the height.
                    rowsDone = std::max<int64_t>(rowsDone, std::min<int64_t>(y + (x > 0), H));
                }
            } catch (const EndOfDataException&) {
                // Data ends early: keep what was decoded.
            }
            if (rowsDone == 0) return nullptr;
        } else {
            // Rows are padded to 4 bytes: 5 pixels at 24 bits need 15 bytes and take (120 + 31) /
            // 32 * 4 = 16.
            const uint64_t stride = (uint64_t(width) * bpp + 31) / 32 * 4;
            // Only complete rows are read: 100 bytes at a stride of 16 give 6. In a bottom-up
            // picture it is the top that then stays transparent.
            const int64_t available = static_cast<int64_t>(std::min<uint64_t>(uint64_t(height), px.size() / stride));
            for (int64_t fy = 0; fy < available; ++fy) {
                const uint8_t* s = px.data() + size_t(fy) * stride;
                uint32_t* row = bitmap->Row(rowOf(fy));
                for (int32_t x = 0; x < W; ++x) {
                    uint32_t v;
                    switch (bpp) {
                        // The leftmost pixel sits in the highest bits: x = 5 reads byte 0 shifted
                        // by 2. The 2- and 4-bit cases follow the same order.
                        case 1: v = palette[(s[x >> 3] >> (7 - (x & 7))) & 1]; break;
                        case 2: v = palette[(s[x >> 2] >> (6 - 2 * (x & 3))) & 3]; break;
                        case 4: v = palette[(s[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F]; break;
                        case 8: v = palette[s[x]]; break;
                        case 24:
                            v = 0xFF000000u | (uint32_t{s[3 * x + 2]} << 16) | (uint32_t{s[3 * x + 1]} << 8) | s[3 * x];
                            break;
                        default: {
                            const uint32_t p = bpp == 16 ? uint32_t{s[2 * x]} | (uint32_t{s[2 * x + 1]} << 8)
                                                         : uint32_t{s[4 * x]} | (uint32_t{s[4 * x + 1]} << 8) |
                                                               (uint32_t{s[4 * x + 2]} << 16) | (uint32_t{s[4 * x + 3]} << 24);
                            const uint32_t a = alphaChannel ? fa.Get(p) : 255;
                            if (a != 0) anyAlpha = true;
                            v = (a << 24) | (fr.Get(p) << 16) | (fg.Get(p) << 8) | fb.Get(p);
                        }
                    }
                    row[x] = v;
                }
            }
            rowsDone = available;
            if (rowsDone == 0) return nullptr;
            // A mask whose alpha is 0 everywhere carries no alpha.
            if (alphaChannel && !anyAlpha) {
                // Only rows that were read are made opaque; missing ones stay transparent.
                for (int64_t fy = 0; fy < available; ++fy) {
                    uint32_t* row = bitmap->Row(rowOf(fy));
                    for (int32_t x = 0; x < W; ++x) row[x] |= 0xFF000000u;
                }
            }
            // Icons: the AND mask makes pixels transparent, unless real alpha is present.
            if (iconMask && !(alphaChannel && anyAlpha)) {
                // The mask has one bit a pixel, its rows padded to 4 bytes, and follows the full
                // set of colour rows. A 32 by 32 icon at 32 bits has it at 128 * 32 = 4096, with 4
                // bytes a row.
                const uint64_t maskStride = (uint64_t(width) + 31) / 32 * 4;
                const uint64_t maskAt = stride * uint64_t(height);
                for (int64_t fy = 0; fy < height; ++fy) {
                    const uint64_t at = maskAt + uint64_t(fy) * maskStride;
                    // A mask that ends early leaves the remaining rows as they are.
                    if (at + maskStride > px.size()) break;
                    const uint8_t* m = px.data() + at;
                    uint32_t* row = bitmap->Row(rowOf(fy));
                    for (int32_t x = 0; x < W; ++x) {
                        if ((m[x >> 3] >> (7 - (x & 7))) & 1) row[x] = 0;
                    }
                }
            }
        }
        // Premultiply the stored unpremultiplied words (only bit-field alpha
        // gives values other than opaque or transparent).
        for (int32_t y = 0; alphaChannel && anyAlpha && y < H; ++y) {
            uint32_t* row = bitmap->Row(y);
            for (int32_t x = 0; x < W; ++x) row[x] = Premultiply(row[x]);
        }
        bitmap->NotifyPixelsChanged();
        // Must follow the alpha repair and the mask, since both can change which pixels are
        // opaque.
        TagOpaqueIfNoAlpha(*bitmap);
        return bitmap;
    } catch (const Error&) {
        return nullptr;
    }
}

// Strips the 14-byte file header and hands the rest to DecodeDib, with the pixel offset moved to
// match.
std::unique_ptr<Bitmap> detail::DecodeBmp(std::span<const uint8_t> data) {
    if (data.size() < 18 || data[0] != 'B' || data[1] != 'M') return nullptr;
    const uint32_t offset = uint32_t{data[10]} | (uint32_t{data[11]} << 8) | (uint32_t{data[12]} << 16) |
                            (uint32_t{data[13]} << 24);
    // The pixel offset counts from the file start; 0 or one inside the
    // headers means "after the palette".
    const uint64_t pixels = offset > 14 ? uint64_t{offset} - 14 : 0;
    auto dib = data.subspan(14);
    const uint32_t headerSize = uint32_t{dib[0]} | (uint32_t{dib[1]} << 8) | (uint32_t{dib[2]} << 16) |
                                (uint32_t{dib[3]} << 24);
    // An offset of 1078 becomes 1064, past a 40-byte header, and is passed on. An offset of 54
    // becomes 40, which is not past it, so 0 is passed and DecodeDib works out the place itself.
    return DecodeDib(dib, pixels > headerSize ? pixels : 0, false);
}

}  // namespace zelkar::raster
