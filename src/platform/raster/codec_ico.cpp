// ICO, parsed here with bounds-checked reads: the largest (then deepest)
// image of the directory that decodes, as a PNG or as a DIB with its AND mask.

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

// Works in two passes: it collects the directory entries with their real size and depth, sorts
// them, then tries each until one decodes. A broken large image thus falls back to the next one.
std::unique_ptr<Bitmap> detail::DecodeIco(std::span<const uint8_t> data) {
    try {
        ByteCursor c(data);
        if (c.U16LE() != 0) return nullptr;
        const uint16_t type = c.U16LE();
        if (type != 1 && type != 2) return nullptr;
        const uint16_t count = c.U16LE();
        if (count == 0) return nullptr;
        struct Entry {
            int64_t area;
            int bpp;
            uint32_t size, offset;
        };
        std::vector<Entry> entries;
        for (uint16_t i = 0; i < count; ++i) {
            // A directory cut short still yields its whole entries.
            if (c.Remaining() < 16) break;
            const uint8_t w = c.U8(), h = c.U8();
            c.Skip(2);
            c.Skip(2);
            int bpp = c.U16LE();
            const uint32_t size = c.U32LE(), offset = c.U32LE();
            // The offset check also keeps both subspan calls on this entry valid.
            if (offset >= data.size() || size == 0) continue;
            // A side of 256 does not fit in the byte and is stored as 0.
            int64_t width = w ? w : 256, height = h ? h : 256;
            // Sizes and depths from the entry's own header where it has one.
            const auto body = data.subspan(offset, std::min<size_t>(size, data.size() - offset));
            if (body.size() >= 24 && body[0] == 0x89 && body[1] == 'P' && body[2] == 'N' && body[3] == 'G') {
                ByteCursor ih(body);
                // The PNG width follows the 8-byte signature and the 4-byte length and type of the
                // first chunk.
                ih.Seek(16);
                width = ih.U32BE();
                height = ih.U32BE();
                if (body.size() >= 26) {
                    const int depth = body[24], ct = body[25];
                    static constexpr int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
                    // Depth is per channel, so 8-bit colour type 6 counts as 8 * 4 = 32.
                    bpp = depth * (ct < 7 ? kChannels[ct] : 1);
                }
            } else if (body.size() >= 16) {
                ByteCursor ih(body);
                // Shorter headers lay out their fields differently, so the directory's values
                // stand.
                if (ih.U32LE() >= 40) {
                    width = ih.I32LE();
                    // The stored height includes the AND mask. A negative one is clamped to 0
                    // below and sorts last.
                    height = ih.I32LE() / 2;
                    ih.Skip(2);
                    bpp = ih.U16LE();
                }
            }
            // Sides beyond the picture limits cannot decode; clamped, they still sort.
            width = std::clamp<int64_t>(width, 0, 1 << 20);
            // The largest area is 2^40, which fits in 64 bits.
            height = std::clamp<int64_t>(height, 0, 1 << 20);
            entries.push_back({width * height, bpp, size, offset});
        }
        // Largest first, then deepest.
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return a.area != b.area ? a.area > b.area : a.bpp > b.bpp;
        });
        for (const Entry& e : entries) {
            const auto body = data.subspan(e.offset, std::min<size_t>(e.size, data.size() - e.offset));
            std::unique_ptr<Bitmap> b;
            if (body.size() >= 8 && body[0] == 0x89 && body[1] == 'P') {
                b = DecodePng(body);
            } else {
                // An icon image has no file header to give a pixel offset, so 0 places the pixels
                // after the palette.
                b = DecodeDib(body, 0, true);
            }
            if (b) return b;
        }
        return nullptr;
    } catch (const Error&) {
        return nullptr;
    }
}

}  // namespace zelkar::raster
