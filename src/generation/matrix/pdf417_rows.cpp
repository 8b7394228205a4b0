// The rows of PDF417 symbols: row indicators, and the start, codeword and
// stop patterns of each row as modules.
#include "generation/matrix/pdf417_encoder.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "generation/core/encoder_text_helper.hpp"
#include "generation/core/generation_errors.hpp"
#include "generation/core/unit_converter.hpp"
#include "generation/matrix/pdf417_compaction.hpp"
#include "symbology/pdf417_tables.hpp"
#include "util/numeric.hpp"

namespace zelkar::generation {

namespace {

// PutText copies these without a bounds check, so their lengths (17, 18 and 17 modules) must agree
// with RowLength.
constexpr const char* kStart = "11111111010101000";
constexpr const char* kStop = "111111101000101001";
constexpr const char* kTruncatedEnd = "10000000000000000";

// Writes the 17 modules of a pattern, most significant bit first; returns the end.
template <class Char>
Char* PutModules(Char* out, uint32_t pattern) {
    // Four modules at a time from a table of the sixteen groups.
    static constexpr auto kGroups = [] {
        std::array<std::array<Char, 4>, 16> t{};
        for (size_t v = 0; v < 16; ++v)
            for (size_t k = 0; k < 4; ++k) t[v][k] = static_cast<Char>(((v >> (3 - k)) & 1u) ? '1' : '0');
        return t;
    }();
    *out++ = static_cast<Char>(((pattern >> 16) & 1u) ? '1' : '0');
    // The top bit of the 17 is already written; the other 16 follow as four groups, and a group of
    // 5 gives "0101".
    for (int shift = 12; shift >= 0; shift -= 4) {
        std::memcpy(out, kGroups[(pattern >> shift) & 15u].data(), 4 * sizeof(Char));
        out += 4;
    }
    return out;
}

template <class Char>
Char* PutText(Char* out, const char* text) {
    while (*text != 0) *out++ = static_cast<Char>(*text++);
    return out;
}
}  // namespace

// The three values rotate with row % 3, so three successive rows carry the row count, level and
// column count. With 15 rows, 7 columns and level 2, row 4 gives 30 + 6 + 2 = 38. Within the
// limits set by BuildCodewords the result is at most 899.
int32_t Pdf417Encoder::LeftRowIndicator(int32_t row) const {
    const int32_t x = 30 * (row / 3);
    switch (row % 3) {
        case 0: return x + (Rows - 1) / 3;
        case 1: return x + 3 * Level + (Rows - 1) % 3;
        default: return x + Columns - 1;
    }
}

// The same three values as on the left, shifted by one row type, so a row's two indicators carry
// different ones. Row 4 of that symbol gives 30 + 4 = 34.
int32_t Pdf417Encoder::RightRowIndicator(int32_t row) const {
    const int32_t x = 30 * (row / 3);
    switch (row % 3) {
        case 0: return x + Columns - 1;
        case 1: return x + (Rows - 1) / 3;
        default: return x + 3 * Level + (Rows - 1) % 3;
    }
}

// The 2 stands for the start pattern and the left indicator. Seven columns take 153 + 35 = 188
// modules, or 170 when truncated.
size_t Pdf417Encoder::RowLength() const {
    return 17 * (size_t(std::max(Columns, 0)) + 2) + (Truncated ? 17 : 17 + 18);
}

template <class Char>
Char* Pdf417Encoder::PutRow(Char* out, int32_t r) const {
    const auto& table = Pdf417Tables::Clusters()[static_cast<size_t>(r % 3)];
    out = PutText(out, kStart);
    out = PutModules(out, table[static_cast<size_t>(LeftRowIndicator(r))]);
    // Row r starts at codeword r * Columns, so Codewords must hold Rows * Columns entries, as
    // BuildCodewords leaves it.
    const int32_t* words = Codewords.data() + static_cast<size_t>(r) * static_cast<size_t>(Columns);
    for (int32_t c = 0; c < Columns; ++c) out = PutModules(out, table[static_cast<size_t>(words[c])]);
    if (Truncated) return PutText(out, kTruncatedEnd);
    out = PutModules(out, table[static_cast<size_t>(RightRowIndicator(r))]);
    return PutText(out, kStop);
}

// Call this after BuildCodewords or Encode; PutRow reads the codewords and the final shape.
std::vector<std::string> Pdf417Encoder::ModuleRows() const {
    std::vector<std::string> rows;
    for (int32_t r = 0; r < Rows; ++r) {
        std::string row(RowLength(), '0');
        PutRow(row.data(), r);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::u16string Pdf417Encoder::Encode(const std::u16string& text) {
    // Every build starts from the settings.
    Columns = Engine.ColumnCount;
    Rows = Engine.RowCount;
    Level = Engine.Pdf417ECL;
    DataMode = Engine.Pdf417DataMode;
    std::u16string prepared = ToBytesIfWide(text);
    // Escapes stay literal in Byte mode, whether the setting chose it or ToBytesIfWide switched to
    // it.
    if (DataMode != static_cast<int32_t>(Pdf417Mode::Byte)) prepared = ExpandEscapes(prepared);
    prepared = FilterByMode(DataMode, prepared);
    BuildCodewords(prepared);
    // The rows, each ended by a line feed, written in place.
    const size_t length = RowLength() + 1;
    // The buffer starts out full of line feeds. PutRow writes one character less than length, so
    // the last one of each row remains as its end.
    std::u16string pattern(length * static_cast<size_t>(Rows), u'\n');
    for (int32_t r = 0; r < Rows; ++r) PutRow(pattern.data() + static_cast<size_t>(r) * length, r);
    return pattern;
}

}  // namespace zelkar::generation
