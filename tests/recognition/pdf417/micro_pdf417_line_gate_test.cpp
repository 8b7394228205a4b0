// Where MicroPDF417 scan lines are read: a line is passed by only where it
// meets no step of the gray along its direction, in any block it crosses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

#include "recognition/pdf417/micro_pdf417_line_gate.hpp"

namespace zelkar::recognition {
namespace {

// A 200 x 120 picture of the given pixels.
GrayImage Picture(const std::function<uint8_t(int32_t, int32_t)>& pixel) {
    GrayImage image(200, 120);
    for (int32_t y = 0; y < image.Height; ++y)
        for (int32_t x = 0; x < image.Width; ++x) image.Pixels[static_cast<size_t>(x + y * image.Width)] = pixel(x, y);
    return image;
}

// Bars 3 pixels wide inside the box, light paper with a faint ripple elsewhere.
uint8_t BarsIn(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t contrast) {
    const auto paper = static_cast<uint8_t>(200 + (x * 7 + y * 3) % 5);
    if (x < left || x >= right || y < top || y >= bottom) return paper;
    return (x / 3) % 2 ? paper : static_cast<uint8_t>(200 - contrast);
}

struct LineCase {
    const char* name;
    std::function<uint8_t(int32_t, int32_t)> pixel;
    double x, y, degrees;  // a point of the line and its direction
    bool crosses;
};

TEST(MicroPdf417LineGate, LinesMeetEdgesAlongTheirDirectionOnly) {
    const auto bars = [](int32_t x, int32_t y) { return BarsIn(x, y, 0, 0, 200, 120, 150); };
    const auto patch = [](int32_t x, int32_t y) { return BarsIn(x, y, 20, 10, 80, 40, 150); };
    const auto faint = [](int32_t x, int32_t y) { return BarsIn(x, y, 0, 0, 200, 120, 6); };
    const auto weak = [](int32_t x, int32_t y) { return BarsIn(x, y, 0, 0, 200, 120, 30); };
    const LineCase cases[] = {
        {"flat paper", [](int32_t x, int32_t y) { return BarsIn(x, y, 0, 0, 0, 0, 0); }, 100, 60, 0, false},
        {"flat paper, turned line", [](int32_t x, int32_t y) { return BarsIn(x, y, 0, 0, 0, 0, 0); }, 100, 60, 37, false},
        {"across the bars", bars, 100, 60, 0, true},
        {"across the bars, backwards", bars, 100, 60, 180, true},
        {"slanted across the bars", bars, 100, 60, 45, true},
        {"along one bar", bars, 1.5, 60, 90, false},
        {"through the patch", patch, 50, 25, 0, true},
        {"past the patch", patch, 50, 90, 0, false},
        {"past the patch at its corner", patch, 150, 25, 90, false},
        {"bars fainter than an edge", faint, 100, 60, 0, false},
        {"weak bars", weak, 100, 60, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GrayImage image = Picture(c.pixel);
        const MicroPdf417LineGate gate(image);
        const double a = c.degrees * 3.14159265358979323846 / 180.0;
        const double dx = std::cos(a), dy = std::sin(a);
        // The stretch of the line inside the picture.
        double t0 = -1e9, t1 = 1e9;
        const auto clip = [&](double origin, double step, double hi) {
            if (std::abs(step) < 1e-12) return;
            double lo = (0 - origin) / step, up = (hi - origin) / step;
            if (lo > up) std::swap(lo, up);
            t0 = std::max(t0, lo);
            t1 = std::min(t1, up - 1e-9);
        };
        clip(c.x, dx, image.Width);
        clip(c.y, dy, image.Height);
        EXPECT_EQ(gate.Crosses(c.x, c.y, dx, dy, t0, t1), c.crosses);
    }
}

TEST(MicroPdf417LineGate, EmptyAndTinyPictures) {
    const GrayImage none;
    EXPECT_FALSE(MicroPdf417LineGate(none).Crosses(0, 0, 1, 0, 0, 0));
    GrayImage pair(2, 1);
    pair.Pixels = {0, 255};
    EXPECT_TRUE(MicroPdf417LineGate(pair).Crosses(0, 0, 1, 0, 0, 1));
    EXPECT_FALSE(MicroPdf417LineGate(pair).Crosses(0, 0, 0, 1, 0, 0));
}

}  // namespace
}  // namespace zelkar::recognition
