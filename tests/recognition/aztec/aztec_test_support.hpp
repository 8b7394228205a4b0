#pragma once
// Aztec reader tests: zint symbols as module windows and pictures, and the
// decoding path from a window to text.

#include <optional>
#include <string>
#include <vector>

#include "recognition/aztec/aztec_high_level_decoder.hpp"
#include "recognition/aztec/aztec_reader.hpp"
#include "recognition/aztec/aztec_symbol_grid.hpp"
#include "support/command_output.hpp"

namespace zelkar::recognition::aztec_test {

// `zint -b 92 --dump <options> -d '<data>'` as an n x n window (rows of the
// dump, cut to the symbol's width); empty when zint fails.
inline ModuleWindow ZintWindow(const std::string& data, const std::string& options = "") {
    const auto rows =
        testing::DumpRows(testing::CommandOutput("zint -b 92 --dump " + options + " -d '" + data + "' 2>/dev/null"));
    const int32_t n = static_cast<int32_t>(rows.size());
    ModuleWindow w(n, n);
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n && x < static_cast<int32_t>(rows[static_cast<size_t>(y)].size()); ++x)
            w.At(x, y) = rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '1';
    return w;
}

inline ModuleWindow FromRows(const std::vector<std::string>& rows) {
    const int32_t n = static_cast<int32_t>(rows.size());
    ModuleWindow w(n, n);
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x) w.At(x, y) = rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '1';
    return w;
}

// Grid, data layers and high-level decoding of one window.
inline std::optional<std::u16string> DecodeWindow(const ModuleWindow& window, bool fullRange) {
    const auto grid = AztecSymbolGrid::TryCreate(window, fullRange, Quadrilateral{});
    if (!grid) return std::nullopt;
    const auto bits = AztecReader::ReadSymbol(*grid);
    if (!bits) return std::nullopt;
    AztecHighLevelDecoder decoder;
    return decoder.Decode(*bits);
}

// The same, trying compact and then full range.
inline std::optional<std::u16string> DecodeWindowAnyKind(const ModuleWindow& window) {
    if (auto text = DecodeWindow(window, false)) return text;
    return DecodeWindow(window, true);
}

}  // namespace zelkar::recognition::aztec_test
