// The tests that pass by traced regions before the reading passes: each one
// keeps the symbols its pass can read.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace zelkar::recognition
