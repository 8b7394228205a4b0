/*
 * Holds a bitmap together with a header that records its bounds and resolution, and builds such
 * images from sizes, raw bytes or decoded pictures. The BitmapImage constructor and the factories
 * pass through AttachBitmap, which sets bitmap, format code and header together. Pixel edits start
 * with LockPixels, which may first convert the bitmap to RGBA; they are made in the PixelBuffer
 * and reach the bitmap on Commit. Dispose drops just the bitmap, after which the size reads 0 and
 * pixel access throws.
 */
#include "graphics/image.hpp"

#include <cmath>

#include "graphics/bitmap_codec.hpp"
#include "graphics/graphics_context.hpp"
#include "platform/raster/canvas.hpp"
#include "util/errors.hpp"
#include "util/limits.hpp"
#include "util/numeric.hpp"

namespace zelkar::graphics {

// ---- ImageHeaderInfo

ImageHeaderInfo::ImageHeaderInfo(int32_t x, int32_t y, int32_t width, int32_t height, double dpiX, double dpiY)
    : x_(x), y_(y), width_(width), height_(height) {
    SetResolution(dpiX, dpiY);
}

// One missing value discards both: 0 and 300 give 96 and 96 with defaulted_ set. The flag lets
// UpdateResolutionFlag tell this fallback from a picture that really states 96.
void ImageHeaderInfo::SetResolution(double dpiX, double dpiY) {
    if (dpiX == 0 || dpiY == 0) {
        dpiX_ = dpiY_ = 96;
        defaulted_ = true;
    } else {
        dpiX_ = dpiX;
        dpiY_ = dpiY;
        defaulted_ = false;
    }
}

ImageHeaderInfo ImageHeaderInfo::FromBounds(int32_t left, int32_t top, int32_t right, int32_t bottom, double dpiX,
                                            double dpiY) {
    // Subtracting in 64 bits avoids signed overflow when the edges lie far apart.
    return {left, top, static_cast<int32_t>(static_cast<int64_t>(right) - left),
            static_cast<int32_t>(static_cast<int64_t>(bottom) - top), dpiX, dpiY};
}

ImageHeaderInfo ImageHeaderInfo::FromEmuExtent(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                               double extentX, double extentY) {
    const double width = static_cast<double>(right) - left;
    const double height = static_cast<double>(bottom) - top;
    // There are 914400 EMU to the inch, so a picture 192 pixels wide with an extent of 1828800 is
    // 2 inches wide and gets 96 dpi. A zero extent yields 0 instead of a division by zero, and
    // SetResolution then sets both axes to 96.
    const double dpiX = extentX == 0 ? 0 : width / (extentX / 914400.0);
    const double dpiY = extentY == 0 ? 0 : height / (extentY / 914400.0);
    return FromBounds(left, top, right, bottom, dpiX, dpiY);
}

raster::ColorType ColorTypeForPixelFormat(int32_t pixelFormat) {
    return pixelFormat == 137224 ? raster::ColorType::Rgb565 : raster::ColorType::Rgba8888;
}

// ---- ImageBase

int32_t ImageBase::GetWidth() const { return bitmap_ ? bitmap_->Width() : 0; }
int32_t ImageBase::GetHeight() const { return bitmap_ ? bitmap_->Height() : 0; }

// Falls back to 96 both when the resolution is marked unknown and when no header is attached, so
// callers can divide by it without a header test.
float ImageBase::GetHorizontalResolution() const {
    if (resolutionUnknown_ || !header_) return 96.0f;
    return static_cast<float>(header_->HorizontalResolution());
}

float ImageBase::GetVerticalResolution() const {
    if (resolutionUnknown_ || !header_) return 96.0f;
    return static_cast<float>(header_->VerticalResolution());
}

// Takes ownership of the bitmap and enlarges it when it is smaller than the header says in either
// direction. With a 100 x 80 bitmap and a 200 x 80 header the result is 200 x 80, with the picture
// on the left and the rest transparent. An enlarged bitmap is premultiplied RGBA whatever the
// colour type was before. The members are assigned last, so a failure leaves the image unchanged.
void ImageBase::AttachBitmap(std::unique_ptr<raster::Bitmap> bitmap, int32_t formatCode,
                             std::shared_ptr<ImageHeaderInfo> header) {
    if (!bitmap) ThrowArgumentNull("bitmap");
    if (!header) ThrowArgumentNull("header");
    // A header beyond the decoders' limits leaves the bitmap at its own size.
    if ((bitmap->Width() < header->Width() || bitmap->Height() < header->Height()) &&
        limits::DecodeSizeAllowed(header->Width(), header->Height())) {
        // The picture is drawn once at its own size in the top-left corner.
        auto enlarged = raster::Bitmap::Make(raster::ImageInfo::Make(
            header->Width(), header->Height(), raster::ColorType::Rgba8888, raster::AlphaType::Premul));
        if (!enlarged) throw ArgumentException("The picture size in the header is not allowed.");
        {
            // The inner block ends the canvas's life before the bitmap it draws into is moved.
            raster::Canvas canvas(*enlarged);
            raster::Paint paint;
            paint.antiAlias = true;
            canvas.DrawBitmap(*bitmap, 0, 0, &paint);
        }
        bitmap = std::move(enlarged);
    }
    bitmap_ = std::move(bitmap);
    formatCode_ = formatCode;
    header_ = std::move(header);
}

// AttachBitmap does not touch this flag, so a caller that has a decoded header must run this
// afterwards. EMF and WMF count as unknown even when their header states a resolution.
void ImageBase::UpdateResolutionFlag(const ImageHeaderInfo& header, int32_t formatCode) {
    resolutionUnknown_ =
        formatCode == ImageFormatCode::kEmf || formatCode == ImageFormatCode::kWmf || header.ResolutionDefaulted();
}

void ImageBase::Dispose() { bitmap_.reset(); }

// The pixels are copied but the header object is shared by both images. FixDefaultResolution
// installs a new header instead of editing the old one, so it does not affect the other image.
void ImageBase::CopyStateTo(ImageBase& target) const {
    target.bitmap_ = bitmap_ ? bitmap_->Copy() : nullptr;
    if (bitmap_ && !target.bitmap_) throw InvalidOperationException("The bitmap could not be copied.");
    target.header_ = header_;
    target.formatCode_ = formatCode_;
    target.resolutionUnknown_ = resolutionUnknown_;
}

// ---- PixelBuffer

uint32_t PixelBuffer::At(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= pixels_.size()) throw IndexOutOfRangeException();
    return pixels_[static_cast<size_t>(index)];
}

// Each channel keeps its low 8 bits and is not clamped: 300 becomes 44 and 256 becomes 0. The
// values 255, 16, 32, 48 pack to 0xFF102030.
void PixelBuffer::SetPixel(int32_t index, int32_t alpha, int32_t red, int32_t green, int32_t blue) {
    SetPixelArgb(index, (static_cast<uint32_t>(alpha & 0xFF) << 24) | (static_cast<uint32_t>(red & 0xFF) << 16) |
                            (static_cast<uint32_t>(green & 0xFF) << 8) | static_cast<uint32_t>(blue & 0xFF));
}

void PixelBuffer::SetPixelArgb(int32_t index, uint32_t argb) {
    // Called for its range check alone; a bad index throws before the write.
    At(index);
    pixels_[static_cast<size_t>(index)] = argb;
}

// Writes the whole pixel array back in one step. Edits made after the last Commit never reach the
// bitmap.
void PixelBuffer::Commit() {
    if (bitmap_ == nullptr) throw ObjectDisposedException("The image has no bitmap.");
    if (!bitmap_->WritePixels(pixels_)) throw InvalidOperationException("The pixel count does not match the bitmap.");
}

// ---- BitmapImage

BitmapImage::BitmapImage(int32_t width, int32_t height, raster::ColorType colorType, float dpiX, float dpiY,
                         bool cleared) {
    // Rgb565 has no alpha channel, so it is declared opaque.
    const raster::AlphaType alpha =
        colorType == raster::ColorType::Rgb565 ? raster::AlphaType::Opaque : raster::AlphaType::Premul;
    auto bitmap = raster::Bitmap::Make(raster::ImageInfo::Make(width, height, colorType, alpha), cleared);
    if (!bitmap) ThrowArgument("width", "The picture size or colour type is not allowed.");
    // A new bitmap is transparent already (its storage starts zeroed).
    AttachBitmap(std::move(bitmap), ImageFormatCode::kBmp,
                 std::make_shared<ImageHeaderInfo>(ImageHeaderInfo::FromBounds(0, 0, width, height, dpiX, dpiY)));
}

std::shared_ptr<BitmapImage> BitmapImage::FromNativeBitmap(std::unique_ptr<raster::Bitmap> bitmap, float dpiX,
                                                           float dpiY) {
    if (!bitmap) ThrowArgumentNull("bitmap");
    std::shared_ptr<BitmapImage> image(new BitmapImage());
    // The header gets its own statement because it reads the bitmap's size. Inside the call below,
    // the bitmap might already have been moved away.
    auto header = std::make_shared<ImageHeaderInfo>(
        ImageHeaderInfo::FromBounds(0, 0, bitmap->Width(), bitmap->Height(), dpiX, dpiY));
    image->AttachBitmap(std::move(bitmap), ImageFormatCode::kBmp, std::move(header));
    return image;
}

// Failures do not throw here: unusable sizes, strides, formats or too few bytes return an image to
// which no bitmap was attached, so callers have to test for one. The input rows may be padded to
// the stride, and the header is always given 96 dpi.
std::shared_ptr<BitmapImage> BitmapImage::FromPixelData(int32_t width, int32_t height, int32_t stride,
                                                        int32_t pixelFormat, std::span<const uint8_t> bytes) {
    std::shared_ptr<BitmapImage> image(new BitmapImage());
    try {
        if (!limits::PictureSizeAllowed(width, height) || stride <= 0) return image;
        // Bytes a pixel from the format's bit count (bits 8-15 of the number);
        // formats below 24 bits fall back to stride / width.
        const int32_t formatBits = (pixelFormat >> 8) & 0xFF;
        // A bit count of 32 gives 4 bytes. A smaller count such as 16 is ignored, and width 100
        // with stride 300 gives 3. Fewer than 3 bytes cannot supply the three colour channels read
        // below.
        const int64_t b = formatBits >= 24 ? formatBits / 8 : stride / width;
        if (b < 3) return image;
        const int64_t rowBytes = b * width;
        if (stride < rowBytes) return image;
        // The last row needs no padding: width 10, height 5, 4 bytes a pixel and stride 48 need 4
        // * 48 + 40 = 232 bytes, not 240.
        const int64_t needed = static_cast<int64_t>(height - 1) * stride + rowBytes;
        if (static_cast<int64_t>(bytes.size()) < needed) return image;

        const raster::ColorType ct = ColorTypeForPixelFormat(pixelFormat);
        const raster::AlphaType at =
            ct == raster::ColorType::Rgb565 ? raster::AlphaType::Opaque : raster::AlphaType::Premul;
        auto bitmap = raster::Bitmap::Make(raster::ImageInfo::Make(width, height, ct, at));
        if (!bitmap) return image;
        std::vector<uint32_t> argb(static_cast<size_t>(width) * static_cast<size_t>(height));
        size_t k = 0;
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* p = bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(stride);
            for (int32_t x = 0; x < width; ++x, p += b) {
                // The bytes of a pixel lie in the order blue, green, red, alpha. Pixels of 3 bytes
                // have no alpha and become fully opaque.
                const uint32_t alpha = b >= 4 ? p[3] : 255u;
                argb[k++] = (alpha << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
            }
        }
        if (!bitmap->WritePixels(argb)) return image;
        image->AttachBitmap(std::move(bitmap), ImageFormatCode::kBmp,
                            std::make_shared<ImageHeaderInfo>(ImageHeaderInfo::FromBounds(0, 0, width, height, 96, 96)));
    } catch (const std::exception&) {
        // An exception must not leave a half-built image, so both bitmap and header are cleared.
        image->ReplaceBitmap(nullptr);
        image->SetHeader(nullptr);
    }
    return image;
}

std::shared_ptr<BitmapImage> BitmapImage::FromDecoded(std::unique_ptr<raster::Bitmap> bitmap, int32_t formatCode,
                                                      std::shared_ptr<ImageHeaderInfo> header) {
    std::shared_ptr<BitmapImage> image(new BitmapImage());
    image->AttachBitmap(std::move(bitmap), formatCode, header);
    // Reads the header from the image; AttachBitmap has refused a null one by now.
    image->UpdateResolutionFlag(*image->Header(), formatCode);
    return image;
}

uint32_t BitmapImage::GetPixel(int32_t x, int32_t y) const {
    const raster::Bitmap* bitmap = GetBitmap();
    if (bitmap == nullptr) throw ObjectDisposedException("The image has no bitmap.");
    return bitmap->GetPixel(x, y);
}

// Tries the cheapest way first: a plain copy for RGBA with alpha, then a colour type conversion,
// then drawing onto a new RGBA bitmap. A copy that fails falls through to the drawing, and an
// opaque bitmap always takes that route because its copy would stay opaque. The source is not
// changed.
std::unique_ptr<raster::Bitmap> BitmapImage::ConvertToRgba(const raster::Bitmap& bitmap) {
    using raster::AlphaType;
    using raster::ColorType;
    if (bitmap.GetColorType() == ColorType::Rgba8888 && !bitmap.IsOpaque()) {
        if (auto copy = bitmap.Copy()) return copy;
    } else if (!bitmap.IsOpaque() && bitmap.CanCopyTo(ColorType::Rgba8888)) {
        if (auto copy = bitmap.CopyTo(ColorType::Rgba8888, bitmap.GetAlphaType())) return copy;
    }
    auto out = raster::Bitmap::Make(
        raster::ImageInfo::Make(bitmap.Width(), bitmap.Height(), ColorType::Rgba8888, AlphaType::Unpremul));
    if (!out) throw InvalidOperationException("The bitmap could not be converted to RGBA.");
    raster::Canvas canvas(*out);
    raster::Paint paint;
    paint.antiAlias = true;
    canvas.DrawBitmap(bitmap, 0, 0, &paint);
    return out;
}

PixelBuffer BitmapImage::LockPixels() {
    const raster::Bitmap* bitmap = GetBitmap();
    if (bitmap == nullptr) throw ObjectDisposedException("The image has no bitmap.");
    // The buffer needs RGBA with a usable alpha channel, since pixels of any alpha may be
    // committed. The converted bitmap replaces the image's own, so Commit writes to the one the
    // image keeps.
    if (bitmap->GetColorType() != raster::ColorType::Rgba8888 || bitmap->IsOpaque()) {
        std::unique_ptr<raster::Bitmap> converted;
        try {
            converted = ConvertToRgba(*bitmap);
        } catch (...) {
            // A failed conversion drops the bitmap before rethrowing, so the next LockPixels
            // reports an image without a bitmap.
            ReplaceBitmap(nullptr);
            throw;
        }
        ReplaceBitmap(std::move(converted));
    }
    // GetBitmap is asked again because the pointer above may refer to the bitmap that was just
    // replaced.
    return PixelBuffer(GetBitmap(), GetBitmap()->ReadPixels());
}

// Coordinates are pixels of the target: the canvas is new and the resolution scale is not applied
// on this path.
void BitmapImage::DrawMirroredInto(BitmapImage& target, bool mirrorX, bool mirrorY, RectangleF source,
                                   RectangleF destination) const {
    auto trunc = [](float v) { return ToInt32Saturating(v); };
    const int32_t sx = trunc(source.X), sy = trunc(source.Y), sw = trunc(source.Width), sh = trunc(source.Height);
    const int32_t dx = trunc(destination.X), dy = trunc(destination.Y), dw = trunc(destination.Width),
                  dh = trunc(destination.Height);
    BitmapCanvas canvas(&target);
    CanvasRenderSettings& settings = canvas.RenderSettings();
    settings.filterMode = 1;
    settings.mipmapMode = 2;
    settings.shapeAntiAlias = 0;
    settings.imageAntiAlias = 0;
    if (mirrorX || mirrorY) canvas.NativeCanvas()->Scale(mirrorX ? -1.0f : 1.0f, mirrorY ? -1.0f : 1.0f);
    // The negative scale flips around the origin, so the rectangle is placed on the other side of
    // it first. With dx = 10 and dw = 30, x is -40; the span -40 to -10 then mirrors to 10 to 40,
    // the requested place.
    const int32_t x = mirrorX ? -dx - dw : dx;
    const int32_t y = mirrorY ? -dy - dh : dy;
    canvas.DrawImagePixelRect(this, {x, y}, {dw, dh}, {sx, sy}, {sw, sh});
    canvas.Dispose();
}

// The getters already report 96 for an unknown resolution, so this makes the header agree with
// them. It also sets the header's bounds to the bitmap's size with the origin at 0.
void BitmapImage::FixDefaultResolution() {
    if (!ResolutionUnknown()) return;
    SetHeader(std::make_shared<ImageHeaderInfo>(ImageHeaderInfo::FromBounds(0, 0, GetWidth(), GetHeight(), 96, 96)));
    SetResolutionUnknown(false);
}

// Saving as JPEG or PNG can change this image, because an unknown resolution is settled in its
// header first. BMP and TIFF requests are encoded as PNG data and leave the header alone.
void BitmapImage::Save(Stream& stream, int32_t formatCode) {
    switch (formatCode) {
        case ImageFormatCode::kJpeg:
            FixDefaultResolution();
            BitmapEncoder::Encode(*this, raster::EncodedFormat::Jpeg, 100, stream);
            break;
        case ImageFormatCode::kPng:
            FixDefaultResolution();
            BitmapEncoder::Encode(*this, raster::EncodedFormat::Png, 100, stream);
            break;
        case ImageFormatCode::kBmp:
        case ImageFormatCode::kTiff:
            BitmapEncoder::Encode(*this, raster::EncodedFormat::Png, 100, stream);
            break;
        default: throw InvalidOperationException("Pictures can be saved only as JPEG, PNG, BMP or TIFF.");
    }
}

// The clone has its own pixels, so drawing into one image does not show in the other. An image
// without a bitmap clones to one without a bitmap.
std::shared_ptr<ImageBase> BitmapImage::Clone() const {
    std::shared_ptr<BitmapImage> copy(new BitmapImage());
    CopyStateTo(*copy);
    return copy;
}

}  // namespace zelkar::graphics
