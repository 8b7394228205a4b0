#pragma once
// The picture of the sized rendering as handed out: a region of a source
// bitmap placed on a background of one colour. The bytes are written from
// the region and the colour directly, so the whole picture is never drawn
// into a bitmap of its own first.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "generation/core/graphics_fwd.hpp"

namespace zelkar::raster {
class Bitmap;
}

namespace zelkar::generation {

struct PixelBox {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

// Copies the region of source into target with its corner at (left, top),
// clipped to the target.
void CopyRegion(const graphics::BitmapImage& source, const PixelBox& region, graphics::BitmapImage& target,
                int32_t left, int32_t top);

// The pixels of a picture as SizedPicture::WriteBytes writes them.
std::vector<uint8_t> RgbaBytes(const graphics::BitmapImage& picture);

// The box of the pixels whose gray level, (R + G + B) / 3 of the stored
// values, differs from that of the colour backArgb; none when no pixel does.
std::optional<PixelBox> ContentBox(const raster::Bitmap& bitmap, uint32_t backArgb);

struct SizedPicture {
    std::shared_ptr<graphics::BitmapImage> Source;
    PixelBox Region;   // of Source; the whole of it when Left, Top are 0 and sizes match
    int32_t Left = 0;  // where the region's top-left pixel lands; may lie outside
    int32_t Top = 0;
    int32_t Width = 0;  // of the picture
    int32_t Height = 0;
    uint32_t Back = 0;  // premultiplied ARGB of every pixel the region leaves

    // Width x Height x 4.
    size_t ByteCount() const;
    // Rows top first, bytes R, G, B, A, premultiplied; out holds ByteCount().
    void WriteBytes(uint8_t* out) const;
    // The same pixels as a bitmap of the picture's size.
    std::shared_ptr<graphics::BitmapImage> ToPicture() const;
};

}  // namespace zelkar::generation
