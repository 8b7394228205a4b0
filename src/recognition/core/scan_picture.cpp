/*
 * Holds one picture either as a colour bitmap or as gray levels plus a decoder that makes the
 * bitmap on demand, and turns it by quarter turns. FromStream tries the gray route first and falls
 * back to the colour load. Bitmap() runs the waiting decoder at most once, while SetBitmap, Rotate
 * and Dispose drop the decoder and the gray levels, so these never describe a picture that has
 * been replaced. The ScanPicture methods that touch this state do so under one non-recursive
 * mutex.
 */
#include "recognition/core/scan_picture.hpp"

#include <cmath>
#include <optional>
#include <vector>

#include "graphics/binary_helpers.hpp"
#include "graphics/bmp_headers.hpp"
#include "graphics/image.hpp"
#include "graphics/image_decoder.hpp"
#include "platform/raster/codec.hpp"
#include "platform/raster/bitmap.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

std::shared_ptr<graphics::BitmapImage> BitmapRotator::Rotate(int32_t angle,
                                                             const std::shared_ptr<graphics::BitmapImage>& bitmap) {
    // This comes before the null test, so a null bitmap passes through unchanged for 0 and 360.
    if (angle == 0 || angle == 360) return bitmap;
    if (angle != 90 && angle != 180 && angle != 270)
        throw ArgumentException("The picture can only be turned by 0, 90, 180 or 270 degrees.");
    if (!bitmap || !bitmap->GetBitmap()) ThrowArgumentNull("bitmap");
    const auto source = bitmap->GetBitmap()->CopyTo(raster::kNative32, raster::AlphaType::Premul);
    if (!source) throw InvalidOperationException("The picture cannot be turned.");
    const int64_t w = source->Width(), h = source->Height();
    // The frame keeps its width and height even for 90 and 270. A 200 x 100 picture turned by 90
    // fills only columns 50 to 149, and the 50 source columns at either end fall outside.
    auto turned = std::make_shared<graphics::BitmapImage>(static_cast<int32_t>(w), static_cast<int32_t>(h),
                                                          raster::kNative32, 96.0f, 96.0f);
    raster::Bitmap& target = *turned->GetBitmap();
    // Each target pixel centre turned back about the picture's centre; the
    // turned content is centred in the same frame, the rest transparent.
    for (int64_t y = 0; y < h; ++y) {
        uint32_t* out = target.Row(static_cast<int32_t>(y));
        for (int64_t x = 0; x < w; ++x) {
            // The half pixel makes the turn act on pixel centres, so it maps whole pixels onto
            // whole pixels in a square frame. For a 4 x 4 picture at 90, target (0,0) has px = py
            // = -1.5, so u = -1.5 and v = 1.5, and it reads source (0,3): the bottom left corner
            // moves to the top left, a clockwise turn.
            const double px = static_cast<double>(x) + 0.5 - static_cast<double>(w) / 2;
            const double py = static_cast<double>(y) + 0.5 - static_cast<double>(h) / 2;
            double u = 0, v = 0;
            if (angle == 90) {
                u = py, v = -px;
            } else if (angle == 180) {
                u = -px, v = -py;
            } else {
                u = -py, v = px;
            }
            const int64_t sx = static_cast<int64_t>(std::floor(u + static_cast<double>(w) / 2));
            const int64_t sy = static_cast<int64_t>(std::floor(v + static_cast<double>(h) / 2));
            out[x] = sx >= 0 && sy >= 0 && sx < w && sy < h ? source->Row(static_cast<int32_t>(sy))[sx] : 0u;
        }
    }
    target.NotifyPixelsChanged();
    return turned;
}

ScanPicture::ScanPicture(std::shared_ptr<graphics::BitmapImage> bitmap) : bitmap_(std::move(bitmap)) {}

ScanPicture::ScanPicture(std::shared_ptr<GrayImage> gray, float dpiX, float dpiY, ColourDecoder colour)
    : colour_(std::move(colour)), gray_(std::move(gray)), dpiX_(dpiX), dpiY_(dpiY) {
    if (gray_) {
        // The size is copied because TakeGray may give the levels away while Width and Height are
        // still asked for.
        width_ = gray_->Width;
        height_ = gray_->Height;
    }
}

std::shared_ptr<ScanPicture> ScanPicture::FromStream(const std::shared_ptr<Stream>& stream) {
    using graphics::ImageFormatCode;
    using graphics::ImageFormatSniffer;
    if (!stream) ThrowArgumentNull("stream");
    // Kept so that the colour load below can start where the caller left the stream.
    const int64_t start = stream->Position();
    const int32_t code = ImageFormatSniffer::DetectFormat(stream.get());
    if ((code == ImageFormatCode::kJpeg || code == ImageFormatCode::kPng) && stream->Length() > 0) {
        // The steps of the colour load: the header where the stream stands,
        // the bytes from the start.
        auto header = std::make_shared<graphics::ImageHeaderInfo>(ImageFormatSniffer::ReadHeaderInfo(stream, code));
        stream->SetPosition(0);
        auto bytes = std::make_shared<const std::vector<uint8_t>>(graphics::StreamHelpers::ToArray(stream.get()));
        std::optional<raster::GrayPixels> gray = raster::DecodeGray(*bytes);
        // A header larger than the picture would enlarge the colour bitmap.
        if (gray && header->Width() <= gray->Width && header->Height() <= gray->Height) {
            // The resolution as the loaded picture reports it.
            const bool known = !header->ResolutionDefaulted();
            // A resolution the header only assumed is reported as 96.
            const auto dpiX = static_cast<float>(known ? header->HorizontalResolution() : 96.0);
            const auto dpiY = static_cast<float>(known ? header->VerticalResolution() : 96.0);
            auto image = std::make_shared<GrayImage>(gray->Width, gray->Height, std::move(gray->Pixels));
            // The decoder owns the file bytes and the header through shared pointers, so it can
            // run after the stream is closed or moved.
            return std::make_shared<ScanPicture>(std::move(image), dpiX, dpiY, [bytes, code, header] {
                graphics::DecodedPicture decoded =
                    graphics::ImageDecoder::Decode(std::make_shared<MemoryStream>(*bytes, false, false), code, true);
                return graphics::BitmapImage::FromDecoded(std::move(decoded.bitmap), code, header);
            });
        }
        // The gray attempt has moved the stream, so it is put back before the colour load reads
        // it.
        stream->SetPosition(start);
    }
    return std::make_shared<ScanPicture>(graphics::BitmapImage::FromStream(stream, true));
}

const std::shared_ptr<graphics::BitmapImage>& ScanPicture::Bitmap() const {
    std::lock_guard<std::mutex> guard(lock_);
    if (!bitmap_ && colour_) {
        // The decoder is taken out before it runs, so the file bytes it holds are freed after the
        // decode. If it throws, the bitmap stays null and later calls do not try again. The lock
        // is held throughout, so a second caller waits for the result and does not decode too.
        ColourDecoder colour = std::move(colour_);
        colour_ = nullptr;
        bitmap_ = colour();
    }
    return bitmap_;
}

void ScanPicture::SetBitmap(std::shared_ptr<graphics::BitmapImage> bitmap) {
    std::lock_guard<std::mutex> guard(lock_);
    bitmap_ = std::move(bitmap);
    colour_ = nullptr;
    gray_.reset();
}

std::shared_ptr<GrayImage> ScanPicture::TakeGray() {
    std::lock_guard<std::mutex> guard(lock_);
    // The move leaves gray_ null, so a second call returns null; the decoder stays, and the
    // picture still counts as not empty.
    return std::move(gray_);
}

bool ScanPicture::IsEmpty() const {
    std::lock_guard<std::mutex> guard(lock_);
    return !bitmap_ && !colour_;
}

int32_t ScanPicture::Width() const {
    std::lock_guard<std::mutex> guard(lock_);
    // The stored size counts only while a decoder is waiting, so a disposed picture reports 0.
    return bitmap_ ? bitmap_->GetWidth() : colour_ ? width_ : 0;
}

int32_t ScanPicture::Height() const {
    std::lock_guard<std::mutex> guard(lock_);
    return bitmap_ ? bitmap_->GetHeight() : colour_ ? height_ : 0;
}

float ScanPicture::HorizontalResolution() const {
    std::lock_guard<std::mutex> guard(lock_);
    return bitmap_ ? bitmap_->GetHorizontalResolution() : dpiX_;
}

float ScanPicture::VerticalResolution() const {
    std::lock_guard<std::mutex> guard(lock_);
    return bitmap_ ? bitmap_->GetVerticalResolution() : dpiY_;
}

void ScanPicture::Rotate(int32_t angle) {
    if (angle == 0) return;
    if (angle != 90 && angle != 180 && angle != 270)
        throw ArgumentException("The picture can only be turned by 0, 90, 180 or 270 degrees.");
    // Bitmap() has released the lock before SetBitmap takes it again. A turn forces the colour
    // decode and gives up the gray levels, and an empty picture fails with the null argument of
    // the rotator. Unlike the rotator, this method rejects 360.
    SetBitmap(BitmapRotator::Rotate(angle, Bitmap()));
}

void ScanPicture::Dispose() {
    std::lock_guard<std::mutex> guard(lock_);
    if (bitmap_) bitmap_->Dispose();
    bitmap_.reset();
    colour_ = nullptr;
    gray_.reset();
}

}  // namespace zelkar::recognition
