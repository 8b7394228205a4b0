// QR Code: the worked values of ISO/IEC 18004, tables, mode and version
// choice, capacity limits, matrices against zint with a forced mask, and
// decoding with zxing-cpp.
#include <gtest/gtest.h>
#include <zint.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "generation/core/encoder_factory.hpp"
#include "generation/core/generation_errors.hpp"
#include "generation/core/generator_engine.hpp"
#include "generation/matrix/qr_code_encoder.hpp"
#include "generation/matrix/qr_module_matrix.hpp"
#include "generation/matrix/qr_symbol_builder.hpp"
#include "generation/matrix/reed_solomon_encoder.hpp"
#include "support/pattern_raster.hpp"
#include "symbology/qr_tables.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::generation {
namespace {

using T = QrEncoderTables;

// Tests the QR encoder from its arithmetic outwards: field and polynomials, bit stream, block
// split, tables, mode and version choice, mask scoring, and finally whole symbols. Symbols travel
// as strings of 1 and 0 with a newline after each row, the form in which the encoder's result is
// compared with zint and handed to zxing-cpp. Level indexes run from 0 to 3 and masks from 0 to 7.
// Most symbol tests go through EncodeQr, which builds a new engine each time, so they share no
// state.
std::vector<int32_t> BitsToBytes(std::u16string_view bits) {
    std::vector<int32_t> out;
    // Only whole groups of eight are converted; leftover bits at the end are ignored.
    for (size_t i = 0; i + 8 <= bits.size(); i += 8) {
        int32_t v = 0;
        for (size_t k = 0; k < 8; ++k) v = v * 2 + (bits[i + k] == u'1' ? 1 : 0);
        out.push_back(v);
    }
    return out;
}

// Copies of the encoder's results, because the engine and encoder are locals of EncodeQr and end
// with it.
struct Encoded {
    std::u16string pattern;
    int32_t version;
    int32_t mode;
    int32_t mask;
};

// Mode 0 lets the encoder pick the mode from the text. The default mask of -1 forces nothing, so
// the encoder chooses by penalty score.
Encoded EncodeQr(const std::u16string& text, int32_t level, int32_t mode = 0, int32_t forcedMask = -1) {
    GeneratorEngine engine;
    engine.SymbologyFlag = SymbologyType::QR;
    engine.QRCodeECL = level;
    engine.QRCodeDataMode = mode;
    QrCodeEncoder encoder(engine);
    encoder.ForcedMask = forcedMask;
    Encoded e;
    e.pattern = encoder.Encode(text);
    // Version, mode and mask are results of Encode and have to be read after it; Version is 0 on a
    // new encoder.
    e.version = encoder.Version;
    e.mode = encoder.DataMode;
    e.mask = encoder.Mask;
    return e;
}

// ---- Worked values ----------------------------------------------------------

TEST(QrWorkedValues, DigitsAtVersion1M) {
    // The stream is the mode 0001, the count 8 in ten bits, then 012 and 345 in ten bits each and
    // 67 in seven. With terminator and zero fill that makes six codewords, 16 to 128; the pad pair
    // 236, 17 fills the remaining ten of version 1-M.
    const auto bits = QrSymbolBuilder::BuildBitStream(T::kModeNumeric, 1, 1, u"01234567");
    const std::vector<int32_t> data = {16, 32, 12, 86, 97, 128, 236, 17, 236, 17, 236, 17, 236, 17, 236, 17};
    EXPECT_EQ(BitsToBytes(bits), data);
    std::vector<uint8_t> bytes(data.begin(), data.end());
    const auto ec = QrCodeEncoder::ComputeErrorCorrection(bytes, 10);
    EXPECT_EQ(std::vector<int32_t>(ec.begin(), ec.end()),
              (std::vector<int32_t>{165, 36, 212, 193, 237, 54, 199, 135, 44, 85}));
    // One block: the interleaved sequence is data then error correction.
    std::vector<int32_t> all = data;
    all.insert(all.end(), ec.begin(), ec.end());
    // The arguments are 26 codewords in total, 16 of them data, in 1 block.
    EXPECT_EQ(BitsToBytes(QrCodeEncoder::InterleaveBlocks(bits, 26, 16, 1)), all);
}

TEST(QrWorkedValues, FieldAndGenerator) {
    const auto& f = GaloisField::QrCode();
    // The powers of 2 repeat after 255 steps, so exponent 255 is back at 1. The eighth power
    // overflows the byte and is reduced: 256 xor 285 is 29, the same value as 2 times 128 below.
    EXPECT_EQ(f.Exp(255), 1);
    EXPECT_EQ(f.Exp(8), 29);
    EXPECT_EQ(f.Multiply(2, 128), 29);
    EXPECT_EQ(f.Multiply(f.InverseOfNonZero(77), 77), 1);
    // Zero has no inverse, so the call has to throw rather than return a value.
    EXPECT_THROW(f.InverseOfNonZero(0), InvalidOperationException);
    ReedSolomonEncoder cache(f, 0);
    // Coefficients run from the highest power down. Degree 7 therefore has eight of them, starting
    // with 1, and degree 0 is the constant 1.
    EXPECT_EQ(cache.Generator(7).Coefficients(), (std::vector<int32_t>{1, 127, 122, 154, 164, 11, 68, 117}));
    EXPECT_EQ(cache.Generator(0).Coefficients(), (std::vector<int32_t>{1}));
}

TEST(QrWorkedValues, PolynomialArithmetic) {
    const auto& f = GaloisField::QrCode();
    const FieldPolynomial a(f, {0, 0, 3, 5});
    // Leading zeros are removed on construction, so {0, 0, 3, 5} has degree 1. Division and the
    // comparisons below depend on this single normal form.
    EXPECT_EQ(a.Coefficients(), (std::vector<int32_t>{3, 5}));
    EXPECT_TRUE(FieldPolynomial(f, {0, 0, 0}).IsZero());
    const FieldPolynomial b(f, {1, 7});
    const auto product = a.Multiply(b);
    const auto [q, r] = product.Divide(b);
    EXPECT_EQ(q.Coefficients(), a.Coefficients());
    EXPECT_TRUE(r.IsZero());
    // Addition in this field is xor, so any polynomial added to itself is zero.
    EXPECT_EQ(a.Add(a).IsZero(), true);
    EXPECT_THROW(a.MultiplyByMonomial(-1, 1), ArgumentException);
    EXPECT_THROW(FieldPolynomial::Monomial(f, -1, 1), ArgumentException);
    // This field has the same polynomial and size as the QR field, yet mixing the two throws:
    // operands must refer to the same field object, not merely an equal one.
    const GaloisField other(285, 256);
    EXPECT_THROW(a.Add(FieldPolynomial(other, {1})), ArgumentException);
}

TEST(QrWorkedValues, FormatAndVersionBits) {
    // The level index is not the two-bit level code in the symbol: index 0 is written 01, index 1
    // is 00 and index 3 is 10. Index 1 with mask 0 is thus all zero bits, and what remains is the
    // fixed xor pattern.
    EXPECT_EQ(QrSymbolBuilder::FormatInformation(1, 0), 0b101010000010010);
    EXPECT_EQ(QrSymbolBuilder::FormatInformation(0, 0), 0b111011111000100);
    EXPECT_EQ(QrSymbolBuilder::FormatInformation(3, 7), 0b000100000111011);
    // The top six of the 18 bits are the version itself, 000111 for 7 and 101000 for 40; the other
    // twelve are check bits.
    EXPECT_EQ(QrSymbolBuilder::VersionInformation(7), 0b000111110010010100);
    EXPECT_EQ(QrSymbolBuilder::VersionInformation(40), 0b101000110001101001);
    EXPECT_EQ(QrSymbolBuilder::BitLength(0), 0);
    // 0x537 is 10100110111 in binary, so its highest set bit makes the length 11; zero has no set
    // bit and length 0.
    EXPECT_EQ(QrSymbolBuilder::BitLength(0x537), 11);
}

TEST(QrWorkedValues, BlockSplits) {
    // Version 5-Q: 134 total, 62 data, 4 blocks.
    EXPECT_EQ(QrVersionTable::Instance().TotalCodewords(5), 134);
    EXPECT_EQ(T::DataCodewords(5, 2), 62);
    EXPECT_EQ(T::BlockCount(5, 2), 4);
    // 62 data codewords over 4 blocks is 15 with 2 left over. The shorter blocks come first, so
    // the last two take the extra ones. Error correction is even: (134 - 62) / 4 = 18.
    const int32_t expectedData[] = {15, 15, 16, 16};
    for (int32_t i = 0; i < 4; ++i) {
        const auto s = QrCodeEncoder::BlockSizes(134, 62, 4, i);
        EXPECT_EQ(s.Data, expectedData[i]);
        EXPECT_EQ(s.Ec, 18);
    }
    // Block indexes start at 0, so 4 is already past the last of four blocks.
    EXPECT_THROW(QrCodeEncoder::BlockSizes(134, 62, 4, 4), BarcodeException);
    // Version 40-H: 20 blocks of 15 and 61 of 16 data codewords, 30 EC each.
    const int32_t total = QrVersionTable::Instance().TotalCodewords(40);
    const int32_t data = T::DataCodewords(40, 3);
    // The split adds up to the whole symbol: 20 x 15 + 61 x 16 = 1276 data codewords, plus 81 x 30
    // = 2430 for error correction, gives 3706. Blocks 19 and 20 lie on either side of the change
    // in size.
    EXPECT_EQ(QrCodeEncoder::BlockSizes(total, data, 81, 19).Data, 15);
    EXPECT_EQ(QrCodeEncoder::BlockSizes(total, data, 81, 20).Data, 16);
    EXPECT_EQ(QrCodeEncoder::BlockSizes(total, data, 81, 80).Ec, 30);
    // The bit stream must hold exactly the declared data codewords; four bits cannot fill 16.
    EXPECT_THROW(QrCodeEncoder::InterleaveBlocks(u"0101", 26, 16, 1), BarcodeException);
}

// ---- Tables -----------------------------------------------------------------

TEST(QrTables, TotalsAndErrorCorrection) {
    const int32_t totals[40] = {26,   44,   70,   100,  134,  172,  196,  242,  292,  346,  404,  466,  532,  581,
                                655,  733,  815,  901,  991,  1085, 1156, 1258, 1364, 1474, 1588, 1706, 1828, 1921,
                                2051, 2185, 2323, 2465, 2611, 2761, 2876, 3034, 3196, 3362, 3532, 3706};
    for (int32_t v = 1; v <= 40; ++v) {
        EXPECT_EQ(QrVersionTable::Instance().TotalCodewords(v), totals[v - 1]) << v;
        for (int32_t l = 0; l < 4; ++l) {
            // Every level's blocks add up to the same total.
            const auto& b = QrVersionTable::Instance().Blocks(v, l);
            // For 5-Q this is (18 + 15) x 2 + (18 + 16) x 2 = 134.
            EXPECT_EQ((b.EcPerBlock + b.Group1Data) * b.Group1Blocks + (b.EcPerBlock + b.Group2Data) * b.Group2Blocks,
                      totals[v - 1])
                << v << "/" << l;
            // A second group is optional. Where there is one, its blocks hold exactly one data
            // codeword more, the same split that BlockSizes arrives at by division.
            if (b.Group2Blocks > 0) {
                EXPECT_EQ(b.Group2Data, b.Group1Data + 1) << v << "/" << l;
            }
        }
    }
    const int32_t ec1[] = {7, 10, 13, 17}, ec2[] = {10, 16, 22, 28}, ec40[] = {750, 1372, 2040, 2430};
    for (int32_t l = 0; l < 4; ++l) {
        EXPECT_EQ(T::EcCodewords(1, l), ec1[l]);
        EXPECT_EQ(T::EcCodewords(2, l), ec2[l]);
        EXPECT_EQ(T::EcCodewords(40, l), ec40[l]);
    }
    EXPECT_THROW(QrVersionTable::Instance().TotalCodewords(41), BarcodeException);
    EXPECT_EQ(T::AlphanumericValue(u'$'), 37);
    EXPECT_EQ(T::AlphanumericValue(u':'), 44);
    // -1 marks a character outside the alphanumeric set. Lower case is not folded to upper case,
    // which is why such text ends up in byte mode.
    EXPECT_EQ(T::AlphanumericValue(u'a'), -1);
    EXPECT_EQ(T::AlphanumericValue(u'\u00C0'), -1);
}

// ---- Modes, versions, capacity ----------------------------------------------

TEST(QrModes, Resolution) {
    struct Case {
        std::u16string text;
        int32_t requested;
        int32_t mode;
    };
    // A requested mode is a minimum. It is widened when the text does not fit, as 12A does not fit
    // numeric, but never narrowed: 123 with request 2 stays alphanumeric. The larger requests 3, 4
    // and 99 all give byte mode.
    const std::vector<Case> cases = {
        {u"0123456789", 0, T::kModeNumeric}, {u"HELLO WORLD", 0, T::kModeAlphanumeric},
        {u"hello", 0, T::kModeByte},         {u"12A", 1, T::kModeAlphanumeric},
        {u"abc", 2, T::kModeByte},           {u"   ", 0, T::kModeAlphanumeric},
        {u"123", 4, T::kModeByte},           {u"123", 2, T::kModeAlphanumeric},
        {u"123", 3, T::kModeByte},           {u"123", 99, T::kModeByte},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QrSymbolBuilder::ResolveMode(c.requested, c.text), c.mode) << Utf16ToUtf8(c.text) << " " << c.requested;
    }
    const auto e = EncodeQr(u"0123456789", 1);
    EXPECT_EQ(e.version, 1);
    EXPECT_EQ(e.mode, T::kModeNumeric);
}

TEST(QrModes, WideCharactersBecomeUtf8Bytes) {
    GeneratorEngine engine;
    engine.QRCodeDataMode = 1;
    QrCodeEncoder encoder(engine);
    encoder.Encode(u"A\u4E2D\u6587");
    EXPECT_EQ(encoder.DataMode, T::kModeByte);
    // One byte for A and three for each of the two Chinese characters. The requested numeric mode
    // gives way to byte mode.
    EXPECT_EQ(encoder.TextLength, 7);
    // Text now holds one byte in each char16_t, while DisplayText keeps the characters as entered,
    // so the readable line is unaffected by the conversion.
    EXPECT_EQ(encoder.Text, (std::u16string{u'A', 0xE4, 0xB8, 0xAD, 0xE6, 0x96, 0x87}));
    EXPECT_EQ(encoder.DisplayText, u"A\u4E2D\u6587");
    // Latin-1 text stays one byte per character.
    encoder.SetText(u"\u00E9t\u00E9");
    // As UTF-8 the same text would take 5 bytes; 3 shows that characters up to 0xFF are not
    // converted.
    EXPECT_EQ(encoder.TextLength, 3);
}

TEST(QrCapacity, LargestVersionLimits) {
    // Rows are the modes, columns the levels. For bytes at level 0, version 40 has 3706 - 750 =
    // 2956 data codewords; the mode and the 16-bit count take 20 bits of them, which leaves room
    // for 2953 whole bytes.
    const int32_t limits[3][4] = {{7089, 5596, 3993, 3057}, {4296, 3391, 2420, 1852}, {2953, 2331, 1663, 1273}};
    const int32_t modes[3] = {T::kModeNumeric, T::kModeAlphanumeric, T::kModeByte};
    for (int32_t m = 0; m < 3; ++m) {
        for (int32_t l = 0; l < 4; ++l) {
            EXPECT_EQ(QrSymbolBuilder::ChooseVersion(modes[m], limits[m][l], l), 40) << m << "/" << l;
            // ChooseVersion does not throw when nothing fits but returns 41, one past the last
            // version. CheckCapacity is the call that turns the same condition into an exception.
            EXPECT_EQ(QrSymbolBuilder::ChooseVersion(modes[m], limits[m][l] + 1, l), 41) << m << "/" << l;
            EXPECT_NO_THROW(QrSymbolBuilder::CheckCapacity(modes[m], l, limits[m][l]));
            EXPECT_THROW(QrSymbolBuilder::CheckCapacity(modes[m], l, limits[m][l] + 1), InvalidCodeException);
        }
    }
    EXPECT_EQ(EncodeQr(std::u16string(2953, u'a'), 0).version, 40);
    EXPECT_THROW(EncodeQr(std::u16string(2954, u'a'), 0), InvalidCodeException);
}

TEST(QrCapacity, LevelIndexIsChecked) {
    // The values just outside 0 to 3 on both sides, and one far beyond the tables the index is
    // used with.
    for (int32_t level : {-1, 4, 1000}) {
        EXPECT_THROW(EncodeQr(u"123", level), ArgumentOutOfRangeException) << level;
    }
}

// ---- Matrix -----------------------------------------------------------------

std::vector<std::string> Rows(const std::u16string& pattern) {
    std::vector<std::string> rows;
    std::string row;
    for (char16_t c : pattern) {
        if (c == u'\n') {
            rows.push_back(row);
            row.clear();
        } else {
            row.push_back(static_cast<char>(c));
        }
    }
    // Every row, the last included, must end in a newline. An EXPECT is used because the ASSERT
    // macros need a function that returns void.
    EXPECT_TRUE(row.empty()) << "the last row is not ended";
    return rows;
}

TEST(QrMatrixLayout, ShapeFunctionPatternsAndDarkModule) {
    for (int32_t n : {1, 40, 150, 400}) {
        const auto e = EncodeQr(std::u16string(static_cast<size_t>(n), u'7'), 2);
        const auto rows = Rows(e.pattern);
        const size_t size = static_cast<size_t>(T::SymbolSize(e.version));
        ASSERT_EQ(rows.size(), size);
        for (const auto& r : rows) ASSERT_EQ(r.size(), size);
        // The dark module at row size - 8, column 8 is fixed and must survive whatever format bits
        // and mask are drawn around it. In a 21-module symbol it is at row 13.
        EXPECT_EQ(rows[size - 8][8], '1');
        EXPECT_EQ(rows[0].substr(0, 8), "11111110");
        // The middle row of the upper right finder pattern, preceded by its light separator
        // module.
        EXPECT_EQ(rows[3].substr(size - 8), "01011101");
        // Timing patterns.
        for (size_t i = 8; i + 8 < size; ++i) {
            EXPECT_EQ(rows[6][i], i % 2 == 0 ? '1' : '0');
            EXPECT_EQ(rows[i][6], i % 2 == 0 ? '1' : '0');
        }
    }
}

TEST(QrMatrixLayout, Version7AlignmentAndVersionInformation) {
    // The side is 17 + 4 x version, 45 for version 7, the first version that carries version
    // information.
    auto m = QrSymbolBuilder::NewMatrix(45);
    auto a = QrSymbolBuilder::NewMatrix(45);
    const std::u16string bits(static_cast<size_t>(T::DataCodewords(7, 0)) * 8, u'0');
    QrSymbolBuilder::BuildMatrix(bits, 0, 7, 0, m, a);
    // Centres (6, 22), (22, 6), (22, 22), (38, 22), (22, 38), (38, 38) are drawn.
    for (auto [r, c] : {std::pair{6, 22}, {22, 6}, {22, 22}, {38, 38}}) {
        // Dark centre, light module above it and dark corner two steps away: together they tell
        // the 5 x 5 alignment ring from data.
        EXPECT_TRUE(m[static_cast<size_t>(r)].Get(c)) << r << "," << c;
        EXPECT_FALSE(m[static_cast<size_t>(r) - 1].Get(c)) << r << "," << c;
        EXPECT_TRUE(m[static_cast<size_t>(r) - 2].Get(c - 2)) << r << "," << c;
    }
    // Version bits 000111110010010100, bit 3j+m at (size-11+m, j).
    const int32_t v = QrSymbolBuilder::VersionInformation(7);
    for (int32_t j = 0; j < 6; ++j) {
        for (int32_t k = 0; k < 3; ++k) {
            // Both copies are the same bits with row and column swapped. Bit 2 is set, for
            // example, so with j = 0 and k = 2 it is dark at row 36, column 0 and at row 0, column
            // 36.
            const bool bit = ((v >> (3 * j + k)) & 1) != 0;
            EXPECT_EQ(m[static_cast<size_t>(45 - 11 + k)].Get(j), bit);
            EXPECT_EQ(m[static_cast<size_t>(j)].Get(45 - 11 + k), bit);
        }
    }
}

TEST(QrMatrixLayout, ExhaustedBitsFollowTheMask) {
    // With no codeword bits every data module is the mask pattern itself.
    auto m = QrSymbolBuilder::NewMatrix(21);
    auto a = QrSymbolBuilder::NewMatrix(21);
    // Mask 1 inverts the even rows. Modules beyond the end of the bits count as light, so they
    // come out dark there and light on odd rows.
    QrSymbolBuilder::BuildMatrix(u"", 1, 1, 1, m, a);
    EXPECT_EQ(m[20].Get(20), true);   // row 20 even: inverted
    EXPECT_EQ(m[19].Get(20), false);  // row 19 odd
    EXPECT_EQ(m[10].Get(10), true);
}

TEST(QrPenalty, Rules) {
    // A 5 x 5 all-light symbol: each line is one run of 5 (3 each, 10 lines),
    // 16 blocks of 2 x 2, balance 50 % light.
    QrMatrix m(5, ModuleMatrix(5, false));
    // Five lines of 3 points in one direction; the flag switches between rows and columns, which
    // are equal here.
    EXPECT_EQ(QrSymbolBuilder::PenaltyRuns(m, false), 15);
    EXPECT_EQ(QrSymbolBuilder::PenaltyRuns(m, true), 15);
    // Blocks may overlap, so a side of 5 has 4 x 4 positions, at 3 points each.
    EXPECT_EQ(QrSymbolBuilder::PenaltyBlocks(m), 48);
    // No dark modules is 50 percent away from an even balance: ten steps of 5 percent at 10 points
    // each.
    EXPECT_EQ(QrSymbolBuilder::PenaltyBalance(m), 100);
    EXPECT_EQ(QrSymbolBuilder::PenaltyFinderLike(m), 0);
    // A run of 7 scores 5.
    QrMatrix run(7, ModuleMatrix(7, false));
    for (int32_t r = 0; r < 7; ++r) {
        // A checkerboard has no run of five in any direction, so the filled first row is the only
        // source of points: 3 for five modules and 1 for each of the two more.
        for (int32_t c = 0; c < 7; ++c) run[static_cast<size_t>(r)].Set(c, (r + c) % 2 == 0);
    }
    for (int32_t c = 0; c < 7; ++c) run[0].Set(c, true);
    EXPECT_EQ(QrSymbolBuilder::PenaltyRuns(run, false), 5);
    // 1011101 followed by four light modules, in a row of 11.
    QrMatrix finder(11, ModuleMatrix(11, false));
    const bool pattern[7] = {true, false, true, true, true, false, true};
    for (int32_t c = 0; c < 7; ++c) finder[5].Set(c, pattern[c]);
    EXPECT_EQ(QrSymbolBuilder::PenaltyFinderLike(finder), 40);
    // Light on neither side within the symbol: no penalty.
    QrMatrix tight(7, ModuleMatrix(7, false));
    for (int32_t c = 0; c < 7; ++c) tight[3].Set(c, pattern[c]);
    // The row has no room for four light modules beside the pattern, and the area outside the
    // symbol is not counted as light.
    EXPECT_EQ(QrSymbolBuilder::PenaltyFinderLike(tight), 0);
}

TEST(QrPenalty, ChosenMaskHasTheLowestScoreAndTheLowestNumber) {
    for (const std::u16string text : {u"01234567", u"HELLO WORLD", u"Zelkar barcode library 2026"}) {
        GeneratorEngine engine;
        QrCodeEncoder encoder(engine);
        encoder.Encode(text);
        std::vector<int32_t> scores;
        // The starting size does not matter: BuildMatrix brings the matrices to the size of the
        // version it is given, and both are reused for all masks.
        auto m = QrSymbolBuilder::NewMatrix(1);
        auto a = QrSymbolBuilder::NewMatrix(1);
        for (int32_t mask = 0; mask < 8; ++mask) {
            // The level passed here must be the one a default engine encodes with, because the
            // format bits are part of the matrix that is scored.
            QrSymbolBuilder::BuildMatrix(encoder.CodewordBits, 0, encoder.Version, mask, m, a);
            scores.push_back(QrSymbolBuilder::Penalty(m));
        }
        int32_t best = 0;
        for (int32_t mask = 1; mask < 8; ++mask) {
            // The strict comparison keeps the earlier mask on a tie, the rule the encoder has to
            // follow too.
            if (scores[static_cast<size_t>(mask)] < scores[static_cast<size_t>(best)]) best = mask;
        }
        EXPECT_EQ(encoder.Mask, best) << Utf16ToUtf8(text);
        // After the loop m holds mask 7, so the winning mask is built again before the modules are
        // compared.
        EXPECT_EQ(QrSymbolBuilder::ToPattern(encoder.Modules), [&] {
            QrSymbolBuilder::BuildMatrix(encoder.CodewordBits, 0, encoder.Version, best, m, a);
            return QrSymbolBuilder::ToPattern(m);
        }());
    }
}

TEST(QrPenalty, SharedLayoutChoosesTheMaskOfFullBuilds) {
    // The one-layout choice against building and scoring every mask in full,
    // across small and large versions (version information from 7), every
    // level and bit streams shorter than the symbol's data modules.
    struct Case {
        int32_t version, level;
        size_t length;  // codeword bits given; the rest of the data is light
    };
    // Some lengths fill the symbol exactly: 208 is 26 codewords, 1568 is 196 and 29648 is 3706.
    // 359 is 44 codewords plus the 7 modules left over in version 2. The others stop early, down
    // to no bits at all.
    const Case cases[] = {{1, 0, 208}, {1, 3, 100}, {2, 1, 359}, {5, 2, 1000}, {7, 0, 1568}, {10, 3, 2900},
                          {16, 1, 5000}, {24, 2, 9000}, {32, 0, 17000}, {40, 3, 29648}, {40, 0, 0}};
    uint32_t seed = 12345;
    for (const Case& c : cases) {
        std::u16string bits;
        for (size_t i = 0; i < c.length; ++i) {
            // Unsigned arithmetic wraps, so each run produces the same bits. The upper half of the
            // seed is used because the low bits of such a generator repeat quickly; about one bit
            // in three is dark.
            seed = seed * 1103515245u + 12345u;
            bits += (seed >> 16) % 3 == 0 ? u'1' : u'0';
        }
        auto m = QrSymbolBuilder::NewMatrix(1);
        auto a = QrSymbolBuilder::NewMatrix(1);
        int32_t best = 0, bestScore = INT32_MAX;
        for (int32_t mask = 0; mask < 8; ++mask) {
            QrSymbolBuilder::BuildMatrix(bits, c.level, c.version, mask, m, a);
            const int32_t score = QrSymbolBuilder::Penalty(m);
            // Starting from INT32_MAX mask 0 is always taken first, and a later mask replaces it
            // only with a strictly lower score.
            if (score < bestScore) bestScore = score, best = mask;
        }
        EXPECT_EQ(QrSymbolBuilder::BestMask(bits, c.level, c.version), best) << c.version << " " << c.level;
    }
}

// ---- zint, module for module ------------------------------------------------

std::u16string ZintQr(const std::string& bytes, int32_t level, int32_t version, int32_t mask) {
    // The deleter frees the symbol on the early error return as well.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    symbol->symbology = BARCODE_QRCODE;
    // Data mode passes the bytes through unconverted, to match the Latin-1 text given to our
    // encoder.
    symbol->input_mode = DATA_MODE;
    // zint counts levels from 1. The mask is also raised by one and sits from bit 8 up, since zero
    // there leaves the choice to zint; mask 2 becomes 0x300.
    symbol->option_1 = level + 1;
    symbol->option_2 = version;
    symbol->option_3 = (mask + 1) << 8;
    const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                   static_cast<int>(bytes.size()));
    // Warnings are below ZINT_ERROR and still yield a symbol. On an error the message is returned
    // in place of the pattern, so the failed comparison shows the reason.
    if (rc >= ZINT_ERROR) return u"zint error: " + Utf8ToUtf16(symbol->errtxt);
    std::u16string out;
    for (int r = 0; r < symbol->rows; ++r) {
        for (int c = 0; c < symbol->width; ++c) {
            // Modules are packed eight to a byte with the lowest bit first: column 9 is bit 1 of
            // byte 1.
            out.push_back(((symbol->encoded_data[r][c / 8] >> (c % 8)) & 1) ? u'1' : u'0');
        }
        out.push_back(u'\n');
    }
    return out;
}

// The last repetition is cut to reach the exact length. The unit must not be empty, or the loop
// would make no progress.
std::string Repeat(const std::string& unit, size_t length) {
    std::string s;
    while (s.size() < length) s += unit;
    s.resize(length);
    return s;
}

TEST(QrZint, MatricesEqualZintWithTheMaskForced) {
    struct Case {
        std::string data;
        int32_t level;
        int32_t mask;
    };
    const std::vector<Case> cases = {
        {"01234567", 1, 2},
        {"HELLO WORLD", 2, 0},
        {"hello world", 3, 5},
        {Repeat("0123456789", 41), 0, 1},       // numeric, version 3 or so
        {Repeat("314159265358979", 200), 1, 7},  // numeric, count width 12
        {Repeat("ZELKAR $%*+-./:", 100), 2, 4},  // alphanumeric, version 7+
        {Repeat("qr code ", 300), 0, 3},        // byte, count width 16
        {Repeat("The quick brown fox ", 600), 3, 6},  // byte near version 40-H
        {Repeat("9", 3057), 3, 0},              // numeric at 40-H
        {Repeat("A1", 200), 1, 6},
        {Repeat("x", 17), 0, 4},                // fills version 1-L
    };
    for (const auto& c : cases) {
        const auto e = EncodeQr(Latin1ToUtf16(c.data), c.level, 0, c.mask);
        EXPECT_EQ(e.mask, c.mask);
        // zint is given the version our encoder chose, so a difference points to the bit stream,
        // error correction or placement rather than to version choice.
        EXPECT_EQ(e.pattern, ZintQr(c.data, c.level, e.version, c.mask))
            << c.data.substr(0, 20) << " level " << c.level << " version " << e.version;
    }
    // Every version once, byte data that just fits each, at varying levels and masks.
    for (int32_t v = 1; v <= 40; ++v) {
        const int32_t level = v % 4;
        const int32_t data = T::DataCodewords(v, level);
        // The header is 4 mode bits plus the count, 8 bits wide up to version 9 and 16 from
        // version 10. That is 12 or 20 bits, so 2 or 3 codewords are lost to it: version 1 at
        // level 1 has 16 and takes 14 characters.
        const int32_t header = v <= 9 ? 2 : 3;
        const std::string text = Repeat("Zelkar!", static_cast<size_t>(data - header));
        const auto e = EncodeQr(Latin1ToUtf16(text), level, 0, v % 8);
        ASSERT_EQ(e.version, v);
        EXPECT_EQ(e.pattern, ZintQr(text, level, v, v % 8)) << "version " << v;
    }
}

// The command-line dump: one line of hexadecimal bytes per row.
std::u16string ZintCliQr(const std::string& data, int32_t level, int32_t version, int32_t mask) {
    // The data stands between single quotes in a shell command, so it must not contain one itself.
    // Standard error is merged in, so a message from zint is read like a row.
    const std::string command = "zint -b 58 --secure=" + std::to_string(level + 1) + " --vers=" +
                                std::to_string(version) + " --mask=" + std::to_string(mask) + " --dump -d '" + data +
                                "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return u"no zint";
    const int32_t size = T::SymbolSize(version);
    std::u16string out;
    char line[1024];
    while (fgets(line, sizeof line, pipe.get())) {
        std::u16string row;
        for (const char* p = line; *p && *p != '\n'; ++p) {
            if (*p == ' ') continue;
            // A character that is not a hexadecimal digit makes std::stoi throw, so error text
            // ends the test instead of passing as modules.
            const int v = std::stoi(std::string(1, *p), nullptr, 16);
            for (int k = 3; k >= 0; --k) row.push_back(((v >> k) & 1) ? u'1' : u'0');
        }
        // The dump is padded to whole bytes: 21 modules arrive as 24 bits, and the last three are
        // dropped.
        row.resize(static_cast<size_t>(size));
        out += row + u"\n";
    }
    return out;
}

TEST(QrZint, MatricesEqualTheCommandLineDump) {
    for (int32_t mask = 0; mask < 8; ++mask) {
        const auto e = EncodeQr(u"01234567", 1, 0, mask);
        EXPECT_EQ(e.pattern, ZintCliQr("01234567", 1, e.version, mask)) << mask;
    }
    const auto e = EncodeQr(u"HELLO WORLD 2026", 3, 0, 6);
    EXPECT_EQ(e.pattern, ZintCliQr("HELLO WORLD 2026", 3, e.version, 6));
}

// ---- zxing-cpp reads the symbols --------------------------------------------

std::string ReadQr(const std::u16string& pattern) {
    const auto picture = testing::RasterizeMatrix(pattern, 3, 4);
    const auto results = testing::DecodeWithZxing(picture, "QRCode", true);
    // The placeholder keeps an unreadable symbol apart from one that decodes to an empty string.
    return results.empty() ? std::string("<none>") : results[0].text;
}

TEST(QrZxing, ReadsEveryLevelAndMode) {
    // One text each for numeric, alphanumeric and plain byte mode, then one stored as UTF-8 and
    // one as Latin-1 bytes. The reader must return all of them as the same UTF-8 text.
    const std::vector<std::u16string> texts = {
        u"0123456789012345", u"HELLO WORLD", u"hello, lower case", u"\u4E2D\u6587\u6587\u5B57 \u65E5\u672C\u8A9E",
        u"Gr\u00FC\u00DFe"};
    for (const auto& t : texts) {
        for (int32_t level = 0; level < 4; ++level) {
            EXPECT_EQ(ReadQr(EncodeQr(t, level).pattern), Utf16ToUtf8(t)) << Utf16ToUtf8(t) << " level " << level;
        }
    }
}

TEST(QrZxing, ReadsTheLargestByteSymbol) {
    std::string text;
    // 7 and 26 share no factor, so the sequence runs through all the letters before repeating.
    // Lower case keeps the text in byte mode, where 2953 is the limit.
    for (int i = 0; i < 2953; ++i) text.push_back(static_cast<char>('a' + (i * 7) % 26));
    const auto e = EncodeQr(Latin1ToUtf16(text), 0);
    ASSERT_EQ(e.version, 40);
    EXPECT_EQ(ReadQr(e.pattern), text);
}

// ---- Module matrix ------------------------------------------------------------

TEST(QrModuleMatrix, AccessCopyAndEnumeration) {
    ModuleMatrix empty(0, false);
    // A length of zero is valid but has no index to read; only a negative length is refused.
    EXPECT_EQ(empty.get_Count(), 0);
    EXPECT_THROW(empty.Get(0), ArgumentOutOfRangeException);
    EXPECT_THROW(ModuleMatrix(-1, false), ArgumentOutOfRangeException);

    ModuleMatrix m(40, false);
    m.Set(0, true);
    m.Set(9, true);
    m.Set(39, true);
    EXPECT_THROW(m.Set(40, true), ArgumentOutOfRangeException);
    std::vector<uint8_t> bytes(6, 0xAA);
    m.CopyTo(bytes, 1);
    // Copying starts at byte 1 and leaves byte 0 alone. The lowest bit comes first: module 0 gives
    // 0x01, module 9 is bit 1 of the second byte, and module 39 is the top bit of the fifth.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xAA, 0x01, 0x02, 0x00, 0x00, 0x80}));
    std::vector<int32_t> words(1);
    // 40 modules need two 32-bit words, so a target of one is too short.
    EXPECT_THROW(m.CopyTo(words, 0), ArgumentException);
    EXPECT_THROW(m.CopyTo(bytes, -1), ArgumentOutOfRangeException);
    ModuleMatrix ones(33, true);
    // Index 32 is the first module beyond 32 bits, so the fill has to reach past the first word.
    EXPECT_TRUE(ones.Get(32));
    const ModuleMatrix clone = m.Clone();
    EXPECT_EQ(clone.Version(), m.Version());
    EXPECT_TRUE(clone.Get(39));

    auto it = m.GetEnumerator();
    // An enumerator starts before the first module; MoveNext has to succeed once before there is a
    // current value.
    EXPECT_THROW(it.get_Current(), InvalidOperationException);
    int count = 0, dark = 0;
    while (it.MoveNext()) {
        ++count;
        dark += it.get_Current() ? 1 : 0;
    }
    EXPECT_EQ(count, 40);
    EXPECT_EQ(dark, 3);
    EXPECT_FALSE(it.MoveNext());
    auto live = m.GetEnumerator();
    ASSERT_TRUE(live.MoveNext());
    // Set advances the matrix version that an enumerator remembers, so one started earlier refuses
    // both to continue and to restart.
    m.Set(1, true);
    EXPECT_THROW(live.MoveNext(), InvalidOperationException);
    EXPECT_THROW(live.Reset(), InvalidOperationException);
}

TEST(QrFactory, CreatesTheEncoder) {
    GeneratorEngine engine;
    engine.SymbologyFlag = SymbologyType::QR;
    engine.QRCodeECL = 2;
    auto r = EncoderFactory::Create(SymbologyType::QR, engine);
    auto* qr = dynamic_cast<QrCodeEncoder*>(r.get());
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->ErrorCorrectionLevel, 2);
    // The factory only configures the encoder. Version stays 0 until something is encoded.
    EXPECT_EQ(qr->Version, 0);
    r->LayoutInfo.ModuleWidth = 7;
    r->ComputeBarHeight();
    // Matrix modules are square, so the bar height follows the module width and not the engine's
    // bar height setting.
    EXPECT_EQ(r->LayoutInfo.BarHeight, 7);
}

TEST(QrCodeRenderer, SquareModulesThroughTheRendererBase) {
    GeneratorEngine engine;
    engine.SymbologyFlag = SymbologyType::QR;
    engine.SetData(u"HELLO WORLD");
    engine.Unit = 2;  // pixels
    engine.SetXDimension(3);
    auto r = EncoderFactory::Create(SymbologyType::QR, engine);
    // ComputeMetrics sets the module size and PrepareText the pattern and text; LayoutBars needs
    // both.
    r->ComputeMetrics();
    r->PrepareText();
    EXPECT_EQ(r->LayoutInfo.ModuleWidth, 3);
    EXPECT_EQ(r->LayoutInfo.BarHeight, 3);
    const auto bars = r->LayoutBars(0);
    // HELLO WORLD fits version 1, so 21 rows of 3 pixels end at 63.
    EXPECT_EQ(bars.Bottom, 21 * 3);
    for (const auto& bar : bars.Bars) {
        ASSERT_EQ(bar.Height, 3);
        ASSERT_EQ(bar.Y % 3, 0);
        // Only the right edge is bounded, not the width, so neighbouring dark modules may share
        // one rectangle.
        ASSERT_LE(bar.X + bar.Width, 21 * 3);
    }
    EXPECT_EQ(r->DisplayText, u"HELLO WORLD");
}

}  // namespace
}  // namespace zelkar::generation
