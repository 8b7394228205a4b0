// The windows of the MicroPDF417 line reader: groups of first-line rows in
// which two rows of different row addresses share a layout, grown by 40
// module widths and 8 pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "recognition/pdf417/micro_pdf417_line_windows.hpp"

namespace zelkar::recognition {
namespace {

// A complete two-column row (left address `address`, right `right`), or
// with `centre` an incomplete four-column row with the centre pattern after
// two codewords, starting at (x, y) and ending 50 pixels to the right.
MicroPdf417LineRow Row(int32_t address, int32_t right, float x, float y, int32_t centre = 0) {
    MicroPdf417LineRow row;
    row.RowAddress = address;
    row.Codewords = {1, 2};
    row.RowAddresses = {address, address};
    if (centre > 0) {
        row.CentreAfter = 2;
        row.CentreAddress = centre;
    } else {
        row.RightAddress = right;
        row.Complete = true;
    }
    row.Start = PointF{x, y};
    row.End = PointF{x + 50, y};
    row.ModuleWidth = 1;
    return row;
}

TEST(MicroPdf417LineWindows, TwoAddressesOfOneLayoutMakeAWindow) {
    struct Case {
        std::string name;
        std::vector<MicroPdf417LineRow> rows;
        bool window;
    };
    const Case cases[] = {
        // Rows 1 and 2 step alike to their right addresses (+7).
        {"two rows of one layout", {Row(1, 8, 10, 10), Row(2, 9, 11, 14), Row(3, 20, 10, 18)}, true},
        // The same address read three times: one spot misread alike.
        {"one address thrice", {Row(5, 12, 10, 10), Row(5, 12, 10, 11), Row(5, 12, 11, 12)}, false},
        {"no layout twice", {Row(1, 8, 10, 10), Row(2, 30, 11, 14), Row(3, 40, 10, 18)}, false},
        // Centre patterns two codewords in, both 10 addresses on.
        {"two centres", {Row(4, 0, 10, 10, 14), Row(6, 0, 10, 14, 16), Row(9, 30, 12, 18)}, true},
        {"one centre address twice", {Row(4, 0, 10, 10, 14), Row(4, 0, 10, 12, 14), Row(9, 30, 12, 18)}, false},
        // Wrapped past 52: 51 -> 6 and 52 -> 7 both step 7.
        {"wrapped addresses", {Row(51, 6, 10, 10), Row(52, 7, 10, 14), Row(1, 30, 10, 18)}, true},
        // Two rows alone are no group.
        {"two rows", {Row(1, 8, 10, 10), Row(2, 9, 11, 14)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Split over two angles: the windows take the rows of every angle.
        std::vector<std::vector<MicroPdf417LineRow>> rowsOf(2);
        for (size_t k = 0; k < c.rows.size(); ++k) rowsOf[k % 2].push_back(c.rows[k]);
        const auto windows = MicroPdf417LineWindows::Of(rowsOf);
        ASSERT_EQ(windows.size(), c.window ? 1u : 0u);
        if (!c.window) continue;
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
        for (const auto& r : c.rows) {
            left = std::min({left, r.Start.X, r.End.X});
            top = std::min({top, r.Start.Y, r.End.Y});
            right = std::max({right, r.Start.X, r.End.X});
            bottom = std::max({bottom, r.Start.Y, r.End.Y});
        }
        EXPECT_DOUBLE_EQ(windows[0].left, left - 48.0);
        EXPECT_DOUBLE_EQ(windows[0].top, top - 48.0);
        EXPECT_DOUBLE_EQ(windows[0].right, right + 48.0);
        EXPECT_DOUBLE_EQ(windows[0].bottom, bottom + 48.0);
    }
}

TEST(MicroPdf417LineWindows, GroupsApartMakeWindowsApart) {
    // Two symbol-like groups far apart and one spot read alike between them.
    std::vector<std::vector<MicroPdf417LineRow>> rowsOf(1);
    for (const float x : {10.0f, 500.0f})
        for (int32_t k = 0; k < 3; ++k) rowsOf[0].push_back(Row(1 + k, 8 + k, x, 10.0f + 4 * k));
    for (int32_t k = 0; k < 3; ++k) rowsOf[0].push_back(Row(7, 20, 250, 300.0f + k));
    const auto windows = MicroPdf417LineWindows::Of(rowsOf);
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_DOUBLE_EQ(windows[0].left, 10.0 - 48);
    EXPECT_DOUBLE_EQ(windows[1].left, 500.0 - 48);
}

}  // namespace
}  // namespace zelkar::recognition
