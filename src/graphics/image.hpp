#pragma once
// The image model: header facts of a picture, the image base class, raster
// bitmap images with pixel access and saving, and the pixel buffer view.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/raster/bitmap.hpp"
#include "util/object.hpp"
#include "util/stream.hpp"
#include "util/value_types.hpp"

namespace zelkar::graphics {

// Format codes of pictures.
struct ImageFormatCode {
    static constexpr int32_t kUnknown = 0;
    static constexpr int32_t kEmf = 2;
    static constexpr int32_t kWmf = 3;
    static constexpr int32_t kPict = 4;
    static constexpr int32_t kJpeg = 5;
    static constexpr int32_t kPng = 6;
    static constexpr int32_t kBmp = 7;
    static constexpr int32_t kTiff = 8;
    static constexpr int32_t kGif = 9;
    static constexpr int32_t kPdf = 32;
    static constexpr int32_t kMarkedText = 36;
    static constexpr int32_t kTaggedBinary = 42;
    static constexpr int32_t kIcon = 43;
};

// Position, size and resolution of a picture as its source states them.
// Either resolution 0 makes both 96 and marks them defaulted.
class ImageHeaderInfo {
public:
    ImageHeaderInfo(int32_t x, int32_t y, int32_t width, int32_t height, double dpiX, double dpiY);

    static ImageHeaderInfo Empty() { return {0, 0, 0, 0, 0, 0}; }
    static ImageHeaderInfo FromBounds(int32_t left, int32_t top, int32_t right, int32_t bottom, double dpiX,
                                      double dpiY);
    // Resolutions from an extent in English Metric Units (914400 an inch).
    static ImageHeaderInfo FromEmuExtent(int32_t left, int32_t top, int32_t right, int32_t bottom, double extentX,
                                         double extentY);
    ImageHeaderInfo Clone() const { return *this; }

    // The one change made in place: a requested resolution, under the rule above.
    void SetResolution(double dpiX, double dpiY);

    int32_t X() const { return x_; }
    int32_t Y() const { return y_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    double HorizontalResolution() const { return dpiX_; }
    double VerticalResolution() const { return dpiY_; }
    bool ResolutionDefaulted() const { return defaulted_; }

private:
    int32_t x_, y_, width_, height_;
    double dpiX_ = 96, dpiY_ = 96;
    bool defaulted_ = false;
};

// Raster colour type for a classic pixel-format number: 137224 (24-bit RGB)
// gives RGB 565, every other number RGBA 8888.
raster::ColorType ColorTypeForPixelFormat(int32_t pixelFormat);

class ImageBase : public Object {
public:
    ~ImageBase() override = default;

    // Pixel size of the bitmap (0 without one).
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    Size GetSize() const { return {GetWidth(), GetHeight()}; }
    // 96 while the resolution is unknown, else the header's resolution.
    float GetHorizontalResolution() const;
    float GetVerticalResolution() const;

    // The bitmap (null after Dispose or a failed construction).
    raster::Bitmap* GetBitmap() const { return bitmap_.get(); }
    const std::shared_ptr<ImageHeaderInfo>& Header() const { return header_; }
    int32_t FormatCode() const { return formatCode_; }
    bool ResolutionUnknown() const { return resolutionUnknown_; }

    // Keeps the bitmap, enlarged to the header's size when it is smaller.
    void AttachBitmap(std::unique_ptr<raster::Bitmap> bitmap, int32_t formatCode,
                      std::shared_ptr<ImageHeaderInfo> header);
    // Unknown for metafiles, else as the header's defaulted flag.
    void UpdateResolutionFlag(const ImageHeaderInfo& header, int32_t formatCode);

    // Same header record, code and flag; a deep copy of the bitmap.
    virtual std::shared_ptr<ImageBase> Clone() const = 0;

    // Identifies the picture: metafiles give a MetafileImage, everything
    // else BitmapImage::FromStream.
    static std::shared_ptr<ImageBase> FromStream(std::shared_ptr<Stream> stream);
    // Opens the file for shared reading and loads it; the file is closed afterwards.
    static std::shared_ptr<ImageBase> FromFile(const std::string& utf8Path);
    virtual void Dispose();

protected:
    ImageBase() = default;
    void CopyStateTo(ImageBase& target) const;
    void ReplaceBitmap(std::unique_ptr<raster::Bitmap> bitmap) { bitmap_ = std::move(bitmap); }
    void SetHeader(std::shared_ptr<ImageHeaderInfo> header) { header_ = std::move(header); }
    void SetResolutionUnknown(bool unknown) { resolutionUnknown_ = unknown; }

private:
    std::unique_ptr<raster::Bitmap> bitmap_;
    std::shared_ptr<ImageHeaderInfo> header_;
    int32_t formatCode_ = ImageFormatCode::kUnknown;
    bool resolutionUnknown_ = false;
};

class BitmapImage;

// A copy of an image's pixels as unpremultiplied ARGB words (index
// y * width + x), written back by Commit.
class PixelBuffer {
public:
    PixelBuffer(raster::Bitmap* bitmap, std::vector<uint32_t> pixels)
        : bitmap_(bitmap), pixels_(std::move(pixels)) {}

    int32_t Count() const { return static_cast<int32_t>(pixels_.size()); }
    uint8_t GetAlpha(int32_t index) const { return static_cast<uint8_t>(At(index) >> 24); }
    uint8_t GetRed(int32_t index) const { return static_cast<uint8_t>(At(index) >> 16); }
    uint8_t GetGreen(int32_t index) const { return static_cast<uint8_t>(At(index) >> 8); }
    uint8_t GetBlue(int32_t index) const { return static_cast<uint8_t>(At(index)); }
    uint32_t GetPixel(int32_t index) const { return At(index); }
    // Each channel taken modulo 256.
    void SetPixel(int32_t index, int32_t alpha, int32_t red, int32_t green, int32_t blue);
    void SetPixelArgb(int32_t index, uint32_t argb);
    std::vector<uint32_t>& Pixels() { return pixels_; }
    // Writes every pixel back into the bitmap.
    void Commit();

private:
    uint32_t At(int32_t index) const;
    raster::Bitmap* bitmap_;
    std::vector<uint32_t> pixels_;
};

class BitmapImage final : public ImageBase {
public:
    // A transparent bitmap of that size and colour type (premultiplied, or
    // opaque for RGB 565), format code 7.
    // `cleared` false leaves the pixels unset, for a caller that fills the
    // whole picture first.
    BitmapImage(int32_t width, int32_t height, raster::ColorType colorType, float dpiX, float dpiY,
                bool cleared = true);

    // Takes ownership of the bitmap; null bitmap: argument-null failure.
    static std::shared_ptr<BitmapImage> FromNativeBitmap(std::unique_ptr<raster::Bitmap> bitmap, float dpiX,
                                                         float dpiY);
    // Raw pixels, blue, green, red[, alpha] per pixel, rows stride bytes
    // apart. Any failure leaves an image without bitmap.
    static std::shared_ptr<BitmapImage> FromPixelData(int32_t width, int32_t height, int32_t stride,
                                                      int32_t pixelFormat, std::span<const uint8_t> bytes);
    // The last steps of loading a decoded picture: the bitmap attached under
    // the header and the resolution flag set from it.
    static std::shared_ptr<BitmapImage> FromDecoded(std::unique_ptr<raster::Bitmap> bitmap, int32_t formatCode,
                                                    std::shared_ptr<ImageHeaderInfo> header);

    // Identifies and decodes any accepted picture (a headerless DIB too).
    // An unknown or unloadable format is an argument failure; a picture that
    // cannot be decoded becomes the placeholder enlarged to the header's size.
    static std::shared_ptr<BitmapImage> FromStream(std::shared_ptr<Stream> stream, bool flag = true);

    // Unpremultiplied ARGB of one pixel (0 outside the bitmap).
    uint32_t GetPixel(int32_t x, int32_t y) const;
    // Converts the bitmap to non-opaque RGBA 8888 first when it is not.
    PixelBuffer LockPixels();
    static std::unique_ptr<raster::Bitmap> ConvertToRgba(const raster::Bitmap& bitmap);
    // Copies a region of this image into the target, mirrored on request.
    void DrawMirroredInto(BitmapImage& target, bool mirrorX, bool mirrorY, RectangleF source,
                          RectangleF destination) const;
    // Codes 5 (JPEG) and 6 (PNG) fix a defaulted resolution first; 7 and 8
    // write PNG too; any other code is an invalid-operation failure.
    void Save(Stream& stream, int32_t formatCode);
    void FixDefaultResolution();

    std::shared_ptr<ImageBase> Clone() const override;

private:
    BitmapImage() = default;
};

// A WMF or EMF picture, rasterised once when it is loaded; its resolution
// always reads 96 x 96.
class MetafileImage final : public ImageBase {
public:
    MetafileImage(std::shared_ptr<Stream> stream, int32_t formatCode, bool flag);

    const std::shared_ptr<Stream>& SourceStream() const { return source_; }
    std::shared_ptr<ImageBase> Clone() const override;

private:
    MetafileImage() = default;
    std::shared_ptr<Stream> source_;
};

}  // namespace zelkar::graphics
