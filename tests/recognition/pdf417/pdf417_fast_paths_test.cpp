// Paths that the PDF417 readers spend their time in, against their plain
// rules on random inputs: the light flattening of unevenly lit pictures,
// Otsu's threshold of a histogram, the runs of a row and the MicroPDF417
// rectangle search's row edges and thin-run merge.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <random>
#include <vector>

#include "recognition/core/light_flattening.hpp"
#include "recognition/core/min_max_filter.hpp"
#include "recognition/core/scan_threshold.hpp"
#include "recognition/pdf417/micro_pdf417_candidate_finder.hpp"
#include "recognition/pdf417/pdf417_row_runs.hpp"

namespace zelkar::recognition {
namespace {

// The paper level (the window's largest value) averaged over 2 r + 1 pixels
// along each row and then down each column, windows clipped at the ends, by
// brute-force sums; each pixel scaled by it to paper at 235.
GrayImage PlainFlatten(const GrayImage& image, int32_t side) {
    const int32_t w = image.Width, h = image.Height, r = side / 2;
    const MinMaxFilter filter(image, side);
    const auto at = [w](int32_t x, int32_t y) { return static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x); };
    std::vector<int64_t> rows(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            int64_t sum = 0, count = 0;
            for (int32_t i = std::max(0, x - r); i <= std::min(w - 1, x + r); ++i, ++count) sum += filter.MaxAt(i, y);
            rows[at(x, y)] = sum / count;
        }
    GrayImage out(w, h, 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            int64_t sum = 0, count = 0;
            for (int32_t j = std::max(0, y - r); j <= std::min(h - 1, y + r); ++j, ++count) sum += rows[at(x, j)];
            const auto paper = static_cast<int32_t>(sum / count);
            out.Pixels[at(x, y)] = static_cast<uint8_t>(std::min(255, image.Pixels[at(x, y)] * 235 / std::max(paper, 1)));
        }
    return out;
}

TEST(Pdf417FastPaths, FlattenFollowsThePlainRule) {
    std::mt19937 random(61);
    // Windows narrower and wider than the picture, odd and even sides, dark
    // pictures (paper levels of 0) and a light gradient with dark bars.
    const struct {
        int32_t w, h, side;
    } cases[] = {{1, 1, 3}, {7, 5, 3}, {40, 23, 9}, {23, 40, 10}, {64, 48, 61}, {120, 90, 15}, {5, 130, 31}};
    for (const auto& c : cases)
        for (int32_t kind = 0; kind < 3; ++kind) {
            GrayImage image(c.w, c.h, 0);
            for (int32_t y = 0; y < c.h; ++y)
                for (int32_t x = 0; x < c.w; ++x) {
                    uint8_t v = 0;
                    if (kind == 0) v = static_cast<uint8_t>(random() % 256);
                    if (kind == 2) v = static_cast<uint8_t>((x / 3) % 2 == 0 ? 30 : 80 + (170 * x) / std::max(1, c.w));
                    image.Pixels[static_cast<size_t>(y) * static_cast<size_t>(c.w) + static_cast<size_t>(x)] = v;
                }
            SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " side " << c.side << " kind " << kind);
            const GrayImage flat = LightFlattening::Flatten(image, c.side);
            ASSERT_EQ(flat.Width, c.w);
            ASSERT_EQ(flat.Height, c.h);
            EXPECT_EQ(flat.Pixels, PlainFlatten(image, c.side).Pixels);
        }
}

// Otsu's rule one level at a time in double sums: the lowest level of the
// largest between-class term, plus 1 (2 when no level splits the pixels).
int32_t PlainOtsu(const std::array<int64_t, 256>& h, int64_t n) {
    double total = 0;
    for (int32_t i = 0; i < 256; ++i) total += static_cast<double>(i) * static_cast<double>(h[static_cast<size_t>(i)]);
    double best = -1, s = 0;
    int64_t w = 0;
    int32_t level = 1;
    for (int32_t t = 0; t < 255; ++t) {
        if (h[static_cast<size_t>(t)] == 0) continue;
        w += h[static_cast<size_t>(t)];
        s += static_cast<double>(t) * static_cast<double>(h[static_cast<size_t>(t)]);
        if (w == n) break;
        const double dw = static_cast<double>(w), rest = static_cast<double>(n) - dw;
        const double diff = s / dw - (total - s) / rest;
        const double term = dw * rest * diff * diff;
        if (term > best) {
            best = term;
            level = t;
        }
    }
    return level + 1;
}

TEST(Pdf417FastPaths, HistogramThresholdFollowsThePlainRule) {
    // Few and many levels, ties between mirrored halves, counts up to 2^40
    // and past 2^44 (where the sums no longer stay whole in doubles).
    std::mt19937_64 random(256);
    for (int trial = 0; trial < 4000; ++trial) {
        std::array<int64_t, 256> h{};
        const int32_t kind = trial % 5;
        const auto low = static_cast<int32_t>(random() % 256);
        const auto span = static_cast<int32_t>(1 + random() % static_cast<uint64_t>(256 - low));
        const int32_t levels = kind == 0 ? 2 : 1 + static_cast<int32_t>(random() % 60);
        const int64_t most = kind == 3 ? int64_t{1} << 40 : kind == 4 ? int64_t{1} << 46 : 1000;
        for (int32_t k = 0; k < levels; ++k)
            h[static_cast<size_t>(low + static_cast<int32_t>(random() % static_cast<uint64_t>(span)))] +=
                1 + static_cast<int64_t>(random() % static_cast<uint64_t>(most));
        if (kind == 1) {
            // The same counts mirrored about the middle: equal terms on both sides.
            for (int32_t i = 0; i < 128; ++i) h[static_cast<size_t>(255 - i)] = h[static_cast<size_t>(i)];
        }
        int64_t n = 0;
        int32_t lowest = 255, highest = 0;
        for (int32_t i = 0; i < 256; ++i)
            if (h[static_cast<size_t>(i)] != 0) {
                n += h[static_cast<size_t>(i)];
                lowest = std::min(lowest, i);
                highest = std::max(highest, i);
            }
        ASSERT_EQ(OtsuThresholdOfHistogram(h, n), PlainOtsu(h, n)) << "trial " << trial;
        if (n > 0) {
            ASSERT_EQ(OtsuThresholdOfHistogram(h, n, lowest, highest), PlainOtsu(h, n)) << "trial " << trial;
        }
    }
}

TEST(Pdf417FastPaths, RowRunsFollowThePlainRule) {
    // Rows shorter and longer than sixteen pixels, of two levels and of
    // many, with thresholds inside and outside the levels.
    std::mt19937 random(417);
    std::vector<int32_t> runs;
    for (int trial = 0; trial < 3000; ++trial) {
        std::vector<uint8_t> values(1 + random() % 90);
        const bool twoLevels = trial % 2 == 0;
        for (auto& v : values) v = twoLevels ? (random() % 3 == 0 ? 40 : 200) : static_cast<uint8_t>(random() % 256);
        const int32_t thresholds[] = {static_cast<int32_t>(random() % 258), 0, -5, 1, 255, 256, 300, 41, 200};
        for (const int32_t threshold : thresholds) {
            std::vector<int32_t> expected;
            for (size_t i = 0; i < values.size(); ++i) {
                const bool dark = values[i] < threshold;
                if (i == 0 || dark != (values[i - 1] < threshold)) expected.push_back(0);
                ++expected.back();
            }
            Pdf417RowRuns::RunsOfValues(values, threshold, runs);
            ASSERT_EQ(runs, expected) << "trial " << trial << " threshold " << threshold;
        }
    }
    Pdf417RowRuns::RunsOfValues({}, 100, runs);
    EXPECT_TRUE(runs.empty());
}

TEST(Pdf417FastPaths, LineThresholdsFromKeptLevelsAreTheLinesOwn) {
    // Rows, columns, points outside the picture (clamped onto a row, a
    // column or one corner), slanted lines and a single point, on a whole
    // picture and on one whose pixel array is short (the line threshold's
    // checked reads fail the same way); levels kept across the calls, some
    // already kept.
    std::mt19937 random(5);
    GrayImage whole(37, 23);
    for (auto& v : whole.Pixels) v = static_cast<uint8_t>(random() % 7 == 0 ? 30 + random() % 40 : 150 + random() % 100);
    GrayImage cut = whole;
    cut.Pixels.resize(cut.Pixels.size() - 50);
    const std::vector<std::pair<Point, Point>> lines{
        {{0, 5}, {36, 5}},   {{3, 7}, {20, 7}},  {{-4, 22}, {50, 22}}, {{8, 0}, {8, 22}},   {{8, 30}, {8, -3}},
        {{40, 2}, {60, 9}},  {{-5, -5}, {-1, 3}}, {{2, 3}, {30, 19}},  {{5, 5}, {5, 5}},    {{36, 40}, {0, 40}},
        {{0, 21}, {36, 21}}, {{20, 22}, {35, 22}}};
    for (GrayImage* image : {&whole, &cut}) {
        LineLevels levels;
        levels.Row(*image, 22);
        levels.Column(*image, 8);
        for (int pass = 0; pass < 2; ++pass)
            for (const auto& [a, b] : lines) {
                // -1 for a failed read.
                const auto outcome = [](auto&& threshold) -> int32_t {
                    try {
                        return threshold();
                    } catch (const std::exception&) {
                        return -1;
                    }
                };
                const int32_t expected = outcome([&] { return int32_t{image->OtsuThresholdAlongLine(a, b)}; });
                EXPECT_EQ(outcome([&] { return Pdf417RowRuns::LineThreshold(*image, a, b, &levels); }), expected)
                    << a.X << "," << a.Y << " - " << b.X << "," << b.Y;
                EXPECT_EQ(outcome([&] { return Pdf417RowRuns::LineThreshold(*image, a, b, nullptr); }), expected);
                if (image == &whole) {
                    EXPECT_GE(expected, 0);
                }
            }
    }
    const GrayImage empty;
    LineLevels levels;
    EXPECT_EQ(Pdf417RowRuns::LineThreshold(empty, {0, 0}, {3, 0}, &levels), empty.OtsuThresholdAlongLine({0, 0}, {3, 0}));
}

// The rectangle search's row helpers one run at a time: pixel offsets summed
// from the row's start for every run, a merge that erases each joined run.
int64_t PlainSum(const std::vector<int32_t>& runs, size_t from, size_t to) {
    int64_t s = 0;
    for (size_t i = from; i < to && i < runs.size(); ++i) s += runs[i];
    return s;
}

bool PlainFits(int64_t a, int64_t b) {
    if (b == 0) return false;
    const float r = static_cast<float>(a) / static_cast<float>(b) / 0.5882353f;
    return r >= 0.9f && r <= 1.1f;
}

bool PlainDark(const GrayImage& image, int64_t x, int32_t y) { return GrayPixelAccess::GetPixel(image, static_cast<int32_t>(x), y) < 128; }

int32_t PlainRowStart(const std::vector<int32_t>& runs, int32_t y, const GrayImage& image) {
    const auto n = static_cast<int64_t>(runs.size());
    const auto test = [&](size_t i) -> int32_t {
        if (i + 14 > runs.size()) return -1;
        const int64_t x = PlainSum(runs, 0, i);
        if (!PlainDark(image, x, y)) return -1;
        if (x + 1 < image.Width - 1 && !PlainDark(image, x + 1, y)) return -1;
        return PlainFits(PlainSum(runs, i, i + 6), PlainSum(runs, i + 6, i + 14)) ? static_cast<int32_t>(x) : -1;
    };
    if (n < 21) return -1;
    if (n == 21) return test(0);
    for (int64_t i = 0; i <= n - 22; ++i)
        if (const int32_t x = test(static_cast<size_t>(i)); x != -1) return x;
    return -1;
}

int32_t PlainRowEnd(const std::vector<int32_t>& runs, int32_t y, const GrayImage& image) {
    int32_t result = -1;
    for (int64_t i = 0; i <= static_cast<int64_t>(runs.size()) - 15; ++i) {
        const auto k = static_cast<size_t>(i);
        const int64_t x = PlainSum(runs, 0, k);
        if (!PlainDark(image, x, y) || (x + 1 < image.Width - 1 && !PlainDark(image, x + 1, y))) continue;
        if (PlainFits(PlainSum(runs, k + 8, k + 14), PlainSum(runs, k, k + 8))) result = static_cast<int32_t>(PlainSum(runs, 0, k + 14));
    }
    return result;
}

std::vector<int32_t> PlainMerge(const std::vector<int32_t>& runs, Point start, const GrayImage& image) {
    std::vector<int32_t> out = runs;
    int64_t before = 0;
    for (size_t i = 0; i < out.size();) {
        if (out[i] == 1 && out.size() > 1 &&
            MicroPdf417CandidateFinder::IsIsolatedPixel({static_cast<int32_t>(start.X + before), start.Y}, image)) {
            if (i == 0) {
                out[1] += out[0];
            } else {
                out[i - 1] += out[i];
                before += out[i];
            }
            out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        before += out[i];
        ++i;
    }
    return out;
}

TEST(Pdf417FastPaths, MicroPdf417RowEdgesAndMergeFollowThePlainRules) {
    // Rows of random bars three pixels high (isolated pixels in the middle
    // row), their own runs and random run lists near row address pattern
    // and codeword proportions.
    std::mt19937 random(38);
    for (int trial = 0; trial < 400; ++trial) {
        const auto w = static_cast<int32_t>(20 + random() % 200);
        GrayImage image(w, 3, 255);
        for (int32_t x = 0; x < w; ++x)
            for (int32_t y = 0; y < 3; ++y)
                image.Pixels[static_cast<size_t>(y * w + x)] = random() % (y == 1 ? 2 : 3) == 0 ? 20 : 230;
        std::vector<int32_t> runs;
        if (trial % 2 == 0) {
            runs = image.RunLengthsAlongLine({0, 1}, {w - 1, 1}, 128);
        } else {
            const int32_t scale = 1 + static_cast<int32_t>(random() % 3);
            for (int64_t used = 0; used < w;) {
                runs.push_back(scale * (1 + static_cast<int32_t>(random() % 4)) + static_cast<int32_t>(random() % 2));
                used += runs.back();
            }
        }
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        EXPECT_EQ(MicroPdf417CandidateFinder::MergeThinRuns(runs, {0, 1}, image), PlainMerge(runs, {0, 1}, image));
        EXPECT_EQ(MicroPdf417ColumnLayout::FindRowStart(runs, 1, image), PlainRowStart(runs, 1, image));
        EXPECT_EQ(MicroPdf417ColumnLayout::FindRowEnd(runs, 1, image), PlainRowEnd(runs, 1, image));
    }
    EXPECT_TRUE(MicroPdf417CandidateFinder::MergeThinRuns({}, {0, 0}, GrayImage(4, 1, 0)).empty());
}

}  // namespace
}  // namespace zelkar::recognition
