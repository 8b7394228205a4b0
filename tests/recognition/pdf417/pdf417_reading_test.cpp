// PDF417 symbols read from pictures.
#include <gtest/gtest.h>

#include <string>

#include "pdf417_test_support.hpp"
#include "recognition/pdf417/pdf417_read_stage.hpp"
#include "util/text.hpp"

namespace zelkar::recognition {
namespace {

using testing::TempFolder;

TEST(Pdf417Reading, ZintSymbol) {
    TempFolder folder;
    const std::string path = testing::ZintPng(folder, "-b 55", "Hello World");
    ASSERT_FALSE(path.empty());
    GrayImage gray = testing::LoadGray(path);
    const auto results = Pdf417ReadStage::ReadSymbols(gray);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->Text, u"Hello World");
}

// The least symbols the candidates' height test lets through: three rows
// one, two and three modules high (printed rows are three), at one, two
// and four pixels a module; the start bar is then three module widths tall
// at the least.
TEST(Pdf417Reading, ThreeRowSymbolsOfLowRows) {
    TempFolder folder;
    for (const char* scale : {"0.5", "1", "2"})
        for (const char* height : {"1", "2", "3"}) {
            SCOPED_TRACE(std::string("scale ") + scale + ", rows " + height + " modules high");
            const std::string options =
                std::string("-b 55 --rows=3 --heightperrow --height=") + height + " --scale=" + scale;
            const std::string path = testing::ZintPng(folder, options, "Hello World");
            ASSERT_FALSE(path.empty());
            GrayImage gray = testing::LoadGray(path);
            const auto results = Pdf417ReadStage::ReadSymbols(gray);
            ASSERT_EQ(results.size(), 1u);
            EXPECT_EQ(results[0]->Text, u"Hello World");
        }
}

}  // namespace
}  // namespace zelkar::recognition
