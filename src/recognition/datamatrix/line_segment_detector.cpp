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

float DistanceF(float x1, float y1, float x2, float y2) {
    const float dx = x1 - x2, dy = y1 - y2;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

LevelLineField::LevelLineField(const FloatGrid& image, double tolerance)
    : Angles(image.Width, image.Height, kNotDefined), Magnitudes(image.Width, image.Height) {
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
            if (magnitude > threshold) Angles.At(x, y) = static_cast<float>(std::atan2(gx, -gy));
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

float RegionGrower::Grow(PackedPixel seed, const FloatGrid& angles, std::vector<PackedPixel>& region,
                         std::vector<uint8_t>& used, double tolerance) {
    region.clear();
    region.push_back(seed);
    float theta = angles.At(seed.X, seed.Y);
    float sumX = std::cos(theta);
    float sumY = std::sin(theta);
    used[Index(angles, seed.X, seed.Y)] = 1;
    for (size_t i = 0; i < region.size(); ++i) {
        const int32_t px = region[i].X, py = region[i].Y;
        for (int32_t xx = px - 1; xx <= px + 1; ++xx) {
            for (int32_t yy = py - 1; yy <= py + 1; ++yy) {
                if (xx < 0 || yy < 0 || xx >= angles.Width || yy >= angles.Height) continue;
                const size_t k = Index(angles, xx, yy);
                // Pixels without an angle are marked as used (see Detect).
                if (used[k] != 0) continue;
                const float a = angles.Cells[k];
                if (std::fabs(LsdAngles::SignedDifference(a, theta)) > tolerance) continue;
                region.push_back({static_cast<int16_t>(xx), static_cast<int16_t>(yy)});
                used[k] = 1;
                sumX += std::cos(a);
                sumY += std::sin(a);
                theta = static_cast<float>(std::atan2(sumY, sumX));
            }
        }
    }
    return theta;
}

float RegionGrower::PrincipalAngle(const std::vector<PackedPixel>& region, const FloatGrid& magnitudes, double cx,
                                   double cy, double regionAngle, double tolerance) {
    double ixx = 0, iyy = 0, ixy = 0;
    for (const PackedPixel& p : region) {
        const double w = magnitudes.At(p.X, p.Y);
        ixx += w * (p.Y - cy) * (p.Y - cy);
        iyy += w * (p.X - cx) * (p.X - cx);
        ixy -= w * (p.X - cx) * (p.Y - cy);
    }
    if (ixx == 0 && iyy == 0 && ixy == 0) throw InvalidOperationException("The region's inertia matrix is null.");
    const double lambda = (ixx + iyy - std::sqrt(std::max(0.0, (ixx - iyy) * (ixx - iyy) + 4 * ixy * ixy))) / 2;
    double theta = std::fabs(ixx) > std::fabs(iyy) ? std::atan2(lambda - ixx, ixy) : std::atan2(ixy, lambda - iyy);
    if (LsdAngles::AbsDifference(theta, regionAngle) > tolerance) theta += LsdAngles::kPi;
    return static_cast<float>(theta);
}

SegmentRectangle RegionGrower::RegionToRectangle(const std::vector<PackedPixel>& region, const FloatGrid& magnitudes,
                                                 double regionAngle, double tolerance, double probability) {
    double x = 0, y = 0, sum = 0;
    for (const PackedPixel& p : region) {
        const double w = magnitudes.At(p.X, p.Y);
        x += w * p.X;
        y += w * p.Y;
        sum += w;
    }
    if (!(sum > 0)) throw InvalidOperationException("The region's weights sum to zero.");
    const double cx = x / sum, cy = y / sum;
    const float theta = PrincipalAngle(region, magnitudes, cx, cy, regionAngle, tolerance);
    const double dx = std::cos(static_cast<double>(theta)), dy = std::sin(static_cast<double>(theta));
    double lmin = 0, lmax = 0, wmin = 0, wmax = 0;
    for (const PackedPixel& p : region) {
        const double l = (p.X - cx) * dx + (p.Y - cy) * dy;
        const double w = -(p.X - cx) * dy + (p.Y - cy) * dx;
        lmin = std::min(lmin, l);
        lmax = std::max(lmax, l);
        wmin = std::min(wmin, w);
        wmax = std::max(wmax, w);
    }
    SegmentRectangle r;
    r.X1 = cx + lmin * dx;
    r.Y1 = cy + lmin * dy;
    r.X2 = cx + lmax * dx;
    r.Y2 = cy + lmax * dy;
    r.Width = std::max(1.0, wmax - wmin);
    r.CenterX = cx;
    r.CenterY = cy;
    r.Angle = theta;
    r.DirX = dx;
    r.DirY = dy;
    r.Tolerance = tolerance;
    r.Probability = probability;
    return r;
}

bool RegionGrower::Refine(std::vector<PackedPixel>& region, const FloatGrid& magnitudes, SegmentRectangle& rectangle,
                          std::vector<uint8_t>& used, const FloatGrid& angles, double tolerance, double probability,
                          double densityThreshold) {
    if (LsdAngles::Density(static_cast<int32_t>(region.size()), rectangle) >= densityThreshold) return true;
    const PackedPixel seed = region[0];
    const double a0 = angles.At(seed.X, seed.Y);
    double sum = 0, sum2 = 0;
    int32_t n = 0;
    for (const PackedPixel& p : region) {
        used[Index(angles, p.X, p.Y)] = 0;
        if (DistanceF(seed.X, seed.Y, p.X, p.Y) < rectangle.Width) {
            const double d = LsdAngles::SignedDifference(angles.At(p.X, p.Y), a0);
            sum += d;
            sum2 += d * d;
            ++n;
        }
    }
    const double mean = sum / n;
    const double newTolerance = 2 * std::sqrt(std::max(0.0, (sum2 - 2 * mean * sum) / n + mean * mean));
    const float angle = Grow(seed, angles, region, used, newTolerance);
    if (region.size() < 2) return false;
    rectangle = RegionToRectangle(region, magnitudes, angle, tolerance, probability);
    if (LsdAngles::Density(static_cast<int32_t>(region.size()), rectangle) < densityThreshold)
        return ReduceRadius(region, magnitudes, rectangle, used, angle, tolerance, probability, densityThreshold);
    return true;
}

bool RegionGrower::ReduceRadius(std::vector<PackedPixel>& region, const FloatGrid& magnitudes,
                                SegmentRectangle& rectangle, std::vector<uint8_t>& used, double regionAngle,
                                double tolerance, double probability, double densityThreshold) {
    double density = LsdAngles::Density(static_cast<int32_t>(region.size()), rectangle);
    if (density >= densityThreshold) return true;
    const PackedPixel seed = region[0];
    auto dist = [&](double x, double y) { return std::hypot(x - seed.X, y - seed.Y); };
    double radius = std::max(dist(rectangle.X1, rectangle.Y1), dist(rectangle.X2, rectangle.Y2));
    while (density < densityThreshold) {
        radius *= 0.75;
        std::vector<PackedPixel> kept;
        kept.reserve(region.size());
        for (const PackedPixel& p : region) {
            if (dist(p.X, p.Y) > radius) {
                used[static_cast<size_t>(p.Y) * static_cast<size_t>(magnitudes.Width) + static_cast<size_t>(p.X)] = 0;
            } else {
                kept.push_back(p);
            }
        }
        region.swap(kept);
        if (region.size() < 2) return false;
        rectangle = RegionToRectangle(region, magnitudes, regionAngle, tolerance, probability);
        density = LsdAngles::Density(static_cast<int32_t>(region.size()), rectangle);
    }
    return true;
}

std::vector<SegmentRectangle> LineSegmentDetector::Detect(const FloatGrid& image) {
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
    std::vector<uint8_t> used(field.Angles.Cells.size());
    for (size_t k = 0; k < used.size(); ++k) used[k] = field.Angles.Cells[k] > LevelLineField::kNotDefined ? 0 : 2;
    std::vector<PackedPixel> region;
    for (const PackedPixel& pixel : field.Order) {
        const size_t k = Index(field.Angles, pixel.X, pixel.Y);
        if (used[k] != 0) continue;
        const float angle = RegionGrower::Grow(pixel, field.Angles, region, used, kTolerance);
        if (static_cast<int32_t>(region.size()) < minimumRegion) continue;
        SegmentRectangle rectangle =
            RegionGrower::RegionToRectangle(region, field.Magnitudes, angle, kTolerance, kProbability);
        if (!RegionGrower::Refine(region, field.Magnitudes, rectangle, used, field.Angles, kTolerance, kProbability, 0.7))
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
