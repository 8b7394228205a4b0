#include "recognition/core/scan_picture.hpp"

#include <cmath>

#include "graphics/image.hpp"
#include "platform/raster/bitmap.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

std::shared_ptr<graphics::BitmapImage> BitmapRotator::Rotate(int32_t angle,
                                                             const std::shared_ptr<graphics::BitmapImage>& bitmap) {
    if (angle == 0 || angle == 360) return bitmap;
    if (angle != 90 && angle != 180 && angle != 270)
        throw ArgumentException("The picture can only be turned by 0, 90, 180 or 270 degrees.");
    if (!bitmap || !bitmap->GetBitmap()) ThrowArgumentNull("bitmap");
    const auto source = bitmap->GetBitmap()->CopyTo(raster::kNative32, raster::AlphaType::Premul);
    if (!source) throw InvalidOperationException("The picture cannot be turned.");
    const int64_t w = source->Width(), h = source->Height();
    auto turned = std::make_shared<graphics::BitmapImage>(static_cast<int32_t>(w), static_cast<int32_t>(h),
                                                          raster::kNative32, 96.0f, 96.0f);
    raster::Bitmap& target = *turned->GetBitmap();
    // Each target pixel centre turned back about the picture's centre; the
    // turned content is centred in the same frame, the rest transparent.
    for (int64_t y = 0; y < h; ++y) {
        uint32_t* out = target.Row(static_cast<int32_t>(y));
        for (int64_t x = 0; x < w; ++x) {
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

void ScanPicture::Rotate(int32_t angle) {
    if (angle == 0) return;
    if (angle != 90 && angle != 180 && angle != 270)
        throw ArgumentException("The picture can only be turned by 0, 90, 180 or 270 degrees.");
    bitmap_ = BitmapRotator::Rotate(angle, bitmap_);
}

void ScanPicture::Dispose() {
    if (bitmap_) bitmap_->Dispose();
    bitmap_.reset();
}

}  // namespace zelkar::recognition
