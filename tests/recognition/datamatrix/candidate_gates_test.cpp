// The tests that pass by traced regions before the reading passes: each one
// keeps the symbols its pass can read.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "datamatrix_test_support.hpp"
#include "recognition/datamatrix/datamatrix_candidate_gates.hpp"
#include "recognition/datamatrix/datamatrix_reader.hpp"

namespace zelkar::recognition {
namespace {

namespace gates = datamatrix_candidate_gates;

DataMatrixCandidate Box(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t orientation = 0) {
    DataMatrixCandidate c;
    c.Include(left, top);
    c.Include(right, bottom);
    c.Orientation = orientation;
    return c;
}

DataMatrixReader Reader() {
    DataMatrixReadSettings settings;
    settings.ReadTypeMask = DataMatrixReader::kDataMatrix;
    return DataMatrixReader(settings);
}

TEST(DataMatrixCandidateGates, ProportionsKeepTheMostElongatedSymbol) {
    // 8 x 32 modules at 2 pixels, the smallest a kept region has, is a box
    // of 63 x 15 (4.2 to 1); up to 6 to 1 passes either way round.
    const struct {
        int32_t Width, Height;
        bool Kept;
    } cases[] = {{63, 15, true}, {15, 63, true}, {90, 15, true}, {15, 90, true},
                 {91, 15, false}, {15, 91, false}, {200, 20, false}, {40, 40, true}};
    for (const auto& c : cases)
        EXPECT_EQ(gates::HasSymbolProportions(Box(10, 20, 10 + c.Width, 20 + c.Height)), c.Kept)
            << c.Width << " x " << c.Height;

    // Drawn, found and read at 2 and 3 pixels a module, lying and standing.
    const BitGrid symbol = testing::ZintDataMatrixGrid(26, "8X32");
    for (const double module : {2.0, 3.0}) {
        for (const double degrees : {0.0, 90.0}) {
            const GrayImage image = testing::RenderGrid(symbol, module, 3, degrees);
            ResultLog results;
            Reader().ReadAll(image, results);
            ASSERT_EQ(results.size(), 1u) << module << " " << degrees;
            EXPECT_EQ(results[0]->GetText(), u"8X32");
        }
    }
}

TEST(DataMatrixCandidateGates, DeskewedPassKeepsSymbolsWithTheirLAtTheBottomLeft) {
    // A symbol leaning a few degrees is traced with its L at the bottom left
    // and read by the deskew pass; turned a quarter or more its L lies at
    // another corner, the deskew passes pass it by and the other passes
    // read it.
    const BitGrid symbol = testing::ZintDataMatrixGrid(8, "DESKEW ME 2024");
    const std::pair<double, double> leaning[] = {{8, 2.0}, {8, -4.0}, {6, 5.0}, {4, 1.0}};
    for (const auto& [module, degrees] : leaning) {
        const GrayImage image = testing::RenderGrid(symbol, module, 4, degrees);
        const DataMatrixRegionFinder finder(image);
        ASSERT_FALSE(finder.Candidates().empty()) << degrees;
        EXPECT_TRUE(gates::MayReadDeskewed(finder.Candidates()[0])) << degrees;
        ResultLog results;
        Reader().ReadDeskewedCandidates(image, finder, results, {});
        ASSERT_FALSE(results.empty()) << module << " " << degrees;
        EXPECT_EQ(results[0]->GetText(), u"DESKEW ME 2024");
    }
    for (const double degrees : {90.0, 180.0, 270.0}) {
        const GrayImage image = testing::RenderGrid(symbol, 5, 4, degrees);
        const DataMatrixRegionFinder finder(image);
        ASSERT_FALSE(finder.Candidates().empty()) << degrees;
        EXPECT_FALSE(gates::MayReadDeskewed(finder.Candidates()[0])) << degrees;
        ResultLog results;
        Reader().ReadAll(image, results);
        ASSERT_EQ(results.size(), 1u) << degrees;
        EXPECT_EQ(results[0]->GetText(), u"DESKEW ME 2024");
    }
    // Untraced boxes take the bottom-left frame, as the locator does.
    EXPECT_TRUE(gates::MayReadDeskewed(Box(0, 0, 50, 50)));
    EXPECT_FALSE(gates::MayReadDeskewed(Box(0, 0, 50, 50, DataMatrixCandidate::kTopRight)));
}

TEST(DataMatrixCandidateGates, ProposalCutsKeepRegionsOfHalfTheirSideOrMore) {
    // A symbol fills about five sixths of its proposal's cut; a region under
    // half of the cut both ways is passed by.
    const struct {
        int32_t CutWidth, CutHeight;
        DataMatrixCandidate Region;
        bool Kept;
    } cases[] = {
        {120, 120, Box(10, 10, 110, 110), true},   // the proposed symbol
        {120, 120, Box(10, 10, 70, 30), true},     // half the width
        {120, 120, Box(10, 50, 30, 110), true},    // half the height
        {120, 120, Box(10, 10, 69, 69), false},    // just under half both ways
        {194, 49, Box(16, 4, 176, 45), true},      // a rectangular symbol's cut
        {194, 49, Box(16, 4, 90, 20), false},
    };
    for (const auto& c : cases) {
        const GrayImage cut(c.CutWidth, c.CutHeight, 255);
        EXPECT_EQ(gates::SpansProposal(c.Region, cut), c.Kept)
            << c.CutWidth << "x" << c.CutHeight << " " << c.Region.Left << "," << c.Region.Top << ","
            << c.Region.Right << "," << c.Region.Bottom;
    }
}

// The plain finder's candidates that pass `read`, in order.
std::vector<DataMatrixCandidate> Passing(const DataMatrixRegionFinder& finder, const GrayImage& image,
                                         DataMatrixRegionFinder::ReadTest read) {
    std::vector<DataMatrixCandidate> out;
    for (const auto& c : finder.Candidates())
        if (read(c, image)) out.push_back(c);
    return out;
}

void ExpectSameCandidates(const std::vector<DataMatrixCandidate>& a, const std::vector<DataMatrixCandidate>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(a[k].Left, b[k].Left) << k;
        EXPECT_EQ(a[k].Top, b[k].Top) << k;
        EXPECT_EQ(a[k].Right, b[k].Right) << k;
        EXPECT_EQ(a[k].Bottom, b[k].Bottom) << k;
        EXPECT_EQ(a[k].Orientation, b[k].Orientation) << k;
        EXPECT_EQ(a[k].Perspective, b[k].Perspective) << k;
        EXPECT_EQ(a[k].DominantShare, b[k].DominantShare) << k;
    }
}

TEST(DataMatrixCandidateGates, RegionsPassedByBeforeTracingLeaveTheOthersAsTheyWere) {
    // A symbol in a cut-like frame with dark specks and bars about it, a
    // turned one, and symbols side by side: the finder told which regions
    // the passes skip keeps exactly the others of the plain finder (traced
    // alike, in the same order), and still tells whether any region traced.
    const BitGrid symbol = testing::ZintDataMatrixGrid(8, "CUT 42");
    std::vector<GrayImage> pictures;
    pictures.push_back(testing::RenderGrid(symbol, 4, 2));
    pictures.push_back(testing::RenderGrid(symbol, 5, 3, 5));
    GrayImage pair(2 * pictures[0].Width, pictures[0].Height, 255);
    for (int32_t y = 0; y < pair.Height; ++y)
        for (int32_t x = 0; x < pair.Width; ++x)
            pair.Pixels[static_cast<size_t>(y * pair.Width + x)] =
                pictures[0].Pixels[static_cast<size_t>(y * pictures[0].Width + x % pictures[0].Width)];
    pictures.push_back(pair);
    for (GrayImage& p : pictures) {
        // Bars and a block in the margins: regions under half the picture.
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < p.Width / 3; ++x) p.Pixels[static_cast<size_t>(y * p.Width + x)] = 0;
        for (int32_t y = p.Height - 20; y < p.Height; ++y)
            for (int32_t x = p.Width - 20; x < p.Width; ++x) p.Pixels[static_cast<size_t>(y * p.Width + x)] = 0;
    }
    const auto none = [](const DataMatrixCandidate&, const GrayImage&) { return false; };
    size_t passedBy = 0;
    for (size_t k = 0; k < pictures.size(); ++k) {
        const GrayImage& image = pictures[k];
        const DataMatrixRegionFinder plain(image);
        ASSERT_FALSE(plain.Candidates().empty()) << k;
        EXPECT_TRUE(plain.HasTracedRegion()) << k;
        passedBy += plain.Candidates().size() - Passing(plain, image, gates::SpansProposal).size();
        for (const DataMatrixRegionFinder::ReadTest read : {gates::SpansProposal, +none}) {
            const DataMatrixRegionFinder told(image, read);
            ExpectSameCandidates(told.Candidates(), Passing(plain, image, read));
            // Tracing keeps each box: every kept candidate still passes the test.
            for (const DataMatrixCandidate& c : told.Candidates()) EXPECT_TRUE(read(c, image)) << k;
            EXPECT_TRUE(told.HasTracedRegion()) << k;
        }
    }
    EXPECT_GT(passedBy, 0u);
    // A blank picture has no region at all.
    const GrayImage blank(120, 120, 255);
    EXPECT_FALSE(DataMatrixRegionFinder(blank, gates::SpansProposal).HasTracedRegion());
}

}  // namespace
}  // namespace zelkar::recognition
