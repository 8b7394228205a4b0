#include "recognition/datamatrix/line_segment_detector.hpp"

#include <algorithm>
#include <cmath>

#include "recognition/datamatrix/rectangle_validator.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

namespace {

constexpr double kSmallestPositive = 4.9406564584124654e-324;
constexpr int32_t kBins = 1024;

size_t Index(const FloatGrid& g, int32_t x, int32_t y) {
    return static_cast<size_t>(y) * static_cast<size_t>(g.Width) + static_cast<size_t>(x);
}

}  // namespace

LevelLineField::LevelLineField(const FloatGrid& image, double tolerance)
    : Angles(image.Width, image.Height, kNotDefined),
      Magnitudes(image.Width, image.Height),
      CosineSine(2 * Angles.Cells.size(), 0.0f) {
    ComputeGradient(image, 2.0 / std::sin(tolerance));
    PseudoOrder();
}

void LevelLineField::ComputeGradient(const FloatGrid& image, double threshold) {
    const int32_t w = image.Width, h = image.Height;
    for (int32_t y = 0; y + 1 < h; ++y) {
        for (int32_t x = 0; x + 1 < w; ++x) {
            const float a = image.At(x, y), b = image.At(x + 1, y), c = image.At(x, y + 1), d = image.At(x + 1, y + 1);
            const float com1 = d - a;
            const float com2 = b - c;
            const double gx = (static_cast<double>(com1) + com2) / 2;
            const double gy = (static_cast<double>(com1) - com2) / 2;
            const float magnitude = static_cast<float>(std::sqrt(gx * gx + gy * gy));
            Magnitudes.At(x, y) = magnitude;
            if (magnitude > threshold) {
                const float angle = static_cast<float>(std::atan2(gx, -gy));
                const size_t k = Index(Angles, x, y);
                Angles.Cells[k] = angle;
                CosineSine[2 * k] = std::cos(angle);
                CosineSine[2 * k + 1] = std::sin(angle);
            }
        }
    }
}

void LevelLineField::PseudoOrder() {
    const int32_t w = Magnitudes.Width, h = Magnitudes.Height;
    float max = 0;
    for (int32_t y = 0; y + 1 < h; ++y)
        for (int32_t x = 0; x + 1 < w; ++x) max = std::max(max, Magnitudes.At(x, y));
    auto binOf = [&](int32_t x, int32_t y) {
        if (max <= 0) return 0;
        const int32_t bin = static_cast<int32_t>(static_cast<double>(Magnitudes.At(x, y)) * kBins / max);
        return std::min(bin, kBins - 1);
    };
    // Bins counted, then the pixels dealt out strongest bin first, each bin in
    // visiting order (x outer, y inner). Pixels without an angle never seed a
    // region, so they are left out of the order.
    constexpr uint16_t kNoAngle = 0xFFFF;
    const size_t rows = static_cast<size_t>(std::max(0, h - 1));
    std::vector<uint16_t> bins(static_cast<size_t>(std::max(0, w - 1)) * rows);
    std::vector<int32_t> counts(kBins + 1, 0);
    for (int32_t y = 0; y + 1 < h; ++y) {
        for (int32_t x = 0; x + 1 < w; ++x) {
            uint16_t slot = kNoAngle;
            if (Angles.At(x, y) > kNotDefined) {
                slot = static_cast<uint16_t>(kBins - 1 - binOf(x, y));
                ++counts[static_cast<size_t>(slot) + 1];
            }
            bins[static_cast<size_t>(x) * rows + static_cast<size_t>(y)] = slot;
        }
    }
    for (int32_t i = 1; i <= kBins; ++i) counts[static_cast<size_t>(i)] += counts[static_cast<size_t>(i - 1)];
    Order.assign(static_cast<size_t>(counts[kBins]), PackedPixel{0, 0});
    size_t k = 0;
    for (int32_t x = 0; x + 1 < w; ++x) {
        for (int32_t y = 0; y + 1 < h; ++y) {
            const uint16_t slot = bins[k++];
            if (slot != kNoAngle)
                Order[static_cast<size_t>(counts[slot]++)] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
        }
    }
}

std::vector<SegmentRectangle> LineSegmentDetector::Detect(const FloatGrid& image, const std::vector<uint8_t>* excluded) {
    if (image.Width > kMaxSide || image.Height > kMaxSide)
        throw ArgumentOutOfRangeException("The line segment detector takes grids of at most 32767 pixels a side.");
    std::vector<SegmentRectangle> segments;
    if (image.Width < 2 || image.Height < 2) return segments;
    const LevelLineField field(image, kTolerance);
    const double logNT = 2.5 * (std::log10(static_cast<double>(image.Width)) + std::log10(static_cast<double>(image.Height))) +
                         std::log10(11.0);
    const int32_t minimumRegion = static_cast<int32_t>(-logNT / std::log10(kProbability));
    // Pixels without an angle join no region: marked as used (2) from the
    // start, so growing tests one byte a neighbour; only pixels with an
    // angle are ever released.
    if (excluded && excluded->size() != field.Angles.Cells.size())
        throw ArgumentException("The excluded-pixel mask must have one byte for each pixel of the grid.");
    UsedMap used(image.Width, image.Height);
    for (int32_t y = 0; y < image.Height; ++y) {
        for (int32_t x = 0; x < image.Width; ++x) {
            const size_t k = Index(field.Angles, x, y);
            if (field.Angles.Cells[k] > LevelLineField::kNotDefined && !(excluded && (*excluded)[k] != 0))
                used.At(x, y) = 0;
        }
    }
    std::vector<PackedPixel> region;
    for (const PackedPixel& pixel : field.Order) {
        if (used.At(pixel.X, pixel.Y) != 0) continue;
        const float angle = RegionGrower::Grow(pixel, field, region, used, kTolerance);
        if (static_cast<int32_t>(region.size()) < minimumRegion) continue;
        SegmentRectangle rectangle =
            RegionGrower::RegionToRectangle(region, field.Magnitudes, angle, kTolerance, kProbability);
        if (!RegionGrower::Refine(region, field, rectangle, used, kTolerance, kProbability, 0.7))
            continue;
        RectangleValidator validator(rectangle, logNT);
        const float logNfa = validator.Improve(field.Angles);
        rectangle = validator.Rectangle();
        if (!(static_cast<double>(logNfa) > kSmallestPositive)) continue;
        rectangle.X1 += 0.5;
        rectangle.Y1 += 0.5;
        rectangle.X2 += 0.5;
        rectangle.Y2 += 0.5;
        segments.push_back(rectangle);
    }
    return segments;
}

}  // namespace zelkar::recognition
