#pragma once
// The 8-bit luminance image of the readers: width, height, row-major pixel
// bytes (pixel (x, y) at x + y * width; 0 black, 255 white) and a cached
// whole-image threshold; lines through it, their thresholds and run lengths.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "util/grids.hpp"
#include "util/value_types.hpp"

namespace zelkar::graphics {
class ImageBase;
}

namespace zelkar::recognition {

struct Quadrilateral;

struct GrayImage {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Pixels;
    // Whole-image threshold once computed; 0 while none is cached. It is
    // never invalidated when pixels change afterwards.
    uint8_t CachedThreshold = 0;

    GrayImage() = default;
    // All pixels the fill value; the size is checked before allocation.
    GrayImage(int32_t width, int32_t height, uint8_t fill = 0);
    // Takes the pixel bytes as they are: an array that does not match the
    // size is tolerated by the bounds-safe accessors.
    GrayImage(int32_t width, int32_t height, std::vector<uint8_t> pixels);

    static GrayImage GrayImageFilled(int32_t width, int32_t height, uint8_t value);
    // Same size and pixels, threshold cache cleared.
    static GrayImage GrayImageCopy(const GrayImage& other);
    // Height = byte count / width. Width 0 is a division failure; a count
    // that is not a multiple of the width an out-of-range failure.
    static GrayImage GrayImageFromBytes(std::span<const uint8_t> bytes, int32_t width);
    // The picture drawn over a transparent 32-bit bitmap; each pixel
    // (R + G + B) / 3. A missing picture is an argument-null failure.
    static GrayImage FromImage(const graphics::ImageBase* picture);

    // Pixels[x + y * Width]; only the array bound is checked (index failure).
    uint8_t GetPixel(int32_t x, int32_t y) const;
    bool Contains(const Point& p) const { return p.X >= 0 && p.X < Width && p.Y >= 0 && p.Y < Height; }
    // Both points clamped into the image, in place.
    void ClampPoints(Point& p1, Point& p2) const;

    // Bresenham points from p1 to p2 (both clamped first), ends included.
    std::vector<Point> LinePoints(Point p1, Point p2) const;
    // The same points into a reused buffer.
    void LinePoints(Point p1, Point p2, std::vector<Point>& points) const;
    // The pixels at those points, into a reused buffer.
    void LineValues(Point p1, Point p2, std::vector<uint8_t>& values) const;
    // Points as given: a vertical pair gives its whole column, a horizontal
    // pair its whole row, any other pair the pixels of the line.
    std::vector<uint8_t> SampleAlongLine(const Point& p1, const Point& p2) const;
    // Alternating runs of dark (value below the threshold) and light pixels
    // along the line; the first run has the first pixel's class.
    std::vector<int32_t> RunLengthsAlongLine(Point p1, Point p2, int32_t threshold) const;

    // Otsu's level of the sampled line, plus 1 (2 for a single gray value).
    uint8_t OtsuThresholdAlongLine(Point p1, Point p2) const;
    uint8_t OtsuThresholdBetween(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
        return OtsuThresholdAlongLine({x1, y1}, {x2, y2});
    }
    // Otsu's level of the rectangle (not clipped) moved halfway up to the
    // next occupied gray level; a scan failure when no pixel lies above the
    // level. A zero-width or zero-height rectangle is taken as a line.
    uint8_t OtsuThresholdInRectangle(int32_t x, int32_t y, int32_t width, int32_t height) const;
    // The rectangle from the first corner, as wide as the second corner lies
    // right of it and as high as the third lies below it.
    uint8_t OtsuThresholdOfRegion(const Quadrilateral& region) const;
    // The whole image's rectangle threshold, computed once.
    uint8_t GetOtsuThreshold();
};

// A gray image cut from a larger picture: the region's angle (radians) and
// its corners in the source picture.
struct GrayImageRegion : GrayImage {
    double Angle = 0;
    std::array<Point, 4> Corners{};

    GrayImageRegion() = default;
    GrayImageRegion(int32_t width, int32_t height) : GrayImage(width, height) {}
    // Pixels copied (cache cleared), then angle and corners.
    static GrayImageRegion CloneFrom(const GrayImageRegion& other);
};

// Pixel access that never fails at the border: reads outside the image give
// 255 (white background), writes outside are ignored. Inline, no allocation.
namespace GrayPixelAccess {
inline uint8_t GetPixel(const GrayImage& image, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= image.Width || y >= image.Height) return 255;
    const uint64_t index = static_cast<uint64_t>(x) + static_cast<uint64_t>(y) * static_cast<uint64_t>(image.Width);
    return index < image.Pixels.size() ? image.Pixels[index] : uint8_t(255);
}
inline void SetPixel(GrayImage& image, int32_t x, int32_t y, uint8_t value) {
    if (x < 0 || y < 0 || x >= image.Width || y >= image.Height) return;
    const uint64_t index = static_cast<uint64_t>(x) + static_cast<uint64_t>(y) * static_cast<uint64_t>(image.Width);
    if (index < image.Pixels.size()) image.Pixels[index] = value;
}
inline uint8_t GetValueAtPoint(const GrayImage& image, const Point& p) { return GetPixel(image, p.X, p.Y); }
inline uint8_t GetPixelAtPoint(const GrayImage& image, const Point& p) { return GetPixel(image, p.X, p.Y); }
// Bilinear's value at (x, y) without its border tests: the caller makes sure
// that the four pixels around the point lie inside the picture and its array.
inline double BilinearInside(const GrayImage& image, double x, double y) {
    const double fx = std::floor(x - 0.5), fy = std::floor(y - 0.5);
    const double wx = x - 0.5 - fx, wy = y - 0.5 - fy;
    const auto width = static_cast<int64_t>(image.Width);
    const uint8_t* up = image.Pixels.data() + static_cast<int64_t>(fy) * width + static_cast<int64_t>(fx);
    const uint8_t* down = up + width;
    return (1 - wy) * ((1 - wx) * static_cast<double>(up[0]) + wx * static_cast<double>(up[1])) +
           wy * ((1 - wx) * static_cast<double>(down[0]) + wx * static_cast<double>(down[1]));
}
// The gray value at picture point (x, y), bilinear between pixel centres
// (pixel k's centre at k + 0.5); light outside the picture.
inline double Bilinear(const GrayImage& image, double x, double y) {
    const double fx = std::floor(x - 0.5), fy = std::floor(y - 0.5);
    const auto ix = static_cast<int64_t>(fx), iy = static_cast<int64_t>(fy);
    if (ix >= 0 && iy >= 0 && ix + 1 < image.Width && iy + 1 < image.Height &&
        image.Pixels.size() >= static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height))
        return BilinearInside(image, x, y);
    const auto pixel = [&](int64_t px, int64_t py) -> double {
        if (px < 0 || py < 0 || px >= image.Width || py >= image.Height) return 255;
        return GetPixel(image, static_cast<int32_t>(px), static_cast<int32_t>(py));
    };
    const double wx = x - 0.5 - fx, wy = y - 0.5 - fy;
    return (1 - wy) * ((1 - wx) * pixel(ix, iy) + wx * pixel(ix + 1, iy)) +
           wy * ((1 - wx) * pixel(ix, iy + 1) + wx * pixel(ix + 1, iy + 1));
}
}  // namespace GrayPixelAccess

// Each cell the pixel's byte value; pixels missing from a short array are 0.
FloatGrid ToFloatGrid(const GrayImage& image);

// Bresenham from p1 to p2, both ends included, in 64-bit error terms.
template <class Visit>
inline void WalkLine(Point p1, Point p2, Visit visit) {
    const int64_t dx = std::llabs(static_cast<int64_t>(p2.X) - p1.X);
    const int64_t dy = std::llabs(static_cast<int64_t>(p2.Y) - p1.Y);
    const int32_t sx = p1.X < p2.X ? 1 : -1;
    const int32_t sy = p1.Y < p2.Y ? 1 : -1;
    int64_t err = dx - dy;
    Point c = p1;
    while (!(c == p2)) {
        visit(c);
        const int64_t e = 2 * err;
        if (e > -dy) {
            err -= dy;
            c.X += sx;
        }
        if (e < dx) {
            err += dx;
            c.Y += sy;
        }
    }
    visit(p2);
}

}  // namespace zelkar::recognition
