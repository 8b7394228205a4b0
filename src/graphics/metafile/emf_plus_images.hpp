#pragma once
// EMF+ image objects: bitmaps (raw pixels, kept as PNG, or an encoded
// picture as stored) and embedded metafiles, and the display item each
// draws as, made on first use and shared by every draw of the image.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "graphics/argb_color.hpp"
#include "graphics/display_list.hpp"
#include "platform/raster/bitmap.hpp"
#include "util/binary_io.hpp"

namespace zelkar::graphics::metafile {

class EmfPlusPlaybackContext;

class EmfPlusImageObject {
public:
    using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

    explicit EmfPlusImageObject(Bytes bytes) : bytes_(std::move(bytes)) {}
    virtual ~EmfPlusImageObject() = default;

    // The picture's bytes: PNG for pixel data, else the bytes as stored.
    const Bytes& GetBytes() const { return bytes_; }
    // The item, made by the first call; null when the picture cannot be
    // drawn (the conversion is then marked failed).
    std::shared_ptr<DrawingItem> Item(EmfPlusPlaybackContext& context);

protected:
    virtual std::shared_ptr<DrawingItem> CreateItem(EmfPlusPlaybackContext& context) = 0;

private:
    Bytes bytes_;
    std::shared_ptr<DrawingItem> item_;
    bool made_ = false;
};

// An ImageItem over the picture at its pixel size.
class EmfPlusBitmapImage final : public EmfPlusImageObject {
public:
    using EmfPlusImageObject::EmfPlusImageObject;

protected:
    std::shared_ptr<DrawingItem> CreateItem(EmfPlusPlaybackContext& context) override;
};

// The metafile played into a group over its own bounds.
class EmfPlusMetafileImage final : public EmfPlusImageObject {
public:
    using EmfPlusImageObject::EmfPlusImageObject;
    // Metafile images inside metafile images are played this deep at most.
    static constexpr int kMaxNesting = 16;

protected:
    std::shared_ptr<DrawingItem> CreateItem(EmfPlusPlaybackContext& context) override;
};

struct EmfPlusImageReader {
    // An image object at the cursor's position (its version first), its
    // data ending at the cursor's end; none for image type 0.
    static std::shared_ptr<EmfPlusImageObject> Read(ByteCursor& r, EmfPlusPlaybackContext& context);
};

// Raw EMF+ bitmap pixels: rows top to bottom, stride bytes apart.
struct EmfPlusPixels {
    // A bitmap of the pixel format (1, 4 and 8-bit indexed, 16-bit gray,
    // RGB 555 and 565, ARGB 1555, 24 and 32-bit RGB, 32-bit ARGB and
    // premultiplied ARGB, 48-bit RGB, 64-bit ARGB and premultiplied ARGB).
    // Sizes are checked in 64 bits: the stride holds a row, the pixels hold
    // stride x height bytes, the picture is within the decoding limits;
    // anything else is a format or argument failure.
    static std::unique_ptr<raster::Bitmap> Decode(int32_t width, int32_t height, int32_t stride, int32_t format,
                                                  std::span<const uint8_t> pixels, std::span<const ArgbColor> palette);
    // Bits per pixel of a pixel format (bits 8-15).
    static int32_t BitsPerPixel(int32_t format) { return (format >> 8) & 0xFF; }
    static bool IsIndexed(int32_t format) { return (format & 0x10000) != 0; }
};

}  // namespace zelkar::graphics::metafile
