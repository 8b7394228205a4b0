/*
 * Emits images into the display list in two ways. DrawImage keeps the encoded image and wraps it
 * in two nested groups that undo the source transform, clip to the source rectangle and stretch it
 * onto the destination. BlendImage serves raster operations whose result depends on what is
 * already painted: it reads the destination back from the raster target, combines it pixel by
 * pixel with the scaled source and emits the result as a PNG in the same place.
 */
#include <cmath>

#include "graphics/bmp_headers.hpp"
#include "graphics/image.hpp"
#include "graphics/metafile/gdi_record_codes.hpp"
#include "graphics/metafile/playback_device.hpp"
#include "util/numeric.hpp"
#include "util/stream.hpp"

namespace zelkar::graphics::metafile {

namespace {

// The working bitmap of a blend holds at most about this many pixels a side.
constexpr int32_t kBlendSide = 1000;

float SignOf(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

// Moves the origin so that the same area has positive sides: X 10 with width -4 becomes X 6 with
// width 4.
RectangleF Normalised(RectangleF r) {
    if (r.Width < 0) {
        r.X += r.Width;
        r.Width = -r.Width;
    }
    if (r.Height < 0) {
        r.Y += r.Height;
        r.Height = -r.Height;
    }
    return r;
}

// Alpha is the top byte. A fully transparent destination counts as white but is held as
// 0x00FFFFFF, so an operation that leaves it unchanged keeps it transparent: SRCAND with a white
// source returns d.
uint32_t Blend(int32_t op, uint32_t s, uint32_t d) {
    constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu, kRgb = 0x00FFFFFFu, kAlpha = 0xFF000000u;
    const bool clearDestination = (d >> 24) == 0;
    if (clearDestination) d = 0x00FFFFFFu;
    switch (op) {
        case RasterOp::kSrcErase: return s & ~d;
        case RasterOp::kSrcInvert: {
            if (s == kBlack) return d;
            if (d == kBlack) return s;
            // The result takes its alpha from both operands: source 0xFF0000FF over a clear pixel
            // gives 0xFFFFFF00.
            const uint32_t dd = clearDestination ? kWhite : d;
            return ((s ^ dd) & kRgb) | ((s | dd) & kAlpha);
        }
        case RasterOp::kSrcAnd:
            if (s == kBlack || d == kBlack) return kBlack;
            if (s == kWhite) return d;
            if (d == kWhite) return s;
            return (s & d & kRgb) | ((s | d) & kAlpha);
        case RasterOp::kMergePaint: {
            // A white source adds no alpha, and its inverse has no colour bits, so d comes out
            // unchanged.
            const uint32_t a = (s & kRgb) == kRgb ? 0 : s;
            return ((~s | d) & kRgb) | ((d | a) & kAlpha);
        }
        default:  // SRCPAINT
            // Black adds nothing, so a clear pixel stays clear; s | d would make it opaque white.
            if (s == kBlack && clearDestination) return d;
            return s | d;
    }
}

std::shared_ptr<MemoryStream> StreamOver(const std::vector<uint8_t>& bytes) {
    return MemoryStream::Fixed(bytes, false);
}

}  // namespace

void DisplayListDevice::DrawImage(const AffineMatrix& sourceTransform, const ImageBytes& image, RectangleF source,
                                  RectangleF destination) {
    // A source without area shows nothing.
    if (source.Width == 0 || source.Height == 0 || !image) return;
    const int32_t format = ImageFormatSniffer::DetectFormat(std::span<const uint8_t>(*image));
    const ImageHeaderInfo info = ImageFormatSniffer::ReadHeaderInfo(StreamOver(*image), format);
    auto picture = std::make_shared<ImageItem>(image, static_cast<float>(info.X()), static_cast<float>(info.Y()),
                                               static_cast<float>(info.Width()), static_cast<float>(info.Height()));
    // The inner matrix undoes sourceTransform first, so the outer group's clip and rectangle
    // mapping work in source units.
    auto unTransformed = std::make_shared<GroupItem>();
    unTransformed->SetMatrix(sourceTransform.Inverted());
    unTransformed->Add(std::move(picture));
    auto placed = std::make_shared<GroupItem>();
    placed->SetClip(PathGeometry::CreateRectangle(source.X, source.Y, source.Width, source.Height));
    placed->SetMatrix(AffineMatrix::FromRectToRect(source.X, source.Y, source.Width, source.Height, destination.X,
                                                   destination.Y, destination.Width, destination.Height));
    placed->Add(std::move(unTransformed));
    Context().Emit(std::move(placed));
}

void DisplayListDevice::BlendImage(const ImageBytes& image, int32_t rasterOperation, RectangleF source,
                                   RectangleF destination) {
    // The signs are compared before Normalised removes them: widths -20 and 20 mirror the picture,
    // -20 and -20 do not.
    const bool flipX = SignOf(source.Width) != SignOf(destination.Width);
    const bool flipY = SignOf(source.Height) != SignOf(destination.Height);
    source = Normalised(source);
    destination = Normalised(destination);

    int32_t w = std::max(RoundToInt32(destination.Width), 1);
    int32_t h = std::max(RoundToInt32(destination.Height), 1);
    // Both sides are halved until neither exceeds the limit, but a side of 50 or less is left
    // alone so that a thin strip does not vanish: 4000 x 60 becomes 2000 x 30, then 1000 x 30.
    while (w > kBlendSide || h > kBlendSide) {
        if (w > 50) w /= 2;
        if (h > 50) h /= 2;
    }

    std::shared_ptr<BitmapImage> s;
    if (RasterOp::IsBlend(rasterOperation) && image) {
        std::shared_ptr<BitmapImage> decoded = BitmapImage::FromStream(StreamOver(*image));
        s = std::make_shared<BitmapImage>(w, h, raster::ColorType::Rgba8888, 72.0f, 72.0f);
        decoded->DrawMirroredInto(*s, flipX, flipY, source, RectangleF{0, 0, static_cast<float>(w), static_cast<float>(h)});
    }
    std::shared_ptr<BitmapImage> d = Context().GetRasterTarget().ReadBack(Size{w, h}, destination);
    // s is null when the operation is no blend or there is no image; nothing is emitted then.
    if (!s || !d) return;

    PixelBuffer sp = s->LockPixels();
    PixelBuffer dp = d->LockPixels();
    std::vector<uint32_t>& out = dp.Pixels();
    const std::vector<uint32_t>& in = sp.Pixels();
    for (size_t i = 0; i < out.size() && i < in.size(); ++i) out[i] = Blend(rasterOperation, in[i], out[i]);
    // The changed pixels have to be committed before Save encodes d.
    dp.Commit();

    MemoryStream png;
    d->Save(png, ImageFormatCode::kPng);
    auto bytes = std::make_shared<const std::vector<uint8_t>>(png.ToArray());
    Context().Emit(std::make_shared<ImageItem>(std::move(bytes), destination.X, destination.Y, destination.Width,
                                               destination.Height));
    s->Dispose();
    d->Dispose();
}

}  // namespace zelkar::graphics::metafile
