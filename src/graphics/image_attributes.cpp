/*
 * Applies colour adjustments to a bitmap in a fixed order: exact colour replacement, colour
 * matrix, then black-and-white threshold; opacity is a separate operation. The record's methods
 * fill in a missing colour map or matrix before the renderer reads them. Each step takes ownership
 * of a bitmap and passes one on, by one of two routes: the pixel kernels edit an ARGB copy that is
 * then written back, while matrix and opacity draw the source through a colour filter into a new
 * bitmap.
 */
#include "graphics/image_attributes.hpp"

#include <exception>

#include "graphics/image.hpp"
#include "platform/raster/canvas.hpp"
#include "platform/raster/paint.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics {

const ColorMatrix& ImageAttributes::EnsureColorMatrix() {
    if (!colorMatrix) colorMatrix = std::make_shared<ColorMatrix>(ColorMatrix::Identity());
    // The reference points at the shared matrix object, so a later MultiplyColorMatrix shows
    // through it.
    return *colorMatrix;
}

const ColorMatrix& ImageAttributes::MultiplyColorMatrix(const ColorMatrix* matrix) {
    if (matrix == nullptr) ThrowArgumentNull("matrix");
    EnsureColorMatrix();
    *colorMatrix = ColorMatrix::Multiply(colorMatrix.get(), matrix);
    return *colorMatrix;
}

// Old colours land on even indexes and new ones on odd, the layout RemapPixels steps through. Map
// order is kept, so the earlier of two pairs with the same old colour wins there.
std::vector<ArgbColor> ImageAttributes::FlattenColorMap() {
    if (!colorMap) colorMap.emplace();
    std::vector<ArgbColor> flat;
    flat.reserve(colorMap->size() * 2);
    for (const auto& [from, to] : *colorMap) {
        flat.push_back(from);
        flat.push_back(to);
    }
    return flat;
}

namespace {

using BitmapPtr = std::unique_ptr<raster::Bitmap>;

void RequireBitmap(const BitmapPtr& bitmap) {
    if (!bitmap) ThrowArgumentNull("bitmap");
}

// Runs a kernel over the pixels as an image's pixel buffer does: a bitmap
// that is not non-opaque RGBA 8888 is first replaced by its RGBA 8888
// conversion, then the ARGB copy is edited and committed. The bitmap stays
// ours, so it can be handed back.
template <class Kernel>
BitmapPtr EditPixels(BitmapPtr bitmap, Kernel&& kernel) {
    if (bitmap->GetColorType() != raster::ColorType::Rgba8888 || bitmap->IsOpaque()) {
        bitmap = BitmapImage::ConvertToRgba(*bitmap);
    }
    // The buffer keeps a raw pointer, so the bitmap must stay alive until Commit has written the
    // words back.
    PixelBuffer buffer(bitmap.get(), bitmap->ReadPixels());
    kernel(buffer.Pixels());
    buffer.Commit();
    return bitmap;
}

// A new transparent RGBA 8888 premultiplied bitmap with the source drawn at
// (0, 0) through the colour filter; the source is released.
BitmapPtr DrawFiltered(BitmapPtr source, std::shared_ptr<raster::ColorFilter> filter) {
    auto out = raster::Bitmap::Make(raster::ImageInfo::Make(source->Width(), source->Height(),
                                                            raster::ColorType::Rgba8888, raster::AlphaType::Premul));
    if (!out) throw InvalidOperationException("The filtered bitmap could not be created.");
    out->EraseColor(0);
    {
        raster::Canvas canvas(*out);
        raster::Paint paint;
        paint.antiAlias = true;
        paint.colorFilter = std::move(filter);
        canvas.DrawBitmap(*source, 0, 0, &paint);
    }
    source.reset();
    return out;
}

}  // namespace

std::unique_ptr<raster::Bitmap> ImageAttributesRenderer::ApplyAttributes(std::unique_ptr<raster::Bitmap> bitmap,
                                                                         ImageAttributes& attributes) {
    try {
        const std::vector<ArgbColor> list = attributes.FlattenColorMap();
        const ColorMatrix& matrix = attributes.EnsureColorMatrix();
        const float threshold = attributes.threshold;
        // Tested after the two calls above, so the record gets its map and matrix even when there
        // is no picture; null then comes back as null.
        if (!bitmap) return bitmap;
        const bool remap = list.size() >= 2;
        const bool filter = !matrix.IsIdentity();
        const bool levels = threshold >= 0 && threshold <= 1;
        // With nothing to do, this returns before the copy is made. A NaN threshold fails both
        // comparisons and counts as none.
        if (!remap && !filter && !levels) return bitmap;
        // The steps change pixels in place or release their source, so they
        // run on a copy: a failure then hands back the untouched input.
        BitmapPtr work = bitmap->Copy();
        if (!work) return bitmap;
        work = RemapColors(list, std::move(work));
        work = ApplyColorMatrix(&matrix, std::move(work));
        work = ApplyThreshold(std::move(work), threshold);
        return work;
    } catch (const std::exception&) {
        // The caller's bitmap was copied, not moved from, so it is still whole here.
        return bitmap;
    }
}

std::unique_ptr<raster::Bitmap> ImageAttributesRenderer::RemapColors(std::span<const ArgbColor> list,
                                                                     std::unique_ptr<raster::Bitmap> bitmap) {
    RequireBitmap(bitmap);
    if (list.size() < 2) return bitmap;
    return EditPixels(std::move(bitmap), [&](std::span<uint32_t> pixels) { RemapPixels(list, pixels); });
}

std::unique_ptr<raster::Bitmap> ImageAttributesRenderer::ApplyColorMatrix(const ColorMatrix* matrix,
                                                                          std::unique_ptr<raster::Bitmap> bitmap) {
    RequireBitmap(bitmap);
    if (matrix == nullptr || matrix->IsIdentity()) return bitmap;
    return DrawFiltered(std::move(bitmap), raster::MakeColorMatrixFilter(matrix->ToFilterRows()));
}

std::unique_ptr<raster::Bitmap> ImageAttributesRenderer::ApplyThreshold(std::unique_ptr<raster::Bitmap> bitmap,
                                                                        float threshold) {
    RequireBitmap(bitmap);
    if (!(threshold >= 0 && threshold <= 1)) return bitmap;
    return EditPixels(std::move(bitmap), [&](std::span<uint32_t> pixels) { ThresholdPixels(pixels, threshold); });
}

std::unique_ptr<raster::Bitmap> ImageAttributesRenderer::ApplyOpacity(std::unique_ptr<raster::Bitmap> bitmap,
                                                                      float opacity) {
    RequireBitmap(bitmap);
    const int32_t alpha = OpacityFilterAlpha(opacity);
    if (alpha < 0) return bitmap;
    // Destination-in scales the drawn pixel by the filter's alpha and ignores the filter's colour,
    // so white has no effect of its own. Opacity 0.5 gives 0x7FFFFFFF.
    const uint32_t white = (static_cast<uint32_t>(alpha) << 24) | 0x00FFFFFFu;
    return DrawFiltered(std::move(bitmap), raster::MakeBlendFilter(white, raster::BlendMode::DstIn));
}

void ImageAttributesRenderer::RemapPixels(std::span<const ArgbColor> list, std::span<uint32_t> pixels) {
    if (list.size() < 2) return;
    // Work on a copy so a failure leaves the pixels untouched.
    std::vector<uint32_t> out(pixels.begin(), pixels.end());
    for (uint32_t& px : out) {
        for (size_t i = 0; i < list.size(); i += 2) {
            // Reached only by a pixel that matched no earlier pair; lists from FlattenColorMap
            // have an even length and never fail here.
            if (i + 1 >= list.size()) throw IndexOutOfRangeException("The colour remap list has an unpaired colour.");
            // The whole word is compared, alpha included, so an opaque entry does not match a
            // half-transparent pixel of the same colour.
            if (list[i].Value() == px) {
                px = list[i + 1].Value();
                // Keeps a replaced pixel from being matched again: with pairs A to B and B to C, a
                // pixel A ends as B.
                break;
            }
        }
    }
    std::copy(out.begin(), out.end(), pixels.begin());
}

void ImageAttributesRenderer::ThresholdPixels(std::span<uint32_t> pixels, float threshold) {
    if (!(threshold >= 0 && threshold <= 1)) return;
    const float level = threshold * 255.0f;
    for (uint32_t& px : pixels) {
        const float r = static_cast<float>((px >> 16) & 0xFF);
        const float g = static_cast<float>((px >> 8) & 0xFF);
        const float b = static_cast<float>(px & 0xFF);
        // One channel is enough: at threshold 0.5 the level is 127.5, so (128, 0, 0) turns white
        // and (127, 127, 127) black. Threshold 0 turns every pixel white.
        const uint32_t rgb = (level <= r || level <= g || level <= b) ? 0x00FFFFFFu : 0u;
        px = (px & 0xFF000000u) | rgb;
    }
}

int32_t ImageAttributesRenderer::OpacityFilterAlpha(float opacity) {
    // The negated test also sends NaN to -1.
    if (!(opacity >= 0 && opacity < 1)) return -1;
    // Truncated, so 0.5 gives 127 and the largest result is 254.
    return static_cast<int32_t>(opacity * 255.0f);
}

}  // namespace zelkar::graphics
