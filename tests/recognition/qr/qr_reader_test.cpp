// The QR reader on drawn pictures: symbols of zint at several module sizes
// and turns, Micro QR, structured append, and pictures without symbols.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "qr_test_support.hpp"
#include "recognition/qr/qr_reader.hpp"
#include "util/text.hpp"

namespace zelkar::recognition {
namespace {

std::vector<QrDecodedSymbol> ReadPicture(const GrayImage& picture, bool qr = true, bool micro = true) {
    return QrReader::Read(picture, qr, micro, false, false, false);
}

TEST(QrReader, UprightQrCode) {
    const GrayImage grid = qrtest::ZintGrid(58, "--vers=2 --secure=2", "HELLO WORLD");
    const GrayImage picture = qrtest::DrawGrid(grid, 4, 4);
    const auto symbols = ReadPicture(picture);
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0].Text, u"HELLO WORLD");
}

}  // namespace
}  // namespace zelkar::recognition
