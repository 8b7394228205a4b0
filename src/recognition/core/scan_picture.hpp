#pragma once
// The picture under scan, shared by a session and the context of its scan,
// and the quarter turns that the rotation option applies to it. A picture
// file whose gray levels decode without a colour bitmap is held as those
// levels; its colour picture is decoded only when something asks for it.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "recognition/core/gray_image.hpp"
#include "util/stream.hpp"

namespace zelkar::graphics {
class BitmapImage;
}

namespace zelkar::recognition {

// Quarter turns of a picture about its centre, in the same frame.
struct BitmapRotator {
    // 0 and 360 give the same picture; 90, 180, 270 a new one; another angle
    // is an argument failure.
    static std::shared_ptr<graphics::BitmapImage> Rotate(int32_t angle,
                                                         const std::shared_ptr<graphics::BitmapImage>& bitmap);
};

// The holder of the picture under scan.
class ScanPicture {
public:
    using ColourDecoder = std::function<std::shared_ptr<graphics::BitmapImage>()>;

    explicit ScanPicture(std::shared_ptr<graphics::BitmapImage> bitmap);
    // Gray levels decoded from a picture file at its resolution (pixels an
    // inch); `colour` decodes the same file in colour on the first ask.
    ScanPicture(std::shared_ptr<GrayImage> gray, float dpiX, float dpiY, ColourDecoder colour);

    // A picture file as BitmapImage::FromStream loads it, the same failures
    // included; a whole opaque JPEG or PNG is held as its gray levels.
    static std::shared_ptr<ScanPicture> FromStream(const std::shared_ptr<Stream>& stream);

    // The colour picture (decoded on the first call for a gray-held one).
    const std::shared_ptr<graphics::BitmapImage>& Bitmap() const;
    // Replaces the picture; the gray levels held go with the old one.
    void SetBitmap(std::shared_ptr<graphics::BitmapImage> bitmap);
    // The gray levels held, handed over once: the picture's gray image is
    // exactly these while no bitmap replaced or turned it. Null otherwise.
    std::shared_ptr<GrayImage> TakeGray();

    bool IsEmpty() const;
    int32_t Width() const;
    int32_t Height() const;
    // As the colour picture reports them, without decoding it.
    float HorizontalResolution() const;
    float VerticalResolution() const;

    void Rotate(int32_t angle);
    void Dispose();

private:
    mutable std::mutex lock_;
    mutable std::shared_ptr<graphics::BitmapImage> bitmap_;
    mutable ColourDecoder colour_;
    std::shared_ptr<GrayImage> gray_;
    int32_t width_ = 0, height_ = 0;
    float dpiX_ = 96, dpiY_ = 96;
};

}  // namespace zelkar::recognition
