// The row thresholds of the turned pictures of the PDF417 stage, taken from
// the upright picture's line levels, are the turned rows' own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "recognition/core/image_ops.hpp"
#include "recognition/core/scan_threshold.hpp"
#include "recognition/pdf417/pdf417_row_runs.hpp"
#include "recognition/pdf417/pdf417_turn_levels.hpp"
#include "recognition/pdf417/pdf417_turned_picture.hpp"

namespace zelkar::recognition {
namespace {

// Rows of different levels and contrasts, so that each line has its own level.
GrayImage Picture(int32_t width, int32_t height, uint32_t seed) {
    std::mt19937 random(seed);
    GrayImage image(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int32_t base = (x * 37 + y * 11) % 160, noise = static_cast<int32_t>(random() % 90);
            image.Pixels[static_cast<size_t>(x + y * width)] = static_cast<uint8_t>(base + noise);
        }
    return image;
}

TEST(Pdf417TurnLevels, TurnedRowsTakeTheLevelsOfTheirUprightLines) {
    // Odd and even sides (the rows of two turns meet the upright rows of
    // the other parity), square and not.
    const struct {
        int32_t width, height;
    } sizes[] = {{31, 20}, {20, 31}, {24, 24}, {1, 9}, {9, 1}};
    for (const auto& size : sizes) {
        const GrayImage upright = Picture(size.width, size.height, static_cast<uint32_t>(size.width * 100 + size.height));
        for (const bool shared : {false, true}) {
            LineLevels lines;
            Pdf417TurnLevels levels(upright, shared ? &lines : nullptr);
            // The stage's turns in its order: 0, 2 (pixels reversed), 1 (a
            // quarter turn), 3 (the quarter turn's pixels reversed).
            GrayImage turned = upright;
            for (const int32_t turns : {0, 2, 1, 3}) {
                if (turns == 2) std::reverse(turned.Pixels.begin(), turned.Pixels.end());
                if (turns == 1) turned = ImageOps::Rotate90(upright);
                if (turns == 3) std::reverse(turned.Pixels.begin(), turned.Pixels.end());
                levels.SetTurns(turns);
                ASSERT_TRUE(levels.Fits(turned));
                // Twice: a kept level is the one worked out.
                for (int32_t pass = 0; pass < 2; ++pass)
                    for (int32_t y = 0; y < turned.Height; ++y)
                        ASSERT_EQ(levels.Row(turned, y), Pdf417RowRuns::Threshold(turned, y))
                            << size.width << " x " << size.height << ", turns " << turns << ", row " << y;
            }
        }
    }
}

TEST(Pdf417TurnLevels, LevelsAnotherStageKeptLeaveTheTurnedRowsTheirOwn) {
    // A scan's other stages fill the shared levels first, every other
    // column and row of them; the turned rows are still their own levels.
    const GrayImage upright = Picture(27, 18, 5);
    LineLevels lines;
    for (int32_t x = 0; x < upright.Width; x += 2) lines.Column(upright, x);
    for (int32_t y = 1; y < upright.Height; y += 2) lines.Row(upright, y);
    Pdf417TurnLevels levels(upright, &lines);
    GrayImage turned = upright;
    for (const int32_t turns : {0, 2, 1, 3}) {
        if (turns == 2) std::reverse(turned.Pixels.begin(), turned.Pixels.end());
        if (turns == 1) turned = ImageOps::Rotate90(upright);
        if (turns == 3) std::reverse(turned.Pixels.begin(), turned.Pixels.end());
        levels.SetTurns(turns);
        for (int32_t y = 0; y < turned.Height; ++y)
            ASSERT_EQ(levels.Row(turned, y), Pdf417RowRuns::Threshold(turned, y)) << "turns " << turns << ", row " << y;
    }
}

TEST(Pdf417TurnedPicture, HalfTurnedRowsReadFromTheSourceAreTheTurnedPicturesRows) {
    // Odd and even sides, and one-pixel sides; thresholds below, inside and
    // above the gray range (one run, or as many as there are changes).
    const struct {
        int32_t width, height;
    } sizes[] = {{31, 20}, {20, 31}, {24, 24}, {1, 9}, {9, 1}};
    for (const auto& size : sizes) {
        GrayImage source = Picture(size.width, size.height, static_cast<uint32_t>(size.width * 7 + size.height));
        GrayImage reversed = source;
        std::reverse(reversed.Pixels.begin(), reversed.Pixels.end());
        LineLevels lines;
        Pdf417TurnLevels levels(source, &lines);
        levels.SetTurns(2);
        Pdf417TurnedPicture lazy(source, true, 0);
        std::vector<int32_t> runs, expected;
        const auto compare = [&](int32_t y) {
            ASSERT_EQ(levels.Row(lazy, y), levels.Row(reversed, y)) << size.width << " x " << size.height << ", row " << y;
            for (const int32_t threshold : {0, 1, 90, 140, 256}) {
                lazy.Runs(y, threshold, runs);
                Pdf417RowRuns::Runs(reversed, y, threshold, expected);
                ASSERT_EQ(runs, expected) << size.width << " x " << size.height << ", row " << y << ", at " << threshold;
            }
        };
        for (int32_t y = 0; y < source.Height; ++y) compare(y);
        // The picture's rows did not make it; a row outside takes the made
        // picture's level, and made, it is the reversed picture.
        ASSERT_TRUE(lazy.Lazy());
        compare(-1);
        compare(source.Height);
        EXPECT_FALSE(lazy.Lazy());
        EXPECT_EQ(lazy.Picture().Pixels, reversed.Pixels);
        EXPECT_EQ(lazy.Picture().Width, source.Width);
        EXPECT_EQ(lazy.Picture().Height, source.Height);
        lazy.Runs(0, 120, runs);
        Pdf417RowRuns::Runs(reversed, 0, 120, expected);
        EXPECT_EQ(runs, expected);
    }
}

TEST(Pdf417TurnedPicture, KeepsTheSharedThresholdAndTurnsAShortArrayAtOnce) {
    GrayImage source = Picture(13, 5, 9);
    Pdf417TurnedPicture plain(source, false, 0), turned(source, true, 77);
    EXPECT_FALSE(plain.Lazy());
    EXPECT_EQ(&plain.Picture(), &source);
    EXPECT_EQ(turned.KnownThreshold(), 77);
    EXPECT_EQ(turned.Picture().CachedThreshold, 77);
    // A pixel array short of the size: turned at once, as it is.
    GrayImage cut = source;
    cut.Pixels.resize(cut.Pixels.size() - 3);
    Pdf417TurnedPicture shortTurned(cut, true, 0);
    EXPECT_FALSE(shortTurned.Lazy());
    EXPECT_EQ(shortTurned.Picture().Pixels, std::vector<uint8_t>(cut.Pixels.rbegin(), cut.Pixels.rend()));
}

TEST(Pdf417TurnedPicture, RowsOfFewChangesHaveFewRunsAtEveryThreshold) {
    // Row r below 13 holds r single dark pixels 12 apart on a light row of
    // 200 (2r changes, 2r + 1 runs between the two grays); the last rows are
    // noise. A row passed as having at most n runs has at most n at every
    // threshold; one refused has more at some threshold.
    const int32_t width = 200, height = 16;
    GrayImage source(width, height, 200);
    for (int32_t y = 0; y < 13; ++y)
        for (int32_t k = 0; k < y; ++k) source.Pixels[static_cast<size_t>(y * width + 10 + 12 * k)] = 30;
    const GrayImage noise = Picture(width, 3, 5);
    std::copy(noise.Pixels.begin(), noise.Pixels.end(), source.Pixels.begin() + 13 * width);
    GrayImage reversed = source;
    std::reverse(reversed.Pixels.begin(), reversed.Pixels.end());
    Pdf417TurnedPicture upright(source, false), lazy(source, true), made(source, true);
    made.Picture();
    std::vector<int32_t> runs;
    for (const size_t limit : {size_t{1}, size_t{9}, size_t{22}}) {
        for (int32_t y = 0; y < height; ++y) {
            if (y < 13) EXPECT_EQ(upright.AtMostRuns(y, limit), static_cast<size_t>(2 * y + 1) <= limit) << y;
            size_t most = 0;
            for (int32_t t = 0; t <= 256; ++t) {
                Pdf417RowRuns::Runs(source, y, t, runs);
                most = std::max(most, runs.size());
            }
            EXPECT_EQ(upright.AtMostRuns(y, limit), most <= limit) << "row " << y << ", limit " << limit;
            // Turned by half a turn, row y is source row height - 1 - y, read
            // from the source or from the made picture alike.
            EXPECT_EQ(lazy.AtMostRuns(height - 1 - y, limit), upright.AtMostRuns(y, limit));
            EXPECT_EQ(made.AtMostRuns(height - 1 - y, limit), upright.AtMostRuns(y, limit));
        }
    }
    // Rows outside the picture or the pixel array are never passed by here.
    EXPECT_FALSE(upright.AtMostRuns(-1, 22));
    EXPECT_FALSE(upright.AtMostRuns(height, 22));
    GrayImage cut = source;
    cut.Pixels.resize(cut.Pixels.size() - 5);
    Pdf417TurnedPicture shortPicture(cut, false);
    EXPECT_TRUE(shortPicture.AtMostRuns(0, 22));
    EXPECT_FALSE(shortPicture.AtMostRuns(height - 1, 22));
    GrayImage empty(0, 4);
    Pdf417TurnedPicture none(empty, false);
    EXPECT_FALSE(none.AtMostRuns(0, 22));
}

TEST(Pdf417TurnLevels, APictureOfAnotherSizeTakesItsOwnLevels) {
    const GrayImage upright = Picture(30, 20, 1), other = Picture(20, 30, 2), small = Picture(30, 10, 3);
    Pdf417TurnLevels levels(upright, nullptr);
    levels.SetTurns(0);
    EXPECT_FALSE(levels.Fits(other));
    EXPECT_FALSE(levels.Fits(small));
    for (int32_t y = 0; y < other.Height; ++y) EXPECT_EQ(levels.Row(other, y), Pdf417RowRuns::Threshold(other, y));
    levels.SetTurns(1);
    EXPECT_TRUE(levels.Fits(other));
    EXPECT_FALSE(levels.Fits(upright));
    // Short pixel rows are never read through the upright lines.
    GrayImage cut = upright;
    cut.Pixels.resize(cut.Pixels.size() - 1);
    levels.SetTurns(0);
    EXPECT_FALSE(levels.Fits(cut));
}

}  // namespace
}  // namespace zelkar::recognition
