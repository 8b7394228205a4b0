/*
 * Computes the postal tables that are not written out as literals, and two check values. The
 * RM4SCC bars and the n-of-13 tables are built on first use, kept in function-local statics and
 * handed out by reference. The RM4SCC check character and the Intelligent Mail frame check
 * sequence are worked out afresh from the argument of each call.
 */
#include "symbology/postal_tables.hpp"

#include <bit>

#include "symbology/check_digit.hpp"

namespace zelkar::symbology {

namespace {

// Bars 1..4 that carry the part (ascender or descender) for values 1..6 of a
// row or column, as bit masks with bar 1 the highest of four bits: two of
// four bars, so that 4 x bar1 + 2 x bar2 + bar3 gives the value (6 as 0).
constexpr std::array<int32_t, 7> kPartMask = {0, 0b0011, 0b0101, 0b0110, 0b1001, 0b1010, 0b1100};

}  // namespace

const std::array<std::u16string, 36>& Rm4sccTable::BarValues() {
    static const std::array<std::u16string, 36> table = [] {
        std::array<std::u16string, 36> t;
        for (size_t i = 0; i < 36; ++i) {
            // Character A (i = 10) has row 2 and column 5: ascender mask 0101 and descender mask
            // 1010 give the bars 2121.
            const int32_t upper = kPartMask[i / 6 + 1];
            const int32_t lower = kPartMask[i % 6 + 1];
            for (int32_t bar = 3; bar >= 0; --bar) {
                const bool up = ((upper >> bar) & 1) != 0;
                const bool down = ((lower >> bar) & 1) != 0;
                t[i].push_back(up ? (down ? u'0' : u'1') : (down ? u'2' : u'3'));
            }
        }
        return t;
    }();
    return table;
}

char16_t Rm4sccTable::CheckCharacter(std::u16string_view text) {
    const auto check = RoyalMailCheckDigit(std::u16string(text)).GetCheckText();
    // Without a check text the result is Z, the character of row 6 and column 6.
    return check && !check->empty() ? (*check)[0] : Characters[35];
}

std::vector<uint32_t> IntelligentMailTables::BuildNof13Table(int32_t n, size_t length) {
    std::vector<uint32_t> table(length, 0);
    size_t lower = 0;
    size_t upper = length - 1;
    for (uint32_t count = 0; count < 8192; ++count) {
        if (std::popcount(count) != n) continue;
        uint32_t reverse = 0;
        for (int b = 0; b < 13; ++b) reverse |= ((count >> b) & 1u) << (12 - b);
        // The smaller value of a mirror pair has already placed both: for n = 2, count 3 fills
        // entries 0 and 1 with 3 and 6144.
        if (reverse < count) continue;
        if (reverse == count) {
            // The two ends meet exactly only if length is the number of 13-bit values with n bits
            // set.
            table.at(upper--) = count;
        } else {
            table.at(lower) = count;
            table.at(lower + 1) = reverse;
            lower += 2;
        }
    }
    return table;
}

const std::vector<uint32_t>& IntelligentMailTables::FiveOf13() {
    static const std::vector<uint32_t> table = BuildNof13Table(5, 1287);
    return table;
}

const std::vector<uint32_t>& IntelligentMailTables::TwoOf13() {
    static const std::vector<uint32_t> table = BuildNof13Table(2, 78);
    return table;
}

uint32_t IntelligentMailTables::FrameCheckSequence(const Value& value) {
    uint32_t fcs = 0x7FF;
    auto steps = [&fcs](uint32_t data, int count) {
        for (int k = 0; k < count; ++k) {
            fcs = ((fcs ^ data) & 0x400) != 0 ? (fcs << 1) ^ 0xF35 : fcs << 1;
            fcs &= 0x7FF;
            data <<= 1;
        }
    };
    // The shifts bring the first bit used, bit 5 here and bit 7 below, to the tested bit 10; 6 +
    // 12 x 8 = 102 bits.
    steps(value[0] << 5, 6);
    for (size_t i = 1; i < 13; ++i) steps(value[i] << 3, 8);
    return fcs;
}

}  // namespace zelkar::symbology
