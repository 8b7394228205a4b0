#include "recognition/pdf417/pdf417_deskewer.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "recognition/core/binarizer.hpp"
#include "recognition/core/seed_fill.hpp"
#include "util/grids.hpp"

namespace zelkar::recognition {

namespace {

constexpr double kPi = 3.14159265358979323846;
// A bar: a dark component at least this many pixels long and this many
// times longer than wide.
constexpr double kMinBarLength = 12;
constexpr double kMinElongation = 4;
// Bars of one bundle differ in direction by at most this many degrees.
constexpr double kBundleSpread = 4;

struct Bar {
    double angle;  // against the vertical, radians; positive when the top lies left of the bottom
    std::vector<Point> points;
};

// Whether bars of these extreme directions lie in more than one bundle.
bool SpreadTooWide(double lo, double hi) { return (hi - lo) * 180 / kPi > kBundleSpread; }

// Long thin dark components of a binarised picture (0 dark); none as soon
// as the bars found lie in more than one bundle (more bars only widen it).
std::optional<std::vector<Bar>> FindBars(const GrayImage& binary) {
    SByteGrid marks(binary.Width, binary.Height);
    if (binary.Pixels.size() >= marks.Cells.size()) {
        // The grid's cells in the picture's order: one pass over the pixels.
        for (size_t i = 0; i < marks.Cells.size(); ++i) marks.Cells[i] = binary.Pixels[i] == 0 ? 0 : 1;
    } else {
        for (int32_t y = 0; y < binary.Height; ++y)
            for (int32_t x = 0; x < binary.Width; ++x) marks.At(x, y) = binary.GetPixel(x, y) == 0 ? 0 : 1;
    }
    std::vector<Bar> bars;
    double lo = 0, hi = 0;
    // One seed and one point list for every component (a textured picture
    // has thousands); a bar takes its points along.
    std::vector<Point> seed(1), points;
    for (int32_t y = 0; y < binary.Height; ++y)
        for (int32_t x = 0; x < binary.Width; ++x) {
            if (marks.At(x, y) != 0) continue;
            marks.At(x, y) = 1;
            seed[0] = {x, y};
            points.assign(1, seed[0]);
            SeedFill::Grow(marks, seed, 0, true, &points, binary.Width * binary.Height);
            if (points.size() < 2 * kMinBarLength) continue;
            double mx = 0, my = 0;
            for (const Point& p : points) {
                mx += p.X;
                my += p.Y;
            }
            const auto n = static_cast<double>(points.size());
            mx /= n;
            my /= n;
            double sxx = 0, syy = 0, sxy = 0;
            for (const Point& p : points) {
                sxx += (p.X - mx) * (p.X - mx);
                syy += (p.Y - my) * (p.Y - my);
                sxy += (p.X - mx) * (p.Y - my);
            }
            sxx /= n;
            syy /= n;
            sxy /= n;
            const double common = std::sqrt((sxx - syy) * (sxx - syy) / 4 + sxy * sxy);
            const double major = (sxx + syy) / 2 + common, minor = (sxx + syy) / 2 - common;
            // The length of a uniform bar is sqrt(12) times its deviation.
            if (std::sqrt(12 * major) < kMinBarLength || major < kMinElongation * kMinElongation * std::max(minor, 1.0 / 12))
                continue;
            // Direction of the major axis, measured from the vertical.
            const double theta = 0.5 * std::atan2(2 * sxy, syy - sxx);
            if (std::abs(theta) > kPi / 4) continue;  // rows of a PDF417 symbol run across
            lo = bars.empty() ? theta : std::min(lo, theta);
            hi = bars.empty() ? theta : std::max(hi, theta);
            if (SpreadTooWide(lo, hi)) return std::nullopt;
            bars.push_back({theta, std::move(points)});
        }
    return bars;
}

}  // namespace

float Pdf417Deskewer::MeasureEdgeAngle(const GrayImage& image, std::optional<std::array<Point, 4>>& region) {
    region.reset();
    const GrayImage binary = Binarizer::BinarizeLocalMean(image, 5);
    const std::optional<std::vector<Bar>> found = FindBars(binary);
    if (!found || found->empty()) return 0;
    const std::vector<Bar>& bars = *found;
    // The bars lie in one bundle: FindBars gives none otherwise.
    double sum = 0;
    for (const Bar& b : bars) sum += b.angle;
    const double theta = sum / static_cast<double>(bars.size());
    // u along the bars (downward), v across them (rightward).
    const double ux = std::sin(theta), uy = std::cos(theta);
    const double vx = uy, vy = -ux;
    double alongMin = 1e300, alongMax = -1e300, acrossMin = 1e300, acrossMax = -1e300;
    for (const Bar& b : bars)
        for (const Point& p : b.points) {
            const double a = p.X * ux + p.Y * uy, c = p.X * vx + p.Y * vy;
            alongMin = std::min(alongMin, a);
            alongMax = std::max(alongMax, a);
            acrossMin = std::min(acrossMin, c);
            acrossMax = std::max(acrossMax, c);
        }
    const auto corner = [&](double across, double along) {
        return Point{static_cast<int32_t>(std::lround(across * vx + along * ux)),
                     static_cast<int32_t>(std::lround(across * vy + along * uy))};
    };
    region = std::array<Point, 4>{corner(acrossMin, alongMin), corner(acrossMax, alongMin), corner(acrossMin, alongMax),
                                  corner(acrossMax, alongMax)};
    const Point p0 = (*region)[0], p2 = (*region)[2];
    if (p0.Y == p2.Y) return 90;
    const float q = static_cast<float>(std::abs(p0.X - p2.X)) / static_cast<float>(std::abs(p0.Y - p2.Y));
    const auto angle = static_cast<float>(std::atan(static_cast<double>(q)) * 180.0 / kPi);
    return p0.X > p2.X ? -angle : angle;
}

std::optional<GrayImage> Pdf417Deskewer::RotateImage(GrayImage& image) {
    if (int64_t{image.Width} * image.Height > 1000000) return std::nullopt;
    std::optional<std::array<Point, 4>> region;
    const float angle = MeasureEdgeAngle(image, region);
    if (std::abs(angle) < 1.5f || !region) return std::nullopt;

    int32_t minX = image.Width, minY = image.Height, maxX = -1, maxY = -1;
    for (const Point& p : *region) {
        minX = std::min(minX, p.X);
        minY = std::min(minY, p.Y);
        maxX = std::max(maxX, p.X);
        maxY = std::max(maxY, p.Y);
    }
    // The box is kept inside the picture.
    minX = std::max(minX, 0);
    minY = std::max(minY, 0);
    maxX = std::min(maxX, image.Width - 1);
    maxY = std::min(maxY, image.Height - 1);
    if (maxX < minX || maxY < minY) return std::nullopt;
    const int32_t cw = maxX - minX + 1, ch = maxY - minY + 1;

    // The crop turned by the angle (clockwise on the y-down raster for a
    // positive angle) about its centre onto a light square twice its longer side.
    const int32_t side = 2 * std::max(cw, ch);
    const double rad = angle * kPi / 180.0, cs = std::cos(rad), sn = std::sin(rad);
    const double cx = cw * 0.5, cy = ch * 0.5;
    const int32_t t = image.GetOtsuThreshold();
    GrayImage turned(side, side, 0);
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double sx = cx + dx * cs + dy * sn - 0.5, sy = cy - dx * sn + dy * cs - 0.5;
            double value = 255;
            if (sx > -1 && sy > -1 && sx < cw && sy < ch) {
                const auto x0 = static_cast<int32_t>(std::floor(sx)), y0 = static_cast<int32_t>(std::floor(sy));
                const double fx = sx - x0, fy = sy - y0;
                const auto at = [&](int32_t px, int32_t py) -> double {
                    if (px < 0 || py < 0 || px >= cw || py >= ch) return 255;
                    return image.GetPixel(minX + px, minY + py);
                };
                value = (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
                        (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
            }
            turned.Pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(side)] =
                value <= t ? 1 : 0;
        }

    const auto rowSum = [&](int32_t y) {
        int64_t s = 0;
        for (int32_t x = 0; x < side; ++x) s += turned.GetPixel(x, y);
        return s;
    };
    const auto columnSum = [&](int32_t x) {
        int64_t s = 0;
        for (int32_t y = 0; y < side; ++y) s += turned.GetPixel(x, y);
        return s;
    };
    const double limit = side * 0.1;
    int32_t top = 0, bottom = 0, left = 0, right = 0;
    for (int32_t y = 0; y < side; ++y)
        if (static_cast<double>(rowSum(y)) > limit) {
            top = y;
            break;
        }
    for (int32_t y = side - 1; y >= 0; --y)
        if (static_cast<double>(rowSum(y)) > limit) {
            bottom = y;
            break;
        }
    for (int32_t x = 0; x < side; ++x)
        if (static_cast<double>(columnSum(x)) > limit) {
            left = x;
            break;
        }
    for (int32_t x = side - 1; x >= 0; --x)
        if (static_cast<double>(columnSum(x)) > limit) {
            right = x;
            break;
        }
    if (right < left || bottom < top) return std::nullopt;
    GrayImage result(right - left + 1, bottom - top + 1);
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = left; x <= right; ++x)
            result.Pixels[static_cast<size_t>(x - left) + static_cast<size_t>(y - top) * static_cast<size_t>(result.Width)] =
                turned.GetPixel(x, y);
    return result;
}

}  // namespace zelkar::recognition
