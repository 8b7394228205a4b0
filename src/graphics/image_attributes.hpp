#pragma once
// Colour adjustments of a picture (colour remap pairs, colour matrix,
// threshold) and the per-pixel work of applying them to ARGB pixels.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "graphics/argb_color.hpp"
#include "graphics/color_matrix.hpp"
#include "platform/raster/bitmap.hpp"

namespace zelkar::graphics {

struct ImageAttributes {
    // (old colour, new colour) pairs.
    std::optional<std::vector<std::pair<ArgbColor, ArgbColor>>> colorMap;
    // Absent until first needed, then the identity.
    std::shared_ptr<ColorMatrix> colorMatrix;
    // Outside 0..1 means no threshold.
    float threshold = -1;

    // stored := stored x matrix (stored starts as the identity); returns stored.
    const ColorMatrix& MultiplyColorMatrix(const ColorMatrix* matrix);
    // The stored matrix, made the identity when absent.
    const ColorMatrix& EnsureColorMatrix();
    // The remap pairs flattened to (old, new, old, new, ...); an absent list
    // is first stored as an empty one.
    std::vector<ArgbColor> FlattenColorMap();
};

// Colour adjustments of bitmaps. Each operation takes the bitmap and returns
// the result: the same bitmap when nothing changes or the pixels are changed
// in place, otherwise a new RGBA 8888 premultiplied bitmap (the source is
// then released). A null bitmap is an argument-null failure.
struct ImageAttributesRenderer {
    // Remap, colour matrix and threshold of the record, in that order; an
    // absent colour map is stored as an empty one and an absent matrix as the
    // identity. Any failure returns the bitmap passed in, unchanged.
    static std::unique_ptr<raster::Bitmap> ApplyAttributes(std::unique_ptr<raster::Bitmap> bitmap,
                                                           ImageAttributes& attributes);
    // Pairs (old, new, old, new, ...) applied to every pixel (see RemapPixels).
    static std::unique_ptr<raster::Bitmap> RemapColors(std::span<const ArgbColor> list,
                                                       std::unique_ptr<raster::Bitmap> bitmap);
    // Null or identity matrix: the bitmap as it is.
    static std::unique_ptr<raster::Bitmap> ApplyColorMatrix(const ColorMatrix* matrix,
                                                            std::unique_ptr<raster::Bitmap> bitmap);
    static std::unique_ptr<raster::Bitmap> ApplyThreshold(std::unique_ptr<raster::Bitmap> bitmap, float threshold);
    // Only 0 <= opacity < 1 changes anything: colour and alpha are scaled by
    // the filter alpha / 255.
    static std::unique_ptr<raster::Bitmap> ApplyOpacity(std::unique_ptr<raster::Bitmap> bitmap, float opacity);

    // Pixel kernels over unpremultiplied ARGB words (one word per pixel).

    // Each pixel takes the new colour of the first pair whose old colour is
    // its word. Fewer than 2 colours change nothing; an odd list fails with
    // an index-range failure when its unpaired last colour is reached, and
    // then no pixel is changed.
    static void RemapPixels(std::span<const ArgbColor> list, std::span<uint32_t> pixels);
    // Pixels with a channel at or above threshold * 255 become white, the
    // others black; alpha is kept. A threshold outside 0..1 changes nothing.
    static void ThresholdPixels(std::span<uint32_t> pixels, float threshold);
    // The alpha (0..255) of the destination-in colour filter for an opacity,
    // or -1 when the opacity leaves the picture as it is (outside 0 <= o < 1).
    static int32_t OpacityFilterAlpha(float opacity);
};

}  // namespace zelkar::graphics
