/*
 * Builds 8-bit gray images from bytes or from a drawn picture, reads values and dark/light runs
 * along lines, and finds thresholds between dark and light. The line walks share ClampPoints and
 * WalkLine and differ only in what they do at each point. The threshold methods gather values from
 * a line, or a histogram from a rectangle, and hand them to the Otsu functions; a rectangle
 * without width or height goes over to the line path. The pixel array may not match Width and
 * Height, so raw reads come after a size or index test.
 */
#include "recognition/core/gray_image.hpp"
#include "recognition/core/line_runs.hpp"

#include <algorithm>
#include <cstdlib>

#include "graphics/graphics_context.hpp"
#include "graphics/image.hpp"
#include "recognition/core/corner_points.hpp"
#include "recognition/core/scan_threshold.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

GrayImage::GrayImage(int32_t width, int32_t height, uint8_t fill) : Width(width), Height(height) {
    Pixels.assign(static_cast<size_t>(CheckedSize(width, height, 2147483647u)), fill);
}

// The array length is not compared with width * height; only negative sizes fail. Code that
// indexes Pixels directly has to test its size first, as LineValues does.
GrayImage::GrayImage(int32_t width, int32_t height, std::vector<uint8_t> pixels)
    : Width(width), Height(height), Pixels(std::move(pixels)) {
    if (width < 0 || height < 0) ThrowArgumentOutOfRange(width < 0 ? "width" : "height", "Negative image size.");
}

GrayImage GrayImage::GrayImageFilled(int32_t width, int32_t height, uint8_t value) {
    return GrayImage(width, height, value);
}

GrayImage GrayImage::GrayImageCopy(const GrayImage& other) {
    GrayImage copy(other.Width, other.Height, other.Pixels);
    copy.CachedThreshold = 0;
    return copy;
}

GrayImage GrayImage::GrayImageFromBytes(std::span<const uint8_t> bytes, int32_t width) {
    if (width < 0) ThrowArgumentOutOfRange("width", "The width must not be negative.");
    const int64_t count = static_cast<int64_t>(bytes.size());
    const int64_t height = CheckedDiv<int64_t>(count, width);
    // The division drops a remainder, so multiplying back shows a partial last row: 13 bytes at
    // width 4 give height 3, and 3 * 4 = 12 is not 13.
    if (height * width != count) ThrowArgumentOutOfRange("bytes", "The byte count is not a multiple of the width.");
    if (height > 2147483647) ThrowArgumentOutOfRange("bytes", "Too many rows.");
    return GrayImage(width, static_cast<int32_t>(height), std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

GrayImage GrayImage::FromImage(const graphics::ImageBase* picture) {
    if (picture == nullptr) ThrowArgumentNull("picture");
    const int32_t w = picture->GetWidth(), h = picture->GetHeight();
    GrayImage gray(w, h);
    if (w <= 0 || h <= 0) return gray;
    auto canvasImage = std::make_shared<graphics::BitmapImage>(w, h, graphics::ColorTypeForPixelFormat(925707),
                                                               96.0f, 96.0f);
    {
        graphics::GraphicsContext context(canvasImage);
        context.DrawImage(picture, 0, 0, static_cast<float>(w), static_cast<float>(h));
        // Drawing ends here: the context is released and leaves its scope before the bitmap is
        // read and then disposed.
        context.ReleaseNative();
    }
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t argb = canvasImage->GetPixel(x, y);
            // The alpha byte is left out of the sum, and the division by 3 drops the remainder:
            // channels 255, 254, 254 add up to 763 and give 254.
            const uint32_t sum = ((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF);
            gray.Pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(w)] =
                static_cast<uint8_t>(sum / 3);
        }
    canvasImage->Dispose();
    return gray;
}

uint8_t GrayImage::GetPixel(int32_t x, int32_t y) const {
    // Computed in 64 bits so that the product cannot overflow. An x past the row end still finds a
    // pixel while the index is in the array: at Width 10, (10, 0) reads pixel (0, 1).
    return CheckedAt(Pixels, int64_t{x} + int64_t{y} * int64_t{Width});
}

void GrayImage::ClampPoints(Point& p1, Point& p2) const {
    // An empty image clamps to (0, 0), which no pixel read accepts.
    auto clamp = [](int32_t v, int32_t last) { return std::max(0, std::min(v, last)); };
    p1.X = clamp(p1.X, Width - 1);
    p1.Y = clamp(p1.Y, Height - 1);
    p2.X = clamp(p2.X, Width - 1);
    p2.Y = clamp(p2.Y, Height - 1);
}

std::vector<Point> GrayImage::LinePoints(Point p1, Point p2) const {
    std::vector<Point> points;
    LinePoints(p1, p2, points);
    return points;
}

void GrayImage::LinePoints(Point p1, Point p2, std::vector<Point>& points) const {
    points.clear();
    ClampPoints(p1, p2);
    // Each step moves one pixel along the longer axis, so the larger difference plus one is the
    // number of points: (2, 1) to (6, 3) gives 5, with (3, 1), (4, 2) and (5, 2) between the ends.
    points.reserve(static_cast<size_t>(std::max(std::abs(p2.X - p1.X), std::abs(p2.Y - p1.Y))) + 1);
    WalkLine(p1, p2, [&](Point p) { points.push_back(p); });
}

void GrayImage::LineValues(Point p1, Point p2, std::vector<uint8_t>& values) const {
    values.clear();
    ClampPoints(p1, p2);
    // This must equal the number of visits WalkLine makes: the fast branch writes through a bare
    // pointer, and a smaller count would send it past the end of the buffer.
    const size_t count = static_cast<size_t>(std::max(std::abs(p2.X - p1.X), std::abs(p2.Y - p1.Y))) + 1;
    values.reserve(count);
    // The clamped points lie inside the image; a short pixel array is read checked.
    if (Width > 0 && Height > 0 && Pixels.size() >= static_cast<size_t>(Width) * static_cast<size_t>(Height)) {
        // The walk visits exactly `count` points: written in place.
        values.resize(count);
        uint8_t* out = values.data();
        const uint8_t* pixels = Pixels.data();
        const auto stride = static_cast<size_t>(Width);
        WalkLine(p1, p2, [&](Point p) { *out++ = pixels[static_cast<size_t>(p.X) + static_cast<size_t>(p.Y) * stride]; });
    } else {
        WalkLine(p1, p2, [&](Point p) { values.push_back(GetPixel(p.X, p.Y)); });
    }
}

std::vector<uint8_t> GrayImage::SampleAlongLine(const Point& p1, const Point& p2) const {
    std::vector<uint8_t> values;
    // Nothing is clamped here; OtsuThresholdAlongLine does that before it calls. Two equal points
    // also take this branch and give the whole column, not one pixel.
    if (p1.X == p2.X) {
        values.reserve(static_cast<size_t>(std::max(Height, 0)));
        for (int32_t y = 0; y < Height; ++y) values.push_back(GetPixel(p1.X, y));
    } else if (p1.Y == p2.Y) {
        values.reserve(static_cast<size_t>(std::max(Width, 0)));
        for (int32_t x = 0; x < Width; ++x) values.push_back(GetPixel(x, p1.Y));
    } else {
        const std::vector<Point> points = LinePoints(p1, p2);
        values.reserve(points.size());
        for (const Point& p : points) values.push_back(GetPixel(p.X, p.Y));
    }
    return values;
}

std::vector<int32_t> GrayImage::RunLengthsAlongLine(Point p1, Point p2, int32_t threshold) const {
    std::vector<int32_t> runs;
    recognition::RunLengthsAlongLine(*this, p1, p2, threshold, runs);
    return runs;
}

void RunLengthsAlongLine(const GrayImage& image, Point p1, Point p2, int32_t threshold, std::vector<int32_t>& runs) {
    runs.clear();
    image.ClampPoints(p1, p2);
    bool previousDark = false;
    const auto add = [&](uint8_t value) {
        const bool dark = value < threshold;
        // The first value finds runs empty and opens a run, so the starting value of previousDark
        // has no effect. With threshold 128 the values 10, 20, 200, 30 give runs 2, 1, 1; a value
        // equal to the threshold is light.
        if (!runs.empty() && dark == previousDark) {
            ++runs.back();
        } else {
            runs.push_back(1);
        }
        previousDark = dark;
    };
    // The clamped points lie inside the image; a short pixel array is read checked.
    if (image.Width > 0 && image.Height > 0 &&
        image.Pixels.size() >= static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height)) {
        const uint8_t* pixels = image.Pixels.data();
        const auto stride = static_cast<size_t>(image.Width);
        WalkLine(p1, p2, [&](Point p) { add(pixels[static_cast<size_t>(p.X) + static_cast<size_t>(p.Y) * stride]); });
    } else {
        WalkLine(p1, p2, [&](Point p) { add(image.GetPixel(p.X, p.Y)); });
    }
}

uint8_t GrayImage::OtsuThresholdAlongLine(Point p1, Point p2) const {
    ClampPoints(p1, p2);
    const std::vector<uint8_t> values = SampleAlongLine(p1, p2);
    return static_cast<uint8_t>(OtsuThresholdOfValues(values));
}

uint8_t GrayImage::OtsuThresholdInRectangle(int32_t x, int32_t y, int32_t width, int32_t height) const {
    // The width is tested first, so a 0 by 0 rectangle becomes a vertical pair. SampleAlongLine
    // then reads the whole column, whatever the height.
    if (width == 0) return OtsuThresholdAlongLine({x, y}, {x, WrappingAdd(y, height)});
    if (height == 0) return OtsuThresholdAlongLine({x, y}, {WrappingAdd(x, width), y});
    // The histogram is counted straight from the rows (the order of the
    // values does not matter to it).
    std::array<int64_t, 256> histogram{};
    int64_t count = 0;
    if (width > 0 && height > 0) {
        // Rows are read through the pixel array: the first and the last
        // index must lie inside it.
        const int64_t first = int64_t{x} + int64_t{y} * Width;
        const int64_t last = int64_t{x} + width - 1 + (int64_t{y} + height - 1) * Width;
        if (first < 0 || last >= static_cast<int64_t>(Pixels.size()) || last < first) throw IndexOutOfRangeException();
        const auto countRange = [&](int64_t begin, int64_t end) {
            for (int64_t i = begin; i < end; ++i) ++histogram[Pixels[static_cast<size_t>(i)]];
            count += end - begin;
        };
        // Full-width rows lie one after another in the array, so they are counted as a single
        // range: 4 rows of width 10 from y = 0 are indices 0 to 39.
        if (x == 0 && width == Width) {
            countRange(first, last + 1);
        } else {
            CheckedSize(width, height, 2147483647u);
            for (int64_t row = y; row < int64_t{y} + height; ++row) countRange(int64_t{x} + row * Width, int64_t{x} + row * Width + width);
        }
    }
    const int32_t e = OtsuThresholdOfHistogram(histogram, count);
    // The search starts at e itself, so an occupied level e is returned unchanged. Otherwise the
    // threshold moves halfway to the next occupied level: e = 100 with the next pixels at 141
    // gives 241 / 2 = 120.
    for (int32_t j = e; j <= 255; ++j)
        if (histogram[static_cast<size_t>(j)] != 0) return static_cast<uint8_t>((e + j) / 2);
    // No pixel above the level (a rectangle all 0 or all 1): the level itself,
    // so that a plain dark area ends no scan.
    return static_cast<uint8_t>(e);
}

uint8_t GrayImage::OtsuThresholdOfRegion(const Quadrilateral& region) const {
    // Only P1, P2.X and P3.Y enter, so the slant of a turned region is ignored.
    return OtsuThresholdInRectangle(region.P1.X, region.P1.Y, WrappingSub(region.P2.X, region.P1.X),
                                    WrappingSub(region.P3.Y, region.P1.Y));
}

uint8_t GrayImage::GetOtsuThreshold() {
    // Zero doubles as the mark for an empty cache, so a computed threshold of 0 is worked out
    // again on the next call.
    if (CachedThreshold != 0) return CachedThreshold;
    CachedThreshold = OtsuThresholdInRectangle(0, 0, Width, Height);
    return CachedThreshold;
}

FloatGrid ToFloatGrid(const GrayImage& image) {
    FloatGrid grid(image.Width, image.Height);
    const size_t n = std::min(grid.Cells.size(), image.Pixels.size());
    for (size_t i = 0; i < n; ++i) grid.Cells[i] = static_cast<float>(image.Pixels[i]);
    return grid;
}

GrayImageRegion GrayImageRegion::CloneFrom(const GrayImageRegion& other) {
    GrayImageRegion copy;
    // Assigns the GrayImage part alone; members that the region adds need their own line below.
    static_cast<GrayImage&>(copy) = GrayImage::GrayImageCopy(other);
    copy.Angle = other.Angle;
    copy.Corners = other.Corners;
    return copy;
}

}  // namespace zelkar::recognition
