// Finder search, finder geometry, format matching, grid sampling and Micro
// QR placement: the limits the readers rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "qr_test_support.hpp"
#include "recognition/core/bit_packing.hpp"
#include "recognition/qr/micro_qr_decoder.hpp"
#include "recognition/qr/micro_qr_locator.hpp"
#include "recognition/qr/qr_finder_geometry.hpp"
#include "recognition/qr/qr_finder_grouper.hpp"
#include "recognition/qr/qr_finder_pattern_finder.hpp"
#include "recognition/qr/qr_format_reader.hpp"
#include "recognition/qr/qr_grid_sampler.hpp"
#include "recognition/qr/qr_tables.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {
namespace {

using F = QrFinderPatternFinder;
using G = QrFinderGeometry;

// A strip of runs: light 10, then the widths given (dark first), light 10.
GrayImage Strip(std::initializer_list<int> widths, uint8_t dark = 0, uint8_t light = 255) {
    GrayImage strip(10, 1, light);
    bool isDark = true;
    for (int w : widths) {
        for (int i = 0; i < w; ++i) strip.Pixels.push_back(isDark ? dark : light);
        isDark = !isDark;
    }
    for (int i = 0; i < 10; ++i) strip.Pixels.push_back(light);
    strip.Width = static_cast<int32_t>(strip.Pixels.size());
    return strip;
}

TEST(QrFinderSearch, StripMatching) {
    EXPECT_FALSE(F::BinarizeIfContrast(Strip({3, 3, 9, 3, 3}, 100, 124), 25));
    EXPECT_TRUE(F::BinarizeIfContrast(Strip({3, 3, 9, 3, 3}, 100, 125), 25));
    const auto match = [](const GrayImage& strip) { return F::MatchFinderRuns(*F::BinarizeIfContrast(strip, 25), 0.8f, 0.55f); };
    const auto found = match(Strip({3, 3, 9, 3, 3}));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Start, 10);
    EXPECT_EQ(found[0].End, 30);
    EXPECT_FLOAT_EQ(found[0].Score, 1.0f);
    // A middle run of 2 pixels is never a core, whatever its proportions.
    EXPECT_TRUE(match(Strip({1, 1, 2, 1, 1})).empty());
    EXPECT_EQ(match(Strip({1, 1, 3, 1, 1})).size(), 1u);
    // A one-pixel speck in the core: found by the second pass, once.
    const auto speck = match(Strip({4, 4, 6, 1, 5, 4, 4}));
    ASSERT_EQ(speck.size(), 1u);
    EXPECT_EQ(speck[0].End - speck[0].Start + 1, 28);
    // No contrast anywhere: no patterns.
    EXPECT_TRUE(F::FindFinderPatterns(GrayImage(80, 60, 128)).empty());
}

// A picture of one symbol and its finder patterns.
struct Finders {
    GrayImage picture;
    std::vector<QrFinderPatternPtr> patterns;
};

Finders FindersOf(const std::string& options, double module, double degrees = 0) {
    Finders f;
    f.picture = qrtest::DrawGrid(qrtest::ZintGrid(58, options, "FINDERS"), module, 4, degrees);
    f.patterns = F::FindFinderPatterns(f.picture);
    return f;
}

TEST(QrFinderSearch, PatternsOfASymbol) {
    // Version 2 at 4 pixels a module: finders centred 3.5 modules in.
    const Finders f = FindersOf("--vers=2", 4);
    ASSERT_EQ(f.patterns.size(), 3u);
    const float centres[3][2] = {{30, 30}, {30 + 18 * 4, 30}, {30, 30 + 18 * 4}};
    for (const auto& c : centres) {
        const bool near = std::any_of(f.patterns.begin(), f.patterns.end(), [&](const QrFinderPatternPtr& p) {
            return std::hypot(p->CentreX - c[0], p->CentreY - c[1]) < 1.5;
        });
        EXPECT_TRUE(near) << c[0] << "," << c[1];
    }
    for (const auto& p : f.patterns) {
        EXPECT_NEAR(p->Primary().Width, 28, 2);
        EXPECT_NEAR(p->Secondary().Width, 28, 2);
        EXPECT_GE(p->Coverage, 0.2);
        // A cut through the centre finds the pattern; 2 pixels off along the cut it does not.
        EXPECT_TRUE(F::FinderNear(f.picture, p->CentreX, p->CentreY, 0, 0.7f * 28 + 2));
        EXPECT_FALSE(F::FinderNear(f.picture, p->CentreX + 2.5f, p->CentreY, 0, 0.7f * 28 + 2));
    }
}

TEST(QrFinderGrouping, Triples) {
    const Finders f = FindersOf("--vers=3", 3, 20);
    ASSERT_EQ(f.patterns.size(), 3u);
    std::vector<QrFinderTriple> triples = QrFinderGrouper::GroupIntoTriples(f.patterns, f.picture);
    ASSERT_EQ(triples.size(), 1u);
    const QrFinderTriple& t = triples[0];
    EXPECT_EQ(t.Score, 2);
    EXPECT_TRUE(t.IsSquare);
    // Top-left to top-right turns clockwise into bottom-left (y downward).
    const float cross = (t.TopRight->CentreX - t.TopLeft->CentreX) * (t.BottomLeft->CentreY - t.TopLeft->CentreY) -
                        (t.TopRight->CentreY - t.TopLeft->CentreY) * (t.BottomLeft->CentreX - t.TopLeft->CentreX);
    EXPECT_GT(cross, 0);
    QrFinderGrouper::RefineTriples(triples, f.picture);
    EXPECT_TRUE(triples[0].HasAlignment);
    // Fewer than three patterns: no triple; more than 200: a failure.
    EXPECT_TRUE(QrFinderGrouper::GroupIntoTriples({f.patterns[0], f.patterns[1]}, f.picture).empty());
    std::vector<QrFinderPatternPtr> many(201, f.patterns[0]);
    EXPECT_THROW(QrFinderGrouper::GroupIntoTriples(many, f.picture), ArgumentException);
}

TEST(QrFinderGeometry, Measures) {
    QrFinderPattern p;
    p.CentreX = p.CentreY = 50;
    p.PrimaryCut = QrFinderRowHit::Make(1, {36, 50}, {64, 50});    // horizontal, 29 wide
    p.SecondaryCut = QrFinderRowHit::Make(1, {50, 36}, {50, 64});  // vertical
    // A line at 45 degrees to both cuts: the primary runs along it.
    EXPECT_TRUE(G::AxisPairFor(p, G::LineBetween({0, 0}, {10, 10})).AlongIsPrimary);
    EXPECT_FALSE(G::AxisPairFor(p, G::LineBetween({0, 0}, {0, 10})).AlongIsPrimary);
    // A target as far from both points: the first of the pair for both flags.
    const LineEquation horizontal = G::LineBetween({0, 0}, {10, 0});
    const PointF nearer = G::PointAlongLine(horizontal, true, 5, 0, 0, 0, 7);
    const PointF farther = G::PointAlongLine(horizontal, false, 5, 0, 0, 0, 7);
    EXPECT_EQ(nearer, farther);
    EXPECT_NEAR(G::PointAlongLine(horizontal, true, 5, 0, 0, 9, 0).X, 5, 1e-4);
    EXPECT_NEAR(G::PointAlongLine(horizontal, false, 5, 0, 0, 9, 0).X, -5, 1e-4);
    EXPECT_NEAR(G::PatternModuleSize(p), 29.0 / 7, 1e-9);
    const QuadrilateralF q{{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    const QuadrilateralF same = G::RotateQuad(q, 4, true);
    EXPECT_EQ(same.First, q.First);
    EXPECT_EQ(same.Fourth, q.Fourth);
    EXPECT_EQ(G::RotateQuad(q, 1, false).First, q.Fourth);
    // One segment for modules below 2.5 pixels, with its two parallels from 2.5 on.
    const GrayImage bars = Strip({3, 3, 3, 3, 3});
    EXPECT_LE(G::RunListsAlong(bars, {0, 0}, {34, 0}, 2.4).size(), 2u);
    EXPECT_GE(G::RunListsAlong(bars, {0, 0}, {34, 0}, 2.5).size(), 3u);
    // A dimension of 7 modules or less leaves no module size (no division by zero).
    EXPECT_EQ(G::ModuleSizeForDimension(7, {0, 0}, {10, 0}).ModuleSize, 0);
}

TEST(QrFormat, VersionEstimateAndCodeMatching) {
    EXPECT_EQ(QrFormatReader::EstimateVersion(23.0f), 1);
    EXPECT_EQ(QrFormatReader::EstimateVersion(44.9f), 7);
    EXPECT_EQ(QrFormatReader::EstimateVersion(42.9f), 6);
    std::vector<int32_t> codes;
    for (const QrFormatCode& f : QrTables::FormatCodes()) codes.push_back(f.Code);
    const int32_t code = QrTables::FormatCodes()[13].Code;
    auto bits = [](int32_t v) { return BitPacking::ToBits(v, 15); };
    const std::vector<uint8_t> exact = bits(code), two = bits(code ^ 0x0201), none(15, 0);
    using Copies = std::vector<std::span<const uint8_t>>;
    EXPECT_EQ(QrFormatReader::MatchCode(Copies{exact, none}, 15, codes, 2, 3).Distance, 0);
    const CodeMatch hamming = QrFormatReader::MatchCode(Copies{two, two}, 15, codes, 2, 3);
    EXPECT_EQ(hamming.Code, code);
    EXPECT_EQ(hamming.Distance, 2);
    // The first bit lost and the last one doubled: an edit distance of 2.
    std::vector<uint8_t> shifted(exact.begin() + 1, exact.end());
    shifted.push_back(exact.back());
    const CodeMatch edit = QrFormatReader::MatchCode(Copies{shifted}, 15, codes, 2, 3);
    EXPECT_EQ(edit.Code, code);
    EXPECT_LE(edit.Distance, 2);
    // Levels from the indicator bits: 00 M, 01 L, 10 H, 11 Q.
    EXPECT_EQ(QrFormatReader::LevelOfIndicator(0), 1);
    EXPECT_EQ(QrFormatReader::LevelOfIndicator(1), 0);
    EXPECT_EQ(QrFormatReader::LevelOfIndicator(2), 3);
    EXPECT_EQ(QrFormatReader::LevelOfIndicator(3), 2);
}

TEST(QrGridSampling, VotesCellsAndOutsidePoints) {
    GrayImage bin(5, 5, 255);
    for (int i : {0, 1, 2, 3}) bin.Pixels[static_cast<size_t>(6 + (i % 3) + (i / 3) * 5)] = 0;
    EXPECT_EQ(QrGridSampler::VoteModules(bin, 1, 1, 5, 1).Pixels[0], 0);  // 4 of 9 dark
    bin.Pixels[6 + 2 + 5] = 0;
    EXPECT_EQ(QrGridSampler::VoteModules(bin, 1, 1, 5, 1).Pixels[0], 1);  // 5 of 9
    // A cell whose interior is exactly half dark reads dark.
    GrayImage half(6, 6, 255);
    for (int y = 1; y < 5; ++y) half.Pixels[static_cast<size_t>(1 + y * 6)] = half.Pixels[static_cast<size_t>(2 + y * 6)] = 0;
    EXPECT_EQ(QrGridSampler::IsCellDark(half, {6, 0}, {6, 0}), 1);
    // Module centres outside the picture read as light.
    const GrayImage dark(10, 10, 0);
    const GrayImage grid = QrGridSampler::SampleModules({{-20, -20}, {10, -20}, {10, 10}, {-20, 10}}, dark, 3, 3);
    EXPECT_EQ(grid.Pixels[0], 0);
    EXPECT_EQ(grid.Pixels[8], 1);
    EXPECT_EQ(QrGridSampler::WarpRegion({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, dark, 21, 21, 5, false).Width, 105);
}

TEST(MicroQr, SizesFormatAndPlacement) {
    EXPECT_EQ(MicroQrLocator::NearestSideIndex(4, 1.1), 1);
    EXPECT_EQ(MicroQrLocator::NearestSideIndex(5, 1.1), 1);  // between 4 and 6: the first
    EXPECT_EQ(MicroQrLocator::NearestSideIndex(11, 1.1), 4);
    EXPECT_EQ(MicroQrLocator::NearestSideIndex(12, 1.1), -1);
    EXPECT_EQ(MicroQrLocator::NearestSideIndex(0, 1.1), -1);
    // Format words: exact and with one module wrong; symbol numbers to version and level.
    const auto word = [](int32_t data) { return BitPacking::ToBits(QrTables::MicroFormatCodes()[static_cast<size_t>(data)].Code, 15); };
    const auto m4q = MicroQrDecoder::MatchFormatCode(word(0b11110));
    ASSERT_TRUE(m4q);
    EXPECT_EQ(m4q->Version, 4);
    EXPECT_EQ(m4q->Level, 2);
    EXPECT_EQ(m4q->Mask, 2);
    std::vector<uint8_t> flipped = word(0b00011);
    flipped[7] ^= 1;
    const auto m1 = MicroQrDecoder::MatchFormatCode(flipped);
    ASSERT_TRUE(m1);
    EXPECT_EQ(m1->Version, 1);
    EXPECT_EQ(m1->Mask, 3);
    // Read in reverse order (a mirrored symbol), a word that matches another
    // code only at a distance is refused.
    int32_t refused = 0;
    for (size_t data = 0; data < 32; ++data) {
        std::vector<uint8_t> reversed = word(static_cast<int32_t>(data));
        std::reverse(reversed.begin(), reversed.end());
        if (!MicroQrDecoder::MatchFormatCode(reversed)) ++refused;
    }
    EXPECT_EQ(refused, 32);
    // Mask 2 inverts (row 1, column 1) and (1, 2) but not (1, 3).
    GrayImage grid(13, 13, 0);
    MicroQrDecoder::Unmask(grid, 2);
    EXPECT_EQ(grid.Pixels[1 + 13], 1);
    EXPECT_EQ(grid.Pixels[2 + 13], 1);
    EXPECT_EQ(grid.Pixels[3 + 13], 0);
    // The first data bits of M2: (12, 12), (11, 12), (12, 11) ...; the second
    // column pair starts at row 1 going down (row 0 is timing).
    GrayImage marked(13, 13, 0);
    marked.Pixels[12 + 12 * 13] = 1;
    marked.Pixels[10 + 1 * 13] = 1;
    const std::vector<uint8_t> bits = MicroQrDecoder::ReadDataBits(marked, 2, 4);
    ASSERT_EQ(bits.size(), 80u);
    EXPECT_EQ(bits[0], 1);
    EXPECT_EQ(bits[1], 0);
    EXPECT_EQ(bits[2 * 12], 1);  // after the first pair's 12 rows: (row 1, column 10)
    // M3-L: 84 data bits, the last byte holding 4 bits in its high half.
    std::vector<uint8_t> zeros(132, 0);
    const auto codewords = MicroQrDecoder::ExtractCodewords(zeros, 3, 0, 2);
    ASSERT_TRUE(codewords);
    EXPECT_EQ(codewords->Data.size(), 11u);
    EXPECT_EQ(codewords->BitCount, 84);
    EXPECT_FALSE(MicroQrDecoder::ExtractCodewords(zeros, 1, 1, 2));  // M1 has no level M
}

// A Micro QR picture with a dark frame two modules wide, `margin` modules
// outside the symbol (no frame when negative).
GrayImage FramedMicroQr(int32_t margin) {
    const GrayImage grid = qrtest::ZintGrid(97, "--vers=3", "FRAMED01");
    const double module = 4;
    GrayImage picture = qrtest::DrawGrid(grid, module, 5);
    if (margin < 0) return picture;
    const double lo = 5 * module, hi = lo + grid.Width * module;
    for (int32_t y = 0; y < picture.Height; ++y)
        for (int32_t x = 0; x < picture.Width; ++x) {
            const double out = std::max({lo - x - 0.5, x + 0.5 - hi, lo - y - 0.5, y + 0.5 - hi}) / module;
            if (out > margin && out <= margin + 2) picture.Pixels[static_cast<size_t>(x + y * picture.Width)] = 20;
        }
    return picture;
}

TEST(MicroQr, QuietZoneOfAModuleNextToClutter) {
    const GrayImage clean = FramedMicroQr(-1);
    const auto patterns = F::FindFinderPatterns(clean);
    ASSERT_EQ(patterns.size(), 1u);
    const auto g = MicroQrLocator::Locate(patterns[0], clean);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Version, 3);
    // A frame one module out: the full quiet zone fails, the tight one holds;
    // a frame against the symbol fails both.
    const GrayImage near = FramedMicroQr(1), touching = FramedMicroQr(0);
    EXPECT_FALSE(MicroQrLocator::VerifyQuietZones(*g, near));
    EXPECT_TRUE(MicroQrLocator::VerifyQuietZones(*g, near, MicroQrLocator::kTightQuietZone));
    EXPECT_FALSE(MicroQrLocator::VerifyQuietZones(*g, touching, MicroQrLocator::kTightQuietZone));
    const auto framed = F::FindFinderPatterns(near);
    ASSERT_EQ(framed.size(), 1u);
    const auto located = MicroQrLocator::Locate(framed[0], near);
    ASSERT_TRUE(located);
    EXPECT_EQ(located->Version, 3);
    EXPECT_NEAR(located->FinderCorner.X, g->FinderCorner.X, 1.5);
    EXPECT_NEAR(located->FarCorner.Y, g->FarCorner.Y, 1.5);
}

// Micro QR keeps the standard's misdecode protection: M1 only detects errors,
// M2-L corrects one codeword although its five check codewords could
// correct two. All-zero blocks are codewords; bit 8k is in codeword k.
TEST(MicroQrDecoder, CorrectsNoMoreThanTheStandardAllows) {
    struct Case {
        const char* name;
        int32_t version, level, flipped;
        bool read;
    };
    const Case cases[] = {
        {"M1 clean", 1, 0, 0, true},          {"M1, one error", 1, 0, 1, false},
        {"M2-L, one error", 2, 0, 1, true},   {"M2-L, two errors", 2, 0, 2, false},
        {"M2-M, two errors", 2, 1, 2, true},  {"M3-M, four errors", 3, 1, 4, true},
        {"M4-L, three errors", 4, 0, 3, true}, {"M4-L, four errors", 4, 0, 4, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bits(static_cast<size_t>(QrTables::MicroDataModules(c.version)), 0);
        for (int32_t k = 0; k < c.flipped; ++k) bits[static_cast<size_t>(8 * k)] = 1;
        const auto codewords = MicroQrDecoder::ExtractCodewords(bits, c.version, c.level, 2);
        ASSERT_EQ(codewords.has_value(), c.read) << c.name;
        if (c.read) EXPECT_EQ(codewords->Data, std::vector<uint8_t>(codewords->Data.size(), 0)) << c.name;
    }
}

}  // namespace
}  // namespace zelkar::recognition
