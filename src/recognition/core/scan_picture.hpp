#pragma once
// The picture under scan, shared by a session and the context of its scan,
// and the quarter turns that the rotation option applies to it.

#include <cstdint>
#include <memory>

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
    explicit ScanPicture(std::shared_ptr<graphics::BitmapImage> bitmap) : bitmap_(std::move(bitmap)) {}
    const std::shared_ptr<graphics::BitmapImage>& Bitmap() const { return bitmap_; }
    void SetBitmap(std::shared_ptr<graphics::BitmapImage> bitmap) { bitmap_ = std::move(bitmap); }
    void Rotate(int32_t angle);
    void Dispose();

private:
    std::shared_ptr<graphics::BitmapImage> bitmap_;
};

}  // namespace zelkar::recognition
