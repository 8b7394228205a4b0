/*
 * Turns a sampled module window upright and reads from the ring around its bull's eye how many
 * layers and data codewords the symbol has. Build runs the steps in a fixed order: check the
 * shape, orient, collect the ring's bits, correct them, then compare the layer count with the
 * window's size. Each step relies on the one before, since the ring can be read only in an upright
 * window that is large enough to hold it. The public constructor and TryCreate share Build and
 * differ only in how they report a refusal.
 */
#include "recognition/aztec/aztec_symbol_grid.hpp"

#include <vector>

#include "recognition/core/reed_solomon_decoder.hpp"
#include "symbology/aztec_tables.hpp"
#include "symbology/galois_field.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

int32_t AztecCapacityTable::SymbolSize(bool fullRange, int32_t layers) {
    if (layers < 1 || layers > (fullRange ? 32 : 4)) return -1;
    return AztecTables::MatrixSize(!fullRange, layers);
}

int32_t AztecCapacityTable::Codewords(bool fullRange, int32_t layers, int32_t size) {
    if (SymbolSize(fullRange, layers) != size) return -1;
    // Whole division drops any capacity left over that does not fill a codeword.
    return AztecTables::Capacity(!fullRange, layers) / AztecTables::WordSizeByLayers(layers);
}

int32_t AztecCapacityTable::Lookup(int32_t layers, int32_t size) {
    // A layer count alone does not tell the kinds apart, but the size does: with 2 layers, 19
    // modules is compact and 23 is full-range.
    const int32_t compact = Codewords(false, layers, size);
    return compact > 0 ? compact : Codewords(true, layers, size);
}

// A quarter turn counterclockwise: the top right module lands at the top left. Like the other
// turns it reads only the width, so the window must be square.
ModuleWindow AztecSymbolGrid::Rotate90(const ModuleWindow& w) {
    const int32_t n = w.Width;
    ModuleWindow out(n, n);
    for (int32_t row = 0; row < n; ++row)
        for (int32_t col = 0; col < n; ++col) out.At(col, row) = w.At(n - 1 - row, col);
    return out;
}

ModuleWindow AztecSymbolGrid::Rotate180(const ModuleWindow& w) {
    const int32_t n = w.Width;
    ModuleWindow out(n, n);
    for (int32_t row = 0; row < n; ++row)
        for (int32_t col = 0; col < n; ++col) out.At(col, row) = w.At(n - 1 - col, n - 1 - row);
    return out;
}

// Three quarters counterclockwise, which is one quarter clockwise: the bottom left module lands at
// the top left.
ModuleWindow AztecSymbolGrid::Rotate270(const ModuleWindow& w) {
    const int32_t n = w.Width;
    ModuleWindow out(n, n);
    for (int32_t row = 0; row < n; ++row)
        for (int32_t col = 0; col < n; ++col) out.At(col, row) = w.At(row, n - 1 - col);
    return out;
}

std::string AztecSymbolGrid::ModeMessageBits(const ModuleWindow& w, bool fullRange) {
    const int32_t c = (w.Width - 1) / 2, r = fullRange ? 6 : 4;
    std::string bits;
    auto add = [&](int32_t col, int32_t row) {
        if (fullRange && (col == c || row == c)) return;  // reference line
        bits.push_back(w.At(col, row) != 0 ? '1' : '0');
    };
    // The ring lies r + 1 modules from the centre, and each side leaves out the two modules at
    // either end, where the orientation marks sit. That gives 2r - 1 modules a side: 7 for
    // compact, and 11 less the reference line, so 10, for full-range.
    for (int32_t col = c - r + 1; col <= c + r - 1; ++col) add(col, c - r - 1);
    for (int32_t row = c - r + 1; row <= c + r - 1; ++row) add(c + r + 1, row);
    for (int32_t col = c + r - 1; col >= c - r + 1; --col) add(col, c + r + 1);
    for (int32_t row = c + r - 1; row >= c - r + 1; --row) add(c - r - 1, row);
    return bits;
}

std::optional<std::pair<int32_t, int32_t>> AztecSymbolGrid::DecodeModeMessage(const std::string& bits,
                                                                              bool fullRange) {
    // Full-range messages carry 6 check nibbles and can lose up to 3 nibbles; compact ones carry 5
    // and can lose up to 2.
    const size_t words = fullRange ? 10 : 7, dataWords = fullRange ? 4 : 2;
    if (bits.size() != words * 4) return std::nullopt;
    std::vector<int32_t> nibbles(words, 0);
    for (size_t i = 0; i < bits.size(); ++i) nibbles[i / 4] = (nibbles[i / 4] << 1) | (bits[i] == '1' ? 1 : 0);
    // The mode message's own code: GF(16), roots alpha^1 ...
    const ReedSolomonDecoder decoder(GaloisField::Aztec4());
    const auto corrected = decoder.TryDecode(nibbles, static_cast<int32_t>(words - dataWords));
    if (!corrected) return std::nullopt;
    int32_t value = 0;
    for (size_t i = 0; i < dataWords; ++i) value = (value << 4) | (*corrected)[i];
    // Both fields are stored less one. Full-range has 5 bits of layers and 11 of codewords,
    // compact 2 and 6: compact data nibbles 4 and 9 make 73, which is 2 layers and 10 codewords.
    if (fullRange) return std::make_pair((value >> 11) + 1, (value & 0x7FF) + 1);
    return std::make_pair((value >> 6) + 1, (value & 0x3F) + 1);
}

bool AztecSymbolGrid::Dark(int32_t dx, int32_t dy) const {
    // Row and column are folded into one flat index, so dx must stay within Centre() either way;
    // beyond that the index names a module of a neighbouring row.
    const int32_t c = Centre();
    return CheckedAt(window_.Cells, int64_t{c + dx} + int64_t{c + dy} * window_.Width) != 0;
}

int32_t AztecSymbolGrid::OrientationTurn(const ModuleWindow& w, bool fullRange) {
    const int32_t c = (w.Width - 1) / 2, r = fullRange ? 6 : 4;
    // The three marks at the top left of the mode-message ring are dark in
    // an upright symbol; only the count of light ones matters.
    const int32_t light = (w.At(c - r - 1, c - r - 1) == 0) + (w.At(c - r - 1, c - r) == 0) +
                          (w.At(c - r, c - r - 1) == 0);
    // Clockwise from the top left, the corners of an upright symbol hold 3, 2, 1 and 0 dark marks,
    // so the number of light marks found here tells which corner has arrived. Three light ones
    // mean the bottom left corner, and a turn of 90 puts it back.
    static constexpr int32_t kTurns[] = {0, 270, 180, 90};
    return kTurns[light];
}

ModuleWindow AztecSymbolGrid::Turned(const ModuleWindow& w, int32_t turn) {
    switch (turn) {
        case 90: return Rotate90(w);
        case 180: return Rotate180(w);
        case 270: return Rotate270(w);
        default: return w;
    }
}

void AztecSymbolGrid::Orient() {
    const int32_t turn = OrientationTurn(window_, fullRange_);
    rotation_ = static_cast<float>(turn);
    if (turn != 0) window_ = Turned(window_, turn);
}

std::string AztecSymbolGrid::Build(ModuleWindow window, bool fullRange, const Quadrilateral& corners) {
    const int32_t n = window.Width;
    // With at least 15 modules the centre is 7 or more from the edge, so even the full-range ring,
    // 7 modules out, lies inside the window.
    if (window.Height != n || n % 2 == 0 || n < 15 || n > 151 ||
        window.Cells.size() != static_cast<size_t>(n) * static_cast<size_t>(n))
        return "The module window is not an odd square of 15 to 151 modules.";
    window_ = std::move(window);
    corners_ = corners;
    fullRange_ = fullRange;
    Orient();
    const auto mode = DecodeModeMessage(ModeMessageBits(window_, fullRange_), fullRange_);
    if (!mode) return "The mode message does not correct.";
    layers_ = mode->first;
    dataCodewords_ = mode->second;
    totalCodewords_ = AztecCapacityTable::Codewords(fullRange_, layers_, n);
    if (totalCodewords_ <= 0) return "The mode message names no symbol of this size.";
    // The flag is the top bit of the codeword field. In a symbol of 17 codewords a compact count
    // of 42 exceeds both 17 and 32, so it is read as 10 with the flag set.
    const int32_t initFlag = fullRange_ ? 1024 : 32;
    if (dataCodewords_ > totalCodewords_ && dataCodewords_ > initFlag) {
        dataCodewords_ -= initFlag;
        readerInit_ = true;
    }
    return {};
}

AztecSymbolGrid::AztecSymbolGrid(ModuleWindow window, bool fullRange, const Quadrilateral& corners) {
    const std::string failure = Build(std::move(window), fullRange, corners);
    if (!failure.empty()) ThrowArgument("window", failure);
}

std::optional<AztecSymbolGrid> AztecSymbolGrid::TryCreate(ModuleWindow window, bool fullRange,
                                                          const Quadrilateral& corners) {
    AztecSymbolGrid grid;
    // A failed Build leaves the grid partly filled, so it is dropped here and never handed out.
    if (!grid.Build(std::move(window), fullRange, corners).empty()) return std::nullopt;
    return grid;
}

}  // namespace zelkar::recognition
