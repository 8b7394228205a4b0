// QR Code and Micro QR tables against the construction rules of ISO/IEC 18004.
#include <gtest/gtest.h>

#include "recognition/qr/qr_tables.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {
namespace {

// The BCH remainder of value << (degree of the generator), computed bit by bit.
int32_t BchCode(int32_t value, int32_t generator, int32_t codeBits) {
    // Finds the highest set bit of the generator: 0x537 gives 10 and 0x1F25 gives 12. That is also
    // the number of check bits appended to the value.
    int32_t degree = 0;
    while ((generator >> (degree + 1)) != 0) ++degree;
    int32_t r = value << degree;
    // Long division without carries, from the top bit down. Each XOR clears the current bit and
    // touches only lower ones, so r ends below 1 << degree and the OR that follows cannot overlap
    // the value. codeBits must cover value and check bits together: 5 + 10 = 15, 6 + 12 = 18.
    for (int32_t bit = codeBits - 1; bit >= degree; --bit)
        if (r & (1 << bit)) r ^= generator << (bit - degree);
    return (value << degree) | r;
}

TEST(QrTables, FormatAndVersionWordsFollowTheirBchCodes) {
    const auto format = QrTables::FormatCodes();
    const auto micro = QrTables::MicroFormatCodes();
    ASSERT_EQ(format.size(), 32u);
    ASSERT_EQ(micro.size(), 32u);
    for (int32_t d = 0; d < 32; ++d) {
        const int32_t code = BchCode(d, 0x537, 15);
        EXPECT_EQ(format[static_cast<size_t>(d)].Code, code ^ 0x5412) << d;
        EXPECT_EQ(format[static_cast<size_t>(d)].Data, d);
        EXPECT_EQ(micro[static_cast<size_t>(d)].Code, code ^ 0x4445) << d;
        EXPECT_EQ(micro[static_cast<size_t>(d)].Data, d);
    }
    // Data 0 has an all-zero BCH word, so these two entries show the bare XOR masks.
    EXPECT_EQ(format[0].Code, 0x5412);
    EXPECT_EQ(micro[0].Code, 0x4445);
    const auto versions = QrTables::VersionCodes();
    ASSERT_EQ(versions.size(), 34u);
    // The table starts at version 7, hence the index v - 7. For v = 7 the value part is 0x7000 and
    // the remainder 0xC94, together 0x07C94.
    for (int32_t v = 7; v <= 40; ++v) EXPECT_EQ(versions[static_cast<size_t>(v - 7)], BchCode(v, 0x1F25, 18)) << v;
    EXPECT_EQ(versions[0], 0x07C94);
}

TEST(QrTables, BlockStructureOfEveryVersionAndLevel) {
    for (int32_t v = 1; v <= 40; ++v) {
        EXPECT_EQ(QrTables::SymbolSize(v), 17 + 4 * v);
        for (int32_t level = 0; level < 4; ++level) {
            const int32_t blocks = QrTables::Group1Blocks(v, level) + QrTables::Group2Blocks(v, level);
            const int32_t ec = QrTables::EcCodewords(v, level);
            const int32_t data = QrTables::TotalCodewords(v) - ec;
            // Has to be an ASSERT: the next two checks divide by blocks.
            ASSERT_GT(blocks, 0);
            EXPECT_EQ(ec % blocks, 0) << v << "/" << level;
            // Group 2 blocks hold one data codeword more than group 1 blocks, so the remainder
            // counts them. For 5-Q, 134 - 72 = 62 data codewords over 4 blocks give 15 each with 2
            // left over.
            EXPECT_EQ(data % blocks, QrTables::Group2Blocks(v, level)) << v << "/" << level;
        }
    }
    // Version 5-Q: 2 + 2 blocks, 18 check codewords each, 15 and 16 data codewords.
    EXPECT_EQ(QrTables::Group1Blocks(5, 2), 2);
    EXPECT_EQ(QrTables::Group2Blocks(5, 2), 2);
    EXPECT_EQ(QrTables::EcCodewords(5, 2), 72);
    EXPECT_EQ(QrTables::TotalCodewords(5), 134);
    EXPECT_EQ(QrTables::TotalCodewords(40), 3706);
    EXPECT_EQ(QrTables::EcCodewords(40, 3), 2430);
    // Version 1 has no alignment pattern; -1 marks the unused slot.
    EXPECT_EQ(QrTables::AlignmentCentres(1)[0], -1);
    EXPECT_EQ(QrTables::AlignmentCentres(2)[1], 18);
    EXPECT_EQ(QrTables::AlignmentCentres(40)[6], 170);
}

TEST(QrTables, CountWidthsAndMicroCapacities) {
    // The count width for mode 2 changes between versions 9 and 10, so both sides of the step are
    // checked.
    EXPECT_EQ(QrCharacterCountTable::CountBits(2, 9), 8);
    EXPECT_EQ(QrCharacterCountTable::CountBits(2, 10), 16);
    EXPECT_EQ(QrCharacterCountTable::CountBits(0, 27), 14);
    EXPECT_EQ(QrCharacterCountTable::CountBits(3, 40), 12);
    // A combination that does not exist yields -1 instead of throwing; only indexes beyond the
    // table throw.
    EXPECT_EQ(QrCharacterCountTable::MicroCountBits(1, 1), -1);
    EXPECT_EQ(QrCharacterCountTable::MicroCountBits(4, 2), 5);
    EXPECT_EQ(QrCharacterCountTable::MicroTerminatorBits(4), 9);
    EXPECT_EQ(QrTables::MicroDataBits(4, 2), 80);
    EXPECT_EQ(QrTables::MicroDataBits(1, 1), -1);
    EXPECT_EQ(QrTables::MicroDataModules(3), 132);
    EXPECT_EQ(QrTables::Alphanumeric(44), u':');
}

TEST(QrTables, IndexesOutsideATableFail) {
    // Each call is one step outside a valid range, such as version 0 or 41 and level 4. Index 45
    // follows the last alphanumeric entry, 44.
    EXPECT_THROW(QrTables::SymbolSize(0), IndexOutOfRangeException);
    EXPECT_THROW(QrTables::EcCodewords(41, 0), IndexOutOfRangeException);
    EXPECT_THROW(QrTables::Group1Blocks(1, 4), IndexOutOfRangeException);
    EXPECT_THROW(QrTables::MicroSymbolSize(5), IndexOutOfRangeException);
    EXPECT_THROW(QrTables::Alphanumeric(45), IndexOutOfRangeException);
    EXPECT_THROW(QrCharacterCountTable::CountBits(4, 1), IndexOutOfRangeException);
}

}  // namespace
}  // namespace zelkar::recognition
