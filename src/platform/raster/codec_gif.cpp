// GIF (first frame) through giflib, which reports errors by return codes.

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/raster/codec_internal.hpp"
#include "util/limits.hpp"

namespace zelkar::raster {

namespace {

// Read position over the caller's bytes, with pos never beyond size. The gif handle keeps a
// pointer to it, so it must outlive the handle; DecodeGif declares it first and it is destroyed
// last.
struct GifSource {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

// Gives fewer bytes than asked once the data runs out, which giflib treats as a read error.
int ReadGif(GifFileType* gif, GifByteType* out, int count) {
    auto* src = static_cast<GifSource*>(gif->UserData);
    if (count <= 0) return 0;
    const size_t n = std::min(size_t(count), src->size - src->pos);
    std::memcpy(out, src->data + src->pos, n);
    src->pos += n;
    return static_cast<int>(n);
}

struct GifCloser {
    void operator()(GifFileType* g) const {
        int err = 0;
        DGifCloseFile(g, &err);
    }
};

}  // namespace

std::unique_ptr<Bitmap> detail::DecodeGif(std::span<const uint8_t> data) {
    if (data.size() < 6 || std::memcmp(data.data(), "GIF", 3) != 0) return nullptr;
    GifSource src{data.data(), data.size(), 0};
    int err = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&src, ReadGif, &err));
    if (!gif) return nullptr;
    int transparent = -1;
    // Walks the records up to the first image descriptor, remembering the transparent index on the
    // way. A file that ends without an image gives null.
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return nullptr;
        if (type == TERMINATE_RECORD_TYPE) return nullptr;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) return nullptr;
            // The first byte is the block's length. The low bit of the next one says whether the
            // index in ext[4] is transparent, and a later block replaces an earlier one.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
                transparent = (ext[1] & 1) ? ext[4] : -1;
            }
            // The remaining sub-blocks must be read before the next record type can be.
            while (ext) {
                if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) return nullptr;
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return nullptr;
        break;
    }
    const GifImageDesc& desc = gif->Image;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || map->ColorCount <= 0 || !map->Colors) return nullptr;
    if (desc.Width <= 0 || desc.Height <= 0 || desc.Left < 0 || desc.Top < 0) return nullptr;
    // The canvas is the logical screen, grown to hold the frame when it does not.
    const int64_t right = int64_t{desc.Left} + desc.Width, bottom = int64_t{desc.Top} + desc.Height;
    // On a screen 10 wide, a frame at left 4 with width 8 reaches 12, so the canvas becomes 12
    // wide.
    const int64_t width = std::max<int64_t>(gif->SWidth, right), height = std::max<int64_t>(gif->SHeight, bottom);
    if (!limits::DecodeSizeAllowed(width, height)) return nullptr;
    const bool covers = desc.Left == 0 && desc.Top == 0 && right == width && bottom == height;
    // Opaque only when no index is transparent and the frame fills the canvas; otherwise uncovered
    // pixels would be marked opaque.
    auto bitmap = NewDecodeTarget(width, height, transparent >= 0 || !covers);
    if (!bitmap) return nullptr;

    // With 256 entries, a pixel byte cannot index past the end.
    uint32_t palette[256] = {};  // entries past the map stay transparent
    for (int i = 0; i < std::min(map->ColorCount, 256); ++i) {
        const GifColorType& c = map->Colors[i];
        palette[i] = 0xFF000000u | (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
    }
    if (transparent >= 0) palette[transparent] = 0;

    std::vector<GifPixelType> line(static_cast<size_t>(desc.Width));
    std::vector<int> order;  // row order of the frame's lines
    if (desc.Interlace) {
        // Interlaced lines arrive in four passes. For height 10 the order is 0, 8, then 4, then 2,
        // 6, then 1, 3, 5, 7, 9.
        static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (int y = kStart[pass]; y < desc.Height; y += kStep[pass]) order.push_back(y);
        }
    } else {
        for (int y = 0; y < desc.Height; ++y) order.push_back(y);
    }
    int rowsDone = 0;
    for (int y : order) {
        // A failed line ends decoding but keeps the rows before it.
        if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) break;
        uint32_t* row = bitmap->Row(desc.Top + y) + desc.Left;
        for (int x = 0; x < desc.Width; ++x) row[x] = palette[line[size_t(x)]];
        ++rowsDone;
    }
    if (rowsDone == 0) return nullptr;
    // Needed because the bitmap may have been made opaque. The words need no conversion, as each
    // is either fully opaque or zero.
    if (rowsDone < desc.Height) bitmap->SetAlphaType(AlphaType::Premul);  // rows never decoded are transparent
    bitmap->NotifyPixelsChanged();
    return bitmap;
}

}  // namespace zelkar::raster
