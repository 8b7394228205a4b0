/*
 * Works out which stream bit each module of a data region carries and uses that to put sampled
 * modules in stream order. RowOrder supplies a digit-reversed permutation, BuildTable turns it
 * into a table of bit numbers, and TableForSize keeps the tables of all sizes for ReadBits. They
 * are built together on the first valid request and do not change afterwards.
 */
#include "recognition/datamatrix/ecc000140_placement.hpp"

#include <array>

#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

std::vector<std::vector<int32_t>> BuildTable(int32_t n) {
    const std::vector<int32_t> order = Ecc000140PlacementTables::RowOrder(n);
    std::vector<int32_t> inverse(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) inverse[static_cast<size_t>(order[static_cast<size_t>(i)])] = i;
    // The remainder of b picks the row, and the quotient picks the column, shifted by the row. For
    // n = 7, bit 10 has p = 3 and q = 1: row 6 - 6 = 0, column (5 + 4 - 0) % 7 = 2.
    auto ruleCell = [&](int32_t b, int32_t& row, int32_t& col) {
        const int32_t p = b % n, q = b / n;
        row = n - 1 - order[static_cast<size_t>(p)];
        col = ((n - 2 + inverse[static_cast<size_t>(q)] - 2 * row) % n + n) % n;
    };
    const std::array<std::array<int32_t, 2>, 4> corners = {{{n - 1, 0}, {0, n - 1}, {0, 0}, {n - 1, n - 1}}};
    std::array<std::array<int32_t, 2>, 4> cornerRuleCells{};
    for (int32_t i = 0; i < 4; ++i) ruleCell(i, cornerRuleCells[static_cast<size_t>(i)][0], cornerRuleCells[static_cast<size_t>(i)][1]);
    std::vector<std::vector<int32_t>> table(static_cast<size_t>(n), std::vector<int32_t>(static_cast<size_t>(n), -1));
    for (int32_t b = 0; b < n * n; ++b) {
        int32_t row = 0, col = 0;
        if (b < 4) {
            row = corners[static_cast<size_t>(b)][0];
            col = corners[static_cast<size_t>(b)][1];
        } else {
            ruleCell(b, row, col);
            // A bit whose rule cell is a corner takes the rule cell of that corner's bit.
            for (int32_t i = 0; i < 4; ++i) {
                // The exchange keeps one bit per cell: for n = 7, bit 17 falls on corner (0, 0),
                // which bit 2 holds, and moves to (4, 4), the cell bit 2 left.
                if (row == corners[static_cast<size_t>(i)][0] && col == corners[static_cast<size_t>(i)][1]) {
                    row = cornerRuleCells[static_cast<size_t>(i)][0];
                    col = cornerRuleCells[static_cast<size_t>(i)][1];
                    break;
                }
            }
        }
        table[static_cast<size_t>(row)][static_cast<size_t>(col)] = b;
    }
    return table;
}

}  // namespace

std::vector<int32_t> Ecc000140PlacementTables::RowOrder(int32_t n) {
    // The smallest 2^a or 3 x 2^a above n.
    int32_t m = 1;
    while (m <= n) m *= 2;
    // For n = 9 the power of two is 16, but 12 is also above 9 and is used; for n = 13 it stays
    // 16.
    if (m / 4 * 3 > n) m = m / 4 * 3;
    std::vector<int32_t> order;
    for (int32_t t = 0; t < m; ++t) {
        int32_t value = 0;
        int32_t rest = t;
        int32_t weight = m;
        if (m % 3 == 0) {
            // The base-3 digit is taken off first. With m = 12, t = 5 has d0 = 2, which gives 4,
            // and the remaining 1 adds 2, making 6.
            const int32_t d0 = rest % 3;
            value = (3 - d0) % 3 * (m / 3);
            rest /= 3;
            weight = m / 3;
        }
        // The binary digits reversed: the lowest weighs half the remaining span.
        for (weight /= 2; weight >= 1; weight /= 2) {
            value += (rest & 1) * weight;
            rest >>= 1;
        }
        // The reversal reaches each value below m once, so dropping those from n up leaves a
        // permutation.
        if (value < n) order.push_back(value);
    }
    return order;
}

const std::vector<std::vector<int32_t>>& Ecc000140PlacementTables::TableForSize(int32_t n) {
    if (n < 7 || n > 47 || n % 2 == 0) ThrowArgumentOutOfRange("n", "ECC 000-140 data regions are 7 to 47 modules, odd.");
    static const std::vector<std::vector<std::vector<int32_t>>> tables = [] {
        std::vector<std::vector<std::vector<int32_t>>> all;
        for (int32_t size = 7; size <= 47; size += 2) all.push_back(BuildTable(size));
        return all;
    }();
    return tables[static_cast<size_t>((n - 7) / 2)];
}

std::vector<uint8_t> Ecc000140PlacementTables::ReadBits(const std::vector<std::vector<uint8_t>>& region) {
    const int32_t n = static_cast<int32_t>(region.size());
    const auto& table = TableForSize(n);
    std::vector<uint8_t> bits(static_cast<size_t>(n) * static_cast<size_t>(n), 0);
    for (int32_t r = 0; r < n; ++r) {
        const auto& row = region[static_cast<size_t>(r)];
        // Each bit number occurs once in the table, so no two modules write the same entry.
        for (int32_t c = 0; c < n; ++c) CheckedAt(bits, table[static_cast<size_t>(r)][static_cast<size_t>(c)]) = CheckedAt(row, c);
    }
    return bits;
}

}  // namespace zelkar::recognition
