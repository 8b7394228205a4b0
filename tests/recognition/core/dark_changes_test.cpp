// The dark/light changes of a row of pixels: the sixteen-at-a-time path
// must give exactly the changes of a pixel-by-pixel walk, at every length,
// level and alignment, including changes on and beside block edges.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "recognition/core/dark_changes.hpp"

namespace zelkar::recognition {
namespace {

// Walked is the reference: it compares each pixel with its left neighbour and lists each index
// where the two fall on different sides of the level. Found collects the indices ForEachDarkChange
// hands to its callback, in the order they arrive. Both tests give the same span and level to the
// two and compare whole vectors, so a missing, extra, repeated or misplaced index fails. The first
// test sweeps fixed patterns, the second seeded random rows.
std::vector<size_t> Walked(std::span<const uint8_t> pixels, int32_t level) {
    std::vector<size_t> cuts;
    for (size_t i = 1; i < pixels.size(); ++i)
        if ((int32_t{pixels[i]} <= level) != (int32_t{pixels[i - 1]} <= level)) cuts.push_back(i);
    return cuts;
}

std::vector<size_t> Found(std::span<const uint8_t> pixels, int32_t level) {
    std::vector<size_t> cuts;
    ForEachDarkChange(pixels, level, [&](size_t i) { cuts.push_back(i); });
    return cuts;
}

TEST(DarkChanges, MatchesThePixelWalk) {
    struct Case {
        const char* name;
        size_t length;
        uint8_t (*pixel)(size_t i);
    };
    // In the runs case (i + 15) / 16 is 0 at pixel 0, 1 for pixels 1 to 16 and 2 for 17 to 32, so
    // at level 127 the changes fall at 1, 17, 33 and so on.
    const Case cases[] = {
        {"all dark", 70, [](size_t) -> uint8_t { return 0; }},
        {"all light", 70, [](size_t) -> uint8_t { return 255; }},
        {"alternating pixels", 67, [](size_t i) -> uint8_t { return i % 2 ? 255 : 0; }},
        {"runs of 16 from pixel 1", 80, [](size_t i) -> uint8_t { return ((i + 15) / 16) % 2 ? 10 : 200; }},
        {"change at each block's first and last pixel", 66,
         [](size_t i) -> uint8_t { return (i % 16 == 1 || i % 16 == 0) ? 10 : 200; }},
        {"levels at the level and one above", 48, [](size_t i) -> uint8_t { return i % 3 ? 128 : 127; }},
        {"one change in the tail", 37, [](size_t i) -> uint8_t { return i < 35 ? 250 : 5; }},
        {"darkest and lightest", 33, [](size_t i) -> uint8_t { return (i / 5) % 2 ? 0 : 255; }},
    };
    // A pixel is dark when it is at or below the level: INT_MIN and -1 make none dark, 255 and
    // above make all dark, and neither may yield a change.
    const int32_t levels[] = {INT_MIN, -1, 0, 1, 127, 128, 254, 255, 256, INT_MAX};
    for (const Case& c : cases) {
        // Every length up to the case's, at two alignments of the first pixel.
        std::vector<uint8_t> buffer(c.length + 1);
        for (size_t i = 0; i < c.length; ++i) buffer[i + 1] = c.pixel(i);
        for (size_t offset : {size_t{0}, size_t{1}})
            for (size_t length = 0; length + offset <= c.length; ++length) {
                // The pattern starts at buffer[1], and length + offset stays within c.length, so
                // the span never passes the buffer's end.
                const std::span<const uint8_t> pixels(buffer.data() + 1 + offset, length);
                for (int32_t level : levels)
                    ASSERT_EQ(Found(pixels, level), Walked(pixels, level))
                        << c.name << ", offset " << offset << ", length " << length << ", level " << level;
            }
    }
}

TEST(DarkChanges, MatchesThePixelWalkOnNoisyRows) {
    std::mt19937 random(7);
    for (int32_t trial = 0; trial < 300; ++trial) {
        std::vector<uint8_t> pixels(random() % 300);
        // Runs of random lengths around a level, with noise.
        uint8_t value = 0;
        for (size_t i = 0; i < pixels.size(); ++i) {
            if (random() % 5 == 0) value = static_cast<uint8_t>(random());
            // The XOR touches only the two lowest bits: a value of 128 wanders over 128 to 131 and
            // crosses a level of 129 but not one of 140.
            pixels[i] = static_cast<uint8_t>(value ^ (random() % 4));
        }
        // Levels run from -1 to 256; the cast comes before the subtraction so that a remainder of
        // 0 gives -1 and does not wrap.
        const auto level = static_cast<int32_t>(random() % 258) - 1;
        ASSERT_EQ(Found(pixels, level), Walked(pixels, level)) << "trial " << trial << ", level " << level;
    }
}

}  // namespace
}  // namespace zelkar::recognition
