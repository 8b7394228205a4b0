// PDF417 symbols read from pictures.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zelkar::recognition
