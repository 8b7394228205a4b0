#pragma once
// Run lengths of ideal symbols, element by element, for the engine and
// reader tests.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/linear/code128_definition.hpp"
#include "recognition/linear/ean_upc_definitions.hpp"

namespace zelkar::recognition::testing {

using Runs = std::vector<int32_t>;

inline void Append(Runs& runs, const std::vector<int32_t>& modules, int32_t px = 1) {
    for (int32_t m : modules) runs.push_back(m * px);
}

inline std::vector<int32_t> SetA(int d) { return {kEanSetA[d].begin(), kEanSetA[d].end()}; }
inline std::vector<int32_t> SetB(int d) { return {kEanSetA[d].rbegin(), kEanSetA[d].rend()}; }

// An EAN-13 of 13 digits (check included), quiet zones of 10 modules.
inline Runs Ean13Runs(const std::string& digits, int32_t px = 2) {
    static const char* parity[10] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                     "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
    Runs runs;
    Append(runs, {10, 1, 1, 1}, px);
    const char* p = parity[digits[0] - '0'];
    for (int i = 1; i <= 6; ++i) Append(runs, p[i - 1] == 'A' ? SetA(digits[i] - '0') : SetB(digits[i] - '0'), px);
    Append(runs, {1, 1, 1, 1, 1}, px);
    for (int i = 7; i <= 12; ++i) Append(runs, SetA(digits[i] - '0'), px);
    Append(runs, {1, 1, 1, 10}, px);
    return runs;
}

// A Code 128 symbol of the values (start first, check and stop added),
// quiet zones of 10 modules.
inline Runs Code128Runs(std::vector<int32_t> values, int32_t px = 2) {
    int32_t sum = values[0];
    for (size_t i = 1; i < values.size(); ++i) sum += values[i] * static_cast<int32_t>(i);
    values.push_back(sum % 103);
    values.push_back(106);
    Runs runs{10 * px};
    for (int32_t v : values)
        for (const char* w = Code128Definition::WidthsOf(v); *w; ++w) runs.push_back((*w - '0') * px);
    runs.push_back(10 * px);
    return runs;
}

// Start B, 'A', 'B', then an unreadable check character: eight elements
// that match nothing, the stop and the quiet zone (16 runs), at 2 pixels.
inline Runs Code128UnreadableCheck() {
    Runs runs = {20};
    for (int32_t v : {104, 33, 34})
        for (const char* w = Code128Definition::WidthsOf(v); *w; ++w) runs.push_back((*w - '0') * 2);
    for (int i = 0; i < 8; ++i) runs.push_back(2);
    for (const char* w = Code128Definition::WidthsOf(106); *w; ++w) runs.push_back((*w - '0') * 2);
    runs.push_back(20);
    return runs;
}

// A picture of the runs (light first) repeated on every row.
inline GrayImage RowPicture(const Runs& runs, int32_t height = 3) {
    std::vector<uint8_t> row;
    bool dark = false;
    for (int32_t w : runs) {
        row.insert(row.end(), static_cast<size_t>(w), dark ? 0 : 255);
        dark = !dark;
    }
    GrayImage image(static_cast<int32_t>(row.size()), height, 255);
    for (int32_t y = 0; y < height; ++y)
        std::copy(row.begin(), row.end(), image.Pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.Width);
    return image;
}

}  // namespace zelkar::recognition::testing
