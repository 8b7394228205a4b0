// The Aztec reader on arbitrary input: the first byte picks a bit text for
// the high-level decoder, a module window for the grid and its data layers
// (with a correct mode message written in when asked, so that the layers
// are read), data codewords for unstuffing and decoding, or a small gray
// picture for the whole reader. Nothing may fail outside its contract.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "generation/matrix/aztec_bits.hpp"
#include "generation/matrix/aztec_encoder.hpp"
#include "recognition/aztec/aztec_high_level_decoder.hpp"
#include "recognition/aztec/aztec_reader.hpp"
#include "recognition/aztec/aztec_symbol_grid.hpp"

using namespace zelkar::recognition;

namespace {

std::string Bits(const uint8_t* data, size_t size) {
    std::string bits;
    for (size_t i = 0; i < size; ++i)
        for (int b = 7; b >= 0; --b) bits.push_back(((data[i] >> b) & 1) ? '1' : '0');
    return bits;
}

void Window(const uint8_t* data, size_t size, bool writeMode) {
    if (size < 3) return;
    const bool full = data[0] & 1;
    const int32_t layers = full ? 1 + data[1] % 32 : 1 + data[1] % 4;
    const int32_t n = AztecCapacityTable::SymbolSize(full, layers);
    ModuleWindow w(n, n);
    const std::string bits = Bits(data + 3, size - 3);
    for (size_t i = 0; i < w.Cells.size() && !bits.empty(); ++i) w.Cells[i] = bits[i % bits.size()] == '1';
    if (writeMode) {
        // A correct mode message and bull's eye from the encoder's builder.
        const int32_t total = AztecCapacityTable::Codewords(full, layers, n);
        const int32_t dataWords = 1 + data[2] % std::max(1, std::min(total, full ? 2048 : 64));
        zelkar::generation::AztecBitMatrix m(n, n);
        const auto mode = zelkar::generation::AztecSymbolBuilder::BuildModeMessage(!full, layers, dataWords);
        zelkar::generation::AztecSymbolBuilder::PlaceModeMessage(m, !full, n, mode);
        zelkar::generation::AztecSymbolBuilder::DrawFinder(m, n / 2, full ? 7 : 5);
        const int32_t c = n / 2, r = full ? 7 : 5;
        for (int32_t y = c - r; y <= c + r; ++y)
            for (int32_t x = c - r; x <= c + r; ++x) w.At(x, y) = m.Get(x, y);
    }
    for (const bool kind : {false, true}) {
        const auto grid = AztecSymbolGrid::TryCreate(w, kind, Quadrilateral{});
        if (!grid) continue;
        if (const auto read = AztecReader::ReadSymbol(*grid)) AztecHighLevelDecoder().Decode(*read);
        AztecReader::DecodeGrid(*grid, 0);
    }
}

void Codewords(const uint8_t* data, size_t size) {
    if (size < 1) return;
    const int32_t b = 6 + 2 * (data[0] % 4);
    std::vector<int32_t> words;
    for (size_t i = 1; i + 1 < size; i += 2) words.push_back(((data[i] << 8) | data[i + 1]) & ((1 << b) - 1));
    AztecHighLevelDecoder().Decode(AztecReader::UnstuffedBits(words, b));
}

void Picture(const uint8_t* data, size_t size) {
    if (size < 2) return;
    const int32_t w = 8 + data[0] % 120, h = 8 + data[1] % 120;
    GrayImage g(w, h, 255);
    for (size_t i = 0; i < g.Pixels.size() && i + 2 < size; ++i) g.Pixels[i] = data[i + 2];
    ResultLog results;
    AztecReader::Read(g, results);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t* body = data + 1;
    const size_t rest = size - 1;
    switch (data[0] % 5) {
        case 0: AztecHighLevelDecoder().Decode(Bits(body, rest)); break;
        case 1: Window(body, rest, false); break;
        case 2: Window(body, rest, true); break;
        case 3: Codewords(body, rest); break;
        default: Picture(body, rest); break;
    }
    return 0;
}
