// PDF417 symbols damaged, cut and turned: within the error-correction
// capacity they read, beyond it they give no result (never a wrong text).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf417_test_support.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/pdf417/pdf417_read_stage.hpp"
#include "util/text.hpp"

namespace zelkar::recognition {
namespace {

constexpr int kModule = 3;        // pixels a module
constexpr int kRowHeight = 9;     // pixels a symbol row
constexpr int kQuiet = 2;         // quiet modules around the symbol
const std::string kText = "Damaged PDF417 symbols still read within their error correction.";

// zint's symbol (4 data columns, level 4: 32 check codewords, 16 errors) as module rows.
std::vector<std::string> SymbolRows() {
    return testing::DumpRows(testing::CommandOutput("zint -b 55 --cols=4 --secure=4 --dump -d '" + kText + "'"));
}

// The codeword at data column `column` of symbol row `row` painted over.
void Blot(testing::GrayPicture& picture, int row, int column, uint8_t value) {
    const int x0 = (kQuiet + 34 + 17 * column) * kModule, y0 = (kQuiet + row) * kRowHeight;
    for (int y = y0; y < y0 + kRowHeight; ++y)
        for (int x = x0; x < x0 + 17 * kModule; ++x) picture.pixels[static_cast<size_t>(y * picture.width + x)] = value;
}

std::vector<std::string> Texts(GrayImage gray) {
    std::vector<std::string> texts;
    for (const auto& r : Pdf417ReadStage::ReadSymbols(gray)) texts.push_back(Utf16ToUtf8(r->Text));
    return texts;
}

TEST(Pdf417Damage, BlottedCodewordsWithinAndBeyondTheCapacity) {
    const auto rows = SymbolRows();
    ASSERT_GE(rows.size(), 6u);
    const auto clean = testing::RasterizeRows(rows, kModule, kRowHeight, kQuiet);
    EXPECT_EQ(Texts(testing::ToGray(clean)), std::vector<std::string>{kText});

    // Twelve codewords, white and black, over all rows: corrected.
    auto some = clean;
    for (int k = 0; k < 12; ++k) Blot(some, k % static_cast<int>(rows.size()), (k * 3) % 4, k % 2 ? 0 : 255);
    EXPECT_EQ(Texts(testing::ToGray(some)), std::vector<std::string>{kText});

    // Every data codeword of most rows: far beyond the capacity, nothing.
    auto most = clean;
    for (int r = 0; r + 2 < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < 4; ++c) Blot(most, r, c, (r + c) % 2 ? 0 : 255);
    EXPECT_TRUE(Texts(testing::ToGray(most)).empty());
}

TEST(Pdf417Damage, RowsCutOff) {
    const auto rows = SymbolRows();
    // Two rows missing at the top or at the bottom: eight codewords unread.
    for (const bool top : {true, false}) {
        auto cut = rows;
        if (top) {
            cut.erase(cut.begin(), cut.begin() + 2);
        } else {
            cut.resize(cut.size() - 2);
        }
        EXPECT_EQ(Texts(testing::ToGray(testing::RasterizeRows(cut, kModule, kRowHeight, kQuiet))),
                  std::vector<std::string>{kText})
            << top;
    }
}

TEST(Pdf417Damage, TurnedAndSkewedSymbols) {
    const GrayImage upright = testing::ToGray(testing::RasterizeRows(SymbolRows(), kModule, kRowHeight, 6));
    // Quarter turns: read on the picture turned back, corners mapped back
    // (the symbol's top-left lies at the picture's bottom-right after a half turn).
    const GrayImage half = ImageOps::Rotate90(ImageOps::Rotate90(upright));
    GrayImage halfCopy = half;
    const auto turned = Pdf417ReadStage::ReadSymbols(halfCopy);
    ASSERT_EQ(turned.size(), 1u);
    EXPECT_EQ(Utf16ToUtf8(turned[0]->Text), kText);
    const auto& corners = turned[0]->Points();
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_GT(corners[0].X, corners[1].X);  // top-left right of top-right
    EXPECT_GT(corners[0].Y, corners[3].Y);  // top-left below bottom-left
    GrayImage quarter = ImageOps::Rotate90(upright);
    EXPECT_EQ(Texts(quarter), std::vector<std::string>{kText});
    // Small turns of the symbol.
    for (const double degrees : {3.0, -6.0, 10.0}) EXPECT_EQ(Texts(testing::Turned(upright, degrees)), std::vector<std::string>{kText}) << degrees;
}

}  // namespace
}  // namespace zelkar::recognition
