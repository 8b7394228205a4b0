// Data layers of an oriented grid: module pairs, codewords, Reed-Solomon
// correction and bit unstuffing.
#include <cstdlib>

#include "recognition/aztec/aztec_reader.hpp"
#include "recognition/core/reed_solomon_decoder.hpp"
#include "symbology/aztec_tables.hpp"
#include "symbology/galois_field.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

namespace {

// The real offset from the centre of a distance counted without reference
// lines (full range: no distance 0, a line skipped every 15 modules).
int32_t RealOffset(int32_t d, bool fullRange) {
    if (!fullRange || d == 0) return d;
    const int32_t a = std::abs(d);
    // One reference line is added after every 15 counted modules: 15 stays 15, 16 becomes 17 and
    // 31 becomes 33. The sign is put back afterwards, so both sides of the centre mirror each
    // other.
    const int32_t real = a + (a - 1) / 15;
    return d < 0 ? -real : real;
}

// The distances from `from` to `to` inclusive in steps of +1 or -1,
// distance 0 left out for full-range symbols.
template <class Visit>
void ForDistances(int32_t from, int32_t to, bool fullRange, Visit&& visit) {
    const int32_t step = from <= to ? 1 : -1;
    // The end is tested after the visit, so to is included and equal ends still give one visit.
    for (int32_t d = from;; d += step) {
        if (!(fullRange && d == 0)) visit(RealOffset(d, fullRange));
        if (d == to) break;
    }
}

}  // namespace

// Throws for a layer count outside 1 to 32. ReadSymbol tests the same range first, so there a bad
// grid gives no result instead of an exception.
int32_t AztecReader::CodewordSize(int32_t layers) {
    if (layers < 1 || layers > 32) ThrowArgumentOutOfRange("layers", "An Aztec symbol has 1 to 32 layers.");
    return AztecTables::WordSizeByLayers(layers);
}

// Walks the layers from the inside out and each layer clockwise, putting one character in each
// string per step. Equal indexes in outer and inner therefore belong to the same two-module pair,
// which FormCodewords relies on.
std::pair<std::string, std::string> AztecReader::ReadLayerModules(const AztecSymbolGrid& grid) {
    const bool full = grid.IsFullRange();
    const int32_t r = grid.BullsEyeRadius();
    std::string outer, inner;
    auto bit = [&](int32_t dx, int32_t dy) { return grid.Dark(dx, dy) ? '1' : '0'; };
    for (int32_t i = 1; i <= grid.Layers(); ++i) {
        // Each layer is two modules thick: di is its inner ring and d0 its outer one, both counted
        // without reference lines.
        const int32_t di = r + 2 * i, d0 = r + 2 * i + 1;
        const int32_t ro = RealOffset(d0, full), ri = RealOffset(di, full);
        // top, right, bottom, left
        ForDistances(-(d0 - 2), d0, full, [&](int32_t x) {
            outer.push_back(bit(x, -ro));
            inner.push_back(bit(x, -ri));
        });
        ForDistances(-(d0 - 2), d0, full, [&](int32_t y) {
            outer.push_back(bit(ro, y));
            inner.push_back(bit(ri, y));
        });
        ForDistances(d0 - 2, -d0, full, [&](int32_t x) {
            outer.push_back(bit(x, ro));
            inner.push_back(bit(x, ri));
        });
        ForDistances(d0 - 2, -d0, full, [&](int32_t y) {
            outer.push_back(bit(-ro, y));
            inner.push_back(bit(-ri, y));
        });
    }
    return {std::move(outer), std::move(inner)};
}

// Cuts the pairs into codewords of bits / 2 pairs, so bits must be even and at least 2. Pairs left
// over at the end are dropped: 52 pairs at 6 bits make 17 codewords and leave one pair.
std::vector<int32_t> AztecReader::FormCodewords(const std::string& outer, const std::string& inner, int32_t bits) {
    if (outer.size() != inner.size()) throw ScanException("The layer module strings differ in length.");
    const size_t a = static_cast<size_t>(bits / 2);
    const size_t chunks = outer.size() / a;
    std::vector<int32_t> codewords(chunks, 0);
    for (size_t j = 0; j < chunks; ++j) {
        int32_t v = 0;
        // The chunk is read backwards, so its last pair lands in the highest bits, with the outer
        // module above the inner one. Outer 100 and inner 010 give 0, then 1, then 4 + 2 = 6.
        for (size_t p = a; p-- > 0;) {
            const size_t at = j * a + p;
            v = (v << 2) | ((outer[at] == '1') << 1) | (inner[at] == '1');
        }
        codewords[chunks - 1 - j] = v;  // the last chunk is the first codeword
    }
    return codewords;
}

std::optional<std::vector<int32_t>> AztecReader::CorrectErrors(const std::vector<int32_t>& codewords,
                                                               int32_t checkCodewords, int32_t layers) {
    // The field depends on the codeword size, so the layer count must be the one the codewords
    // were formed with.
    const GaloisField& field = AztecTables::FieldForWordSize(CodewordSize(layers));
    if (checkCodewords < 0 || checkCodewords > static_cast<int32_t>(codewords.size())) return std::nullopt;
    const ReedSolomonDecoder decoder(field);
    return decoder.TryDecode(codewords, checkCodewords);
}

std::optional<std::string> AztecReader::ReadSymbol(const AztecSymbolGrid& grid) {
    const int32_t layers = grid.Layers();
    if (layers < 1 || layers > 32) return std::nullopt;
    const int32_t b = CodewordSize(layers);
    const auto [outer, inner] = ReadLayerModules(grid);
    const std::vector<int32_t> codewords = FormCodewords(outer, inner, b);
    // The check codewords are what the grid's total leaves after its data codewords. The range
    // test below keeps the later cut at end() - k within the codewords read.
    const int32_t k = grid.TotalCodewords() - grid.DataCodewords();
    if (k < 0 || k > static_cast<int32_t>(codewords.size())) return std::nullopt;
    const auto corrected = CorrectErrors(codewords, k, layers);
    if (!corrected) return std::nullopt;

    // The check codewords stand last and are cut off before unstuffing, as they carry no message
    // bits.
    return UnstuffedBits(std::vector<int32_t>(corrected->begin(), corrected->end() - k), b);
}

std::string AztecReader::UnstuffedBits(const std::vector<int32_t>& dataCodewords, int32_t b) {
    const int32_t full = (1 << b) - 1;
    std::string bits;
    bits.reserve(dataCodewords.size() * static_cast<size_t>(b));
    for (const int32_t v : dataCodewords) {
        // b - 1 equal bits followed by the other bit: the last bit is stuffed.
        const bool stuffed = v == full - 1 || v == 1;
        // With b = 6, the value 62 (111110) gives the five bits 11111 and 1 (000001) gives 00000;
        // other values give all six bits. The result can thus be shorter than b bits per codeword.
        const int32_t width = stuffed ? b - 1 : b;
        const int32_t value = stuffed ? v >> 1 : v;
        for (int32_t bit = width - 1; bit >= 0; --bit) bits.push_back(((value >> bit) & 1) ? '1' : '0');
    }
    return bits;
}

}  // namespace zelkar::recognition
