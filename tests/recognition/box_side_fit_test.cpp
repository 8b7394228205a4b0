// Sides of a symbol fitted as lines from its box: the outer envelope of a
// side of alternating modules, and crossings of fitted lines.
#include <gtest/gtest.h>

#include <cmath>

#include "recognition/core/box_side_fit.hpp"

namespace zelkar::recognition {
namespace {

GrayImage Blank(int32_t w, int32_t h) {
    GrayImage image;
    image.Width = w;
    image.Height = h;
    image.Pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 230);
    return image;
}

// A side of alternating dark and light modules whose outer edge runs from
// (x0, 20) to (x1, 20 + length): only every other module touches the edge.
GrayImage ClockSide(double x0, double x1, int32_t length, int32_t module) {
    GrayImage image = Blank(200, length + 40);
    for (int32_t y = 20; y < 20 + length; ++y) {
        if (((y - 20) / module) % 2 != 0) continue;
        const double edge = x0 + (x1 - x0) * (y - 20) / length;
        for (int32_t x = static_cast<int32_t>(std::ceil(edge)); x < 150; ++x)
            image.Pixels[static_cast<size_t>(y * image.Width + x)] = 20;
    }
    // Data modules well inside the side.
    for (int32_t y = 20; y < 20 + length; ++y)
        for (int32_t x = 130; x < 150; ++x) image.Pixels[static_cast<size_t>(y * image.Width + x)] = 20;
    return image;
}

TEST(BoxSideFit, FollowsTheOuterEdgeOfAClockTrack) {
    // The edge slants by 0, 6 and 15 pixels over 120: the fit runs along the
    // dark modules' edge, not through the light modules' inner ends.
    for (const double slant : {0.0, 6.0, 15.0}) {
        const GrayImage image = ClockSide(40, 40 + slant, 120, 6);
        const BoxSideFit::Box box{static_cast<int32_t>(40), 20, 149, 139};
        const auto line = BoxSideFit::Fit(image, box, BoxSide::Left, 128, 4, 40);
        ASSERT_TRUE(line) << slant;
        for (const double y : {30.0, 80.0, 130.0}) {
            const double t = (y - line->Origin.Y) / line->Direction.Y;
            const double x = line->Origin.X + t * line->Direction.X;
            EXPECT_NEAR(x, 40 + slant * (y - 20) / 120 - 0.5, 1.0) << slant << " at " << y;
        }
    }
}

TEST(BoxSideFit, RefusesASideWithoutAnEdgeAndCrossesLines) {
    const GrayImage blank = Blank(100, 100);
    EXPECT_FALSE(BoxSideFit::Fit(blank, {20, 20, 80, 80}, BoxSide::Top, 128, 3, 20));
    const FittedLine across{{0, 10}, {1, 0}}, down{{30, 0}, {0, 1}};
    const auto p = BoxSideFit::Intersect(across, down);
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(p->X, 30);
    EXPECT_FLOAT_EQ(p->Y, 10);
    EXPECT_FALSE(BoxSideFit::Intersect(across, {{0, 20}, {1, 0.01f}}));
}

}  // namespace
}  // namespace zelkar::recognition
