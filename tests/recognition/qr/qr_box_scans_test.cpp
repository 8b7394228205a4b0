// The row and column scans of a candidate's box give the hits of their plain
// rules, strip by strip, where rows and columns repeat the one before (drawn
// and enlarged pictures) and where they do not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include "recognition/core/binarizer.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/qr/qr_finder_pattern_finder.hpp"

namespace zelkar::recognition {
namespace {

using F = QrFinderPatternFinder;

// Finder patterns of 1-4 pixels a module on a picture of random cells
// enlarged by `scale` (rows and columns repeat), with grain where `grain` is
// set and a dim gradient over part of it (columns with contrast but no match
// at their own level).
GrayImage BoxPicture(int32_t side, int32_t scale, bool grain, uint32_t seed) {
    std::mt19937 random(seed);
    const int32_t cells = side / scale;
    GrayImage small(cells, cells);
    for (uint8_t& p : small.Pixels) p = static_cast<uint8_t>(random() % 3 == 0 ? 30 + random() % 40 : 160 + random() % 80);
    for (int32_t k = 0; k < 3; ++k) {
        const int32_t m = 1 + k, x0 = 2 + k * 12, y0 = 3 + k * 9;
        for (int32_t v = 0; v < 7 * m; ++v)
            for (int32_t u = 0; u < 7 * m; ++u) {
                const int32_t ring = std::max(std::abs(u / m - 3), std::abs(v / m - 3));
                if (x0 + u < cells && y0 + v < cells)
                    small.Pixels[static_cast<size_t>(x0 + u + (y0 + v) * cells)] = ring == 2 ? 220 : 25;
            }
    }
    GrayImage image(side, side, 200);
    for (int32_t y = 0; y < cells * scale; ++y)
        for (int32_t x = 0; x < cells * scale; ++x) {
            int v = small.Pixels[static_cast<size_t>(x / scale + y / scale * cells)];
            if (x > side / 2 && y > side / 2) v = 90 + (v - 90) / 6 + x % 17;
            if (grain && random() % 5 == 0) v += static_cast<int>(random() % 41) - 20;
            image.Pixels[static_cast<size_t>(x + y * side)] = static_cast<uint8_t>(std::clamp(v, 0, 255));
        }
    return image;
}

QrHitList PlainRows(const GrayImage& image, const Rectangle& box) {
    QrHitList hits;
    const Rectangle r = ImageOps::ClipToImage(image, box);
    QrStripScratch scratch;
    for (int32_t y = r.Y; y < r.Y + r.Height; ++y) {
        const std::span<const uint8_t> row(image.Pixels.data() + r.X + static_cast<size_t>(y) * image.Width,
                                           static_cast<size_t>(r.Width));
        for (const RunPatternMatch& m : F::MatchStrip(row, 0.8f, 0.65f, scratch))
            hits.push_back(QrFinderRowHit::Make(m.Score, {r.X + m.Start, y}, {r.X + m.End, y}));
    }
    return hits;
}

// Each column at its own level; one without a match there, when it has
// contrast, in the locally binarised crop of the box.
QrHitList PlainColumns(const GrayImage& image, const Rectangle& box) {
    QrHitList hits;
    const Rectangle r = ImageOps::ClipToImage(image, box);
    const GrayImage crop = ImageOps::Crop(image, r);
    const GrayImage local = Binarizer::BinarizeLocalMean(crop, 2);
    for (int32_t x = 0; x < r.Width; ++x) {
        std::vector<uint8_t> column(static_cast<size_t>(r.Height)), binarised(column.size());
        for (int32_t y = 0; y < r.Height; ++y) {
            column[static_cast<size_t>(y)] = crop.Pixels[static_cast<size_t>(x + y * r.Width)];
            binarised[static_cast<size_t>(y)] = local.Pixels[static_cast<size_t>(x + y * r.Width)];
        }
        if (!F::ContrastLevel(column, 25)) continue;
        std::vector<RunPatternMatch> matches = F::MatchFinderRuns(
            Binarizer::ApplyThreshold(GrayImage(r.Height, 1, std::vector<uint8_t>(column)), *F::ContrastLevel(column, 25)),
            0.7f, 0.75f);
        if (matches.empty()) matches = F::MatchFinderRuns(std::span<const uint8_t>(binarised), 0.7f, 0.75f);
        for (const RunPatternMatch& m : matches)
            hits.push_back(QrFinderRowHit::Make(m.Score, {r.X + x, r.Y + m.Start}, {r.X + x, r.Y + m.End}));
    }
    return hits;
}

void ExpectSame(const QrHitList& got, const QrHitList& expected, const std::string& what) {
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].Start(), expected[i].Start()) << what << " " << i;
        EXPECT_EQ(got[i].End(), expected[i].End()) << what << " " << i;
        EXPECT_EQ(got[i].Quality, expected[i].Quality) << what << " " << i;
    }
}

TEST(QrBoxScans, RepeatedStripsGiveTheHitsOfTheirPlainScans) {
    size_t rows = 0, columns = 0;
    for (const int32_t scale : {1, 3, 4}) {
        for (const bool grain : {false, true}) {
            const GrayImage image = BoxPicture(200, scale, grain, static_cast<uint32_t>(scale * 2 + grain));
            // Boxes over the finders, the gradient and the picture's edges.
            for (const Rectangle& box : {Rectangle{0, 0, 200, 200}, Rectangle{5, 8, 60, 90}, Rectangle{90, 80, 150, 150},
                                         Rectangle{-10, 150, 80, 80}, Rectangle{30, 30, 1, 40}, Rectangle{30, 30, 40, 1}}) {
                const std::string what = std::to_string(scale) + (grain ? " grain " : " ") + std::to_string(box.X);
                const QrHitList r = F::ScanRowsInBox(image, box), c = F::ScanColumnsInBox(image, box);
                ExpectSame(r, PlainRows(image, box), "rows " + what);
                ExpectSame(c, PlainColumns(image, box), "columns " + what);
                rows += r.size();
                columns += c.size();
            }
        }
    }
    EXPECT_GT(rows, 50u);
    EXPECT_GT(columns, 50u);
}

}  // namespace
}  // namespace zelkar::recognition
