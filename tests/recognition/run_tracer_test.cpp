// The run tracing shared by the readers: perpendicular feet on integer
// segments, the dark-pixel test and walks along runs of one colour.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "recognition/core/run_tracer.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {
namespace {

TEST(IntSegment, ProjectsPoints) {
    EXPECT_EQ((IntSegment{0, 0, 10, 0}.ProjectPoint({3, 7})), (Point{3, 0}));
    EXPECT_EQ((IntSegment{0, 0, 10, 10}.ProjectPoint({10, 0})), (Point{5, 5}));
    EXPECT_EQ((IntSegment{0, 0, 0, 10}.ProjectPoint({-4, 6})), (Point{0, 6}));
    EXPECT_EQ((IntSegment{2, 1, 8, 4}.ProjectPoint({2, 1})), (Point{2, 1}));
    // Beyond the ends the foot lies on the line's extension; division
    // truncates toward zero.
    EXPECT_EQ((IntSegment{0, 0, 10, 0}.ProjectPoint({-5, 2})), (Point{-5, 0}));
    EXPECT_EQ((IntSegment{0, 0, 3, 1}.ProjectPoint({1, 2})), (Point{1, 0}));  // (15/10, 5/10)
    EXPECT_THROW((IntSegment{4, 4, 4, 4}.ProjectPoint({1, 1})), ArgumentException);
}

TEST(DarkPixelTest, InsideOnlyWithThreshold) {
    GrayImage image(3, 2, 200);
    image.Pixels[1] = 127;
    for (Point p : {Point{3, 0}, Point{0, 2}, Point{-1, 0}, Point{0, -1}})
        EXPECT_FALSE(DarkPixelTest::IsDarkAt(p, image, 255)) << p.X << "," << p.Y;
    EXPECT_TRUE(DarkPixelTest::IsDarkAt({1, 0}, image, 0));
    EXPECT_TRUE(DarkPixelTest::IsDarkAt({1, 0}, image, -5));
    EXPECT_FALSE(DarkPixelTest::IsDarkAt({1, 0}, image, 100));
    EXPECT_TRUE(DarkPixelTest::IsDarkAt({1, 0}, image, 128));
    EXPECT_FALSE(DarkPixelTest::IsDarkAt({1, 0}, image, 127));
    EXPECT_TRUE(DarkPixelTest::IsDarkAt({0, 0}, image, 201));
    // A pixel array shorter than the picture: a clear failure, no stray read.
    GrayImage shortImage(3, 2, std::vector<uint8_t>{0, 0});
    EXPECT_THROW(DarkPixelTest::IsDarkAt({2, 1}, shortImage, 100), ArgumentOutOfRangeException);
}

TEST(RunTracer, FollowsRunsOfOneColour) {
    // A dark bar two rows thick along x = 2..9 that steps down one row at
    // x = 10 and goes on to x = 15.
    GrayImage image(20, 8, 255);
    auto dark = [&](int32_t x, int32_t y) { image.Pixels[static_cast<size_t>(x + y * 20)] = 0; };
    for (int32_t x = 2; x <= 9; ++x) dark(x, 2), dark(x, 3);
    for (int32_t x = 10; x <= 15; ++x) dark(x, 3), dark(x, 4);
    EXPECT_EQ(RunTracer::FollowHorizontal({2, 2}, 1, image, 128), (Point{15, 3}));
    EXPECT_EQ(RunTracer::FollowHorizontal({2, 3}, 1, image, 128), (Point{15, 3}));  // straight on
    EXPECT_EQ(RunTracer::FollowHorizontal({15, 4}, -1, image, 128), (Point{2, 3}));
    // A bar one row thick ends where it steps.
    GrayImage thin(20, 8, 255);
    for (int32_t x = 2; x <= 9; ++x) thin.Pixels[static_cast<size_t>(x + 2 * 20)] = 0;
    for (int32_t x = 10; x <= 15; ++x) thin.Pixels[static_cast<size_t>(x + 3 * 20)] = 0;
    EXPECT_EQ(RunTracer::FollowHorizontal({2, 2}, 1, thin, 128), (Point{9, 2}));
    // Light runs too, up to the border.
    EXPECT_EQ(RunTracer::FollowHorizontal({0, 7}, 1, image, 128), (Point{19, 7}));
    EXPECT_EQ(RunTracer::FollowVertical({0, 0}, 1, image, 128), (Point{0, 7}));
    EXPECT_EQ(RunTracer::FollowVertical({5, 3}, -1, image, 128), (Point{5, 2}));
    EXPECT_EQ(RunTracer::FollowVertical({10, 3}, 1, image, 128), (Point{10, 4}));
    // A vertical bar that shifts right by one pixel.
    GrayImage column(8, 10, 255);
    for (int32_t y = 0; y <= 4; ++y) column.Pixels[static_cast<size_t>(3 + y * 8)] = 0, column.Pixels[static_cast<size_t>(4 + y * 8)] = 0;
    for (int32_t y = 5; y <= 8; ++y) column.Pixels[static_cast<size_t>(4 + y * 8)] = 0, column.Pixels[static_cast<size_t>(5 + y * 8)] = 0;
    EXPECT_EQ(RunTracer::FollowVertical({3, 0}, 1, column, 128), (Point{4, 8}));
    EXPECT_EQ(RunTracer::FollowVertical({4, 0}, 1, column, 128), (Point{4, 8}));
    EXPECT_THROW(RunTracer::FollowVertical({4, 0}, 0, column, 128), ArgumentOutOfRangeException);
    EXPECT_THROW(RunTracer::FollowHorizontal({4, 0}, 0, column, 128), ArgumentOutOfRangeException);

    EXPECT_TRUE(RunTracer::IsSameColor({3, 2}, true, image, 128));
    EXPECT_FALSE(RunTracer::IsSameColor({3, 2}, false, image, 128));
    EXPECT_FALSE(RunTracer::IsSameColor({20, 0}, false, image, 128));  // outside: never
    EXPECT_EQ(RunTracer::Distance({0, 0}, {3, 4}), 5.0);
    EXPECT_EQ(RunTracer::DistanceSquared({-1, 2}, {2, -2}), 25);
    EXPECT_DOUBLE_EQ(RunTracer::Distance({1, 1}, {2, 2}), std::sqrt(2.0));
}

}  // namespace
}  // namespace zelkar::recognition
