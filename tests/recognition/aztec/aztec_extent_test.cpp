// The extent around a bull's eye and the three upright samplings of the
// reader: quiet zone, border, dark surroundings, bright pictures, module
// size, run-length rows with reference rows, and row-difference sampling at
// fractional module sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "recognition/aztec/aztec_test_support.hpp"
#include "recognition/core/scan_run_analysis.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {
namespace {

using aztec_test::Paste;
using aztec_test::Render;
using aztec_test::ZintWindow;

// The one candidate of a picture (the one nearest the point when given),
// re-centred.
std::optional<AztecBullsEyeCandidate> Candidate(AztecScanImage& image, std::optional<Point> near = std::nullopt) {
    std::vector<AztecBullsEyeCandidate> found;
    for (int32_t y = 1; y < image.Height(); y += 2)
        AztecReader::FindBullsEyes(image.Runs({0, y}, {image.Width() - 1, y}, image.RowThreshold(y)), 0, {0, y},
                                   {image.Width(), y}, found, image);
    if (near) {
        std::stable_sort(found.begin(), found.end(), [&](const auto& a, const auto& b) {
            return std::abs(a.CentreX - near->X) + std::abs(a.CentreY - near->Y) <
                   std::abs(b.CentreX - near->X) + std::abs(b.CentreY - near->Y);
        });
        if (!found.empty()) found.erase(found.begin() + 1, found.end());
    }
    if (found.size() != 1) return std::nullopt;
    const Point p = AztecReader::RecentreCandidate(found[0], image);
    found[0].CentreX = p.X;
    found[0].CentreY = p.Y;
    return found[0];
}

TEST(AztecExtent, EveryModeSamplesACleanSymbol) {
    struct Case {
        const char* options;
        int32_t module, quiet;
    };
    // Quiet zones of 2 pixels and more, and none (the symbol at the border).
    for (const Case& c : {Case{"--vers=2", 3, 2}, Case{"--vers=4", 4, 1}, Case{"--vers=9", 3, 3}, Case{"--vers=3", 2, 0}}) {
        const ModuleWindow w = ZintWindow("every mode", c.options);
        const GrayImage g = Render(w, c.module, c.quiet);
        AztecScanImage image(g);
        const auto candidate = Candidate(image);
        ASSERT_TRUE(candidate) << c.options;
        EXPECT_FLOAT_EQ(AztecReader::EstimateModuleSize(candidate->Centre(), image), static_cast<float>(c.module));
        const int32_t lo = c.quiet * c.module, hi = (c.quiet + w.Width) * c.module;
        for (int32_t mode = 0; mode < 3; ++mode) {
            Quadrilateral corners;
            const auto window = AztecReader::FindExtent(*candidate, mode, image, corners);
            ASSERT_TRUE(window) << c.options << " mode " << mode;
            EXPECT_TRUE(WindowComparer::SameContent(*window, w)) << c.options << " mode " << mode;
            // The box: its first pixels, and its last pixels or one past them.
            auto near = [](Point p, int32_t x, int32_t y) { return std::abs(p.X - x) <= 1 && std::abs(p.Y - y) <= 1; };
            EXPECT_EQ(corners.P1, (Point{lo, lo})) << c.options;
            EXPECT_TRUE(near(corners.P2, hi, lo)) << c.options;
            EXPECT_TRUE(near(corners.P3, lo, hi)) << c.options;
            EXPECT_TRUE(near(corners.P4, hi, hi)) << c.options;
        }
        Quadrilateral unused;
        EXPECT_FALSE(AztecReader::FindExtent(*candidate, 3, image, unused));
        EXPECT_FALSE(AztecReader::FindExtent(*candidate, -1, image, unused));
    }
}

TEST(AztecExtent, NoQuietZoneGivesNoWindow) {
    // A bull's eye inside noise reaching the picture's border: the rings
    // never turn quiet, and the corner record stays empty.
    // The picture reaches farther than 151 modules from the centre.
    const GrayImage symbol = Render(ZintWindow("in noise", "--vers=2"), 2, 0);
    GrayImage g(640, 640);
    std::mt19937 random(3);
    for (auto& p : g.Pixels) p = random() % 2 ? 0 : 255;
    Paste(g, symbol, 301, 301);
    AztecScanImage image(g);
    const auto candidate = Candidate(image, Point{320, 320});
    ASSERT_TRUE(candidate);
    for (int32_t mode = 0; mode < 3; ++mode) {
        Quadrilateral corners;
        corners.P1 = {1, 1};
        EXPECT_FALSE(AztecReader::FindExtent(*candidate, mode, image, corners)) << mode;
        EXPECT_TRUE(corners.IsEmpty()) << mode;
    }
}

TEST(AztecExtent, BrightPictureEndsWithoutAWindow) {
    // Dark rings at 140 stay light for the fixed threshold 128: the right
    // edge passes the left one and the search gives up.
    const GrayImage g = Render(ZintWindow("bright", "--vers=2"), 3, 2, 140, 255);
    AztecScanImage image(g);
    const std::vector<int32_t> runs(7, 3);
    auto candidate = AztecReader::TryCandidateAt(runs, 0, 7, {0, 0}, {100, 0});
    ASSERT_TRUE(candidate);
    candidate->CentreX = candidate->CentreY = g.Width / 2;
    for (int32_t mode = 0; mode < 3; ++mode) {
        Quadrilateral corners;
        EXPECT_FALSE(AztecReader::FindExtent(*candidate, mode, image, corners)) << mode;
    }
}

TEST(AztecExtent, PerspectiveSamplingOfAnEmptyBox) {
    GrayImage g(30, 30, 255);
    const AztecScanImage image(g);
    Quadrilateral q;
    q.P2 = {2, 0}, q.P3 = {0, 2}, q.P4 = {2, 2};
    const BitGrid grid = AztecReader::SampleByPerspective(q, 0, 128, image);
    EXPECT_EQ(grid.VectorCount(), 0);
    EXPECT_FALSE(AztecSymbolGrid::TryCreate(ModuleWindow(0, 0), false, q));
}

TEST(AztecExtent, RunLengthRows) {
    // Run lengths to module counts at 3 pixels a module.
    std::vector<int32_t> runs = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(AztecReader::RunsToModules(runs, 3), (std::vector<int32_t>{1, 1, 1, 1, 2, 2, 2, 3}));
    const std::vector<std::vector<int32_t>> rows = {{1, 2}, {3}, {1, 2}};
    EXPECT_EQ(AztecReader::CountEqualRows(rows, {1, 2}), 2);
    EXPECT_EQ(AztecReader::CountEqualRows(rows, {2, 1}), 0);

    // Two equal ordinary rows of a compact symbol collapse into one: the
    // window is refused (an even count).
    ModuleWindow w = ZintWindow("Distinct", "--vers=1");
    for (int32_t x = 0; x < w.Width; ++x) w.At(x, 13) = w.At(x, 1);
    const GrayImage g = Render(w, 3, 2);
    AztecScanImage image(g);
    EXPECT_FALSE(AztecReader::SampleByRunLengthRows({6, 6}, {50, 50}, 3.0f, 3, false, 0, image));
    // The unchanged symbol samples.
    const ModuleWindow clean = ZintWindow("Distinct", "--vers=1");
    const GrayImage h = Render(clean, 3, 2);
    AztecScanImage cleanImage(h);
    const auto window = AztecReader::SampleByRunLengthRows({6, 6}, {50, 50}, 3.0f, 3, false, 0, cleanImage);
    ASSERT_TRUE(window);
    EXPECT_TRUE(WindowComparer::SameContent(*window, clean));
    EXPECT_FALSE(AztecReader::SampleByRunLengthRows({6, 6}, {50, 50}, 3.0f, 0, false, 0, cleanImage));
}

TEST(AztecExtent, RowDifferenceSampling) {
    // Whole and fractional module sizes (at 6.3 pixels the scan line takes
    // an extra pixel every fourth module row).
    for (double module : {3.0, 5.0, 6.3}) {
        const ModuleWindow w = ZintWindow("rows", "--vers=2");
        const GrayImage g = Render(w, module, 0);
        AztecScanImage image(g);
        const Point tl{0, 0}, br{g.Width, g.Height};
        const auto [n, s] = AztecReader::EstimateModuleCount(tl, br, image);
        EXPECT_EQ(n, 19) << module;
        EXPECT_NEAR(s, module, 0.35) << module;
        const auto window = AztecReader::SampleByRowRuns(tl, br, image, n, s);
        ASSERT_TRUE(window) << module;
        EXPECT_TRUE(WindowComparer::SameContent(*window, w)) << module;
    }
    // Two equal neighbouring module rows make no jump: one row fewer.
    ModuleWindow w = ZintWindow("rows", "--vers=2");
    for (int32_t x = 0; x < w.Width; ++x) w.At(x, 1) = w.At(x, 0);
    const GrayImage g = Render(w, 3, 0);
    AztecScanImage image(g);
    EXPECT_EQ(AztecReader::EstimateModuleCount({0, 0}, {g.Width, g.Height}, image).first, 18);
    // A box one pixel high fails; none lower gives -1.
    EXPECT_THROW(AztecReader::EstimateModuleCount({0, 5}, {20, 6}, image), ScanException);
    EXPECT_EQ(AztecReader::EstimateModuleCount({0, 5}, {20, 5}, image).first, -1);
    EXPECT_FALSE(AztecReader::SampleByRowRuns({0, 5}, {20, 5}, image, 19, 3.0f));
}

}  // namespace
}  // namespace zelkar::recognition
