// QR Code grids to codewords and text: function patterns, masks, placement,
// de-interleaving and error correction, on grids drawn by zint.
#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "recognition/qr/qr_bit_stream_decoder.hpp"
#include "recognition/qr/qr_decoder.hpp"
#include "recognition/qr/qr_tables.hpp"
#include "qr_test_support.hpp"

namespace zelkar::recognition {
namespace {

TEST(QrDecoder, FunctionMaskLeavesTheStandardDataModules) {
    // Remainder bits of ISO/IEC 18004 Table 1 by version.
    for (int32_t v = 1; v <= 40; ++v) {
        const int32_t remainder = v == 1 ? 0 : v <= 6 ? 7 : v <= 13 ? 0 : v <= 20 ? 3 : v <= 27 ? 4 : v <= 34 ? 3 : 0;
        const GrayImage mask = QrDecoder::FunctionPatternMask(v);
        const int32_t data = static_cast<int32_t>(std::count(mask.Pixels.begin(), mask.Pixels.end(), 0));
        EXPECT_EQ(data, QrTables::TotalCodewords(v) * 8 + remainder) << "version " << v;
    }
    const GrayImage v2 = QrDecoder::FunctionPatternMask(2);
    EXPECT_EQ(v2.Pixels[18 + 18 * 25], 1);  // the one alignment pattern
    EXPECT_EQ(v2.Pixels[16 + 16 * 25], 1);
    EXPECT_EQ(v2.Pixels[15 + 15 * 25], 0);
}

TEST(QrDecoder, MaskFourFlipsRowTwoColumnThree) {
    GrayImage grid(21, 21, 0);
    QrDecoder::ApplyMask(4, grid);
    EXPECT_EQ(grid.Pixels[3 + 2 * 21], 1);  // 2 div 2 + 3 div 3 = 2
    EXPECT_EQ(grid.Pixels[3 + 4 * 21], 0);  // 4 div 2 + 3 div 3 = 3
    GrayImage same(21, 21, 1);
    QrDecoder::ApplyMask(8, same);
    EXPECT_EQ(std::count(same.Pixels.begin(), same.Pixels.end(), 1), 21 * 21);
}

TEST(QrDecoder, Version5QDeinterleaving) {
    std::vector<uint8_t> stream(134);
    std::iota(stream.begin(), stream.end(), 0);
    const auto blocks = QrDecoder::SplitIntoBlocks(stream, 5, 2);
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0].DataCount, 15);
    EXPECT_EQ(blocks[3].DataCount, 16);
    EXPECT_EQ(blocks[0].Codewords.size(), 33u);
    EXPECT_EQ(blocks[3].Codewords.size(), 34u);
    EXPECT_EQ(blocks[2].Codewords[15], 60);
    EXPECT_EQ(blocks[3].Codewords[15], 61);
    EXPECT_EQ(blocks[0].Codewords[15], 62);  // first check codeword
    EXPECT_EQ(blocks[3].Codewords[33], 133);
}

std::optional<std::u16string> DecodeGrid(const GrayImage& grid, int32_t level, int32_t mask, int32_t mode = 2) {
    const int32_t version = (grid.Width - 17) / 4;
    const QrDataBits bits = QrDecoder::ReadDataBits(grid, version, mask, grid.Width);
    const auto codewords = QrDecoder::ReadCodewords(bits, version, level, mode);
    if (!codewords) return std::nullopt;
    BitStreamReader reader(BitStreamReader::BytesToBits(*codewords));
    const auto text = QrBitStreamDecoder(version).Decode(reader);
    if (!text) return std::nullopt;
    return text->Text;
}

TEST(QrDecoder, GridsOfZint) {
    const struct {
        int32_t version, level, mask;
        std::string data;
        std::u16string text;
    } cases[] = {
        {1, 1, 2, "01234567", u"01234567"},  // the example of Annex I, 1-M
        {5, 2, 4, "HELLO WORLD 12345", u"HELLO WORLD 12345"},
        {7, 0, 7, "version seven: masked version blocks", u"version seven: masked version blocks"},
        {10, 3, 1, "\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97", u"\u6F22\u5B57\u6F22\u5B57"},  // Kanji mode
        {12, 1, 6, "--eci=26|Cyrillic \xD0\x96 and \xE6\xBC\xA2", u"Cyrillic \u0416 and \u6F22"},
        {40, 3, 5, std::string(600, '7'), std::u16string(600, u'7')},
    };
    // zint numbers the levels L, M, Q, H as 1-4.
    for (const auto& c : cases) {
        // An option may lead the data, ended by '|'.
        const size_t bar = c.data.find('|');
        const std::string extra = bar == std::string::npos ? "" : c.data.substr(0, bar);
        const std::string data = bar == std::string::npos ? c.data : c.data.substr(bar + 1);
        const GrayImage grid = qrtest::ZintGrid(
            58, extra + " --vers=" + std::to_string(c.version) + " --secure=" + std::to_string(c.level + 1) +
                    " --mask=" + std::to_string(c.mask),
            data);
        ASSERT_EQ(grid.Width, 17 + 4 * c.version) << c.data;
        const auto text = DecodeGrid(grid, c.level, c.mask);
        ASSERT_TRUE(text) << c.data;
        EXPECT_EQ(*text, c.text);
    }
}

// A version 1 grid with one module flipped in each of its first codewords
// (column pair 20/19 upward: each codeword is two columns by four rows).
GrayImage DamageCodewords(const GrayImage& clean, int32_t codewords) {
    GrayImage grid = GrayImage::GrayImageCopy(clean);
    for (int32_t k = 0; k < codewords; ++k) {
        const int32_t row = 20 - 4 * (k % 3) - (k / 3) % 4;
        const int32_t column = 20 - 2 * (k / 3);
        grid.Pixels[static_cast<size_t>(column + row * 21)] ^= 1;
    }
    return grid;
}

TEST(QrDecoder, CorrectionUpToCapacityAndNoFurther) {
    // 1-H: 9 data and 17 check codewords, up to 8 codeword errors.
    const GrayImage clean = qrtest::ZintGrid(58, "--vers=1 --secure=4 --mask=3", "ERRORS");
    ASSERT_EQ(clean.Width, 21);
    auto damage = [&](int32_t codewords) { return DamageCodewords(clean, codewords); };
    EXPECT_EQ(DecodeGrid(damage(0), 3, 3), std::u16string(u"ERRORS"));
    EXPECT_EQ(DecodeGrid(damage(5), 3, 3), std::u16string(u"ERRORS"));
    // Mode 0 passes a damaged block unchanged.
    const GrayImage five = damage(5);
    const auto raw = QrDecoder::ReadCodewords(QrDecoder::ReadDataBits(five, 1, 3, 21), 1, 3, 0);
    const auto fixed = QrDecoder::ReadCodewords(QrDecoder::ReadDataBits(five, 1, 3, 21), 1, 3, 2);
    ASSERT_TRUE(raw && fixed);
    EXPECT_NE(*raw, *fixed);
    // Many flipped modules: never a wrong text.
    GrayImage wrecked = GrayImage::GrayImageCopy(clean);
    for (int32_t i = 0; i < 21 * 21; i += 3) wrecked.Pixels[static_cast<size_t>(i)] ^= 1;
    const auto text = DecodeGrid(wrecked, 3, 3);
    EXPECT_TRUE(!text || *text == u"ERRORS");
    EXPECT_FALSE(QrDecoder::ReadCodewords(std::nullopt, 1, 3, 2));
}

// Versions 1-3 keep check codewords against misdecoding: 1-L's seven check
// codewords correct two errors, 1-M's ten correct four.
TEST(QrDecoder, SmallVersionsKeepTheirMisdecodeProtection) {
    struct Case {
        int32_t secure, level, errors;
        bool read;
    };
    for (const Case c : {Case{1, 0, 2, true}, Case{1, 0, 3, false}, Case{2, 1, 4, true}, Case{2, 1, 5, false}}) {
        const GrayImage clean = qrtest::ZintGrid(58, "--vers=1 --secure=" + std::to_string(c.secure) + " --mask=3", "ERR");
        ASSERT_EQ(clean.Width, 21);
        const auto text = DecodeGrid(DamageCodewords(clean, c.errors), c.level, 3);
        EXPECT_EQ(text.has_value(), c.read) << c.secure << " " << c.errors;
        if (text) EXPECT_EQ(*text, u"ERR");
    }
}

}  // namespace
}  // namespace zelkar::recognition
