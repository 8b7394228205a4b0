// The codewords of Data Matrix symbols: ASCII and Base 256 data, the size,
// padding and Reed-Solomon error correction.
#include "generation/matrix/datamatrix_placement.hpp"

#include <string>

#include "generation/core/generation_errors.hpp"
#include "generation/matrix/reed_solomon_encoder.hpp"
#include "symbology/datamatrix_sizes.hpp"
#include "symbology/galois_field.hpp"
#include "util/errors.hpp"

namespace zelkar::generation {

namespace {

// Relies on the square sizes coming first in the table, the largest of them last.
constexpr int32_t kLargest = DataMatrixSymbolSizes::kSquareCount - 1;  // 144 x 144

// Adds a number that depends on the position, so equal bytes become different codewords. Positions
// count from 1. Value 3 at position 2 gives 298 % 255 + 1 = 44, so 47; value 250 there gives 294,
// which wraps to 38.
int32_t Randomise255(int32_t value, int32_t position) {
    const int32_t v = value + (149 * position) % 255 + 1;
    return v > 255 ? v - 256 : v;
}

}  // namespace

int32_t DataMatrixEncodation::FindSize(int32_t rows, int32_t columns) { return DataMatrixSymbolSizes::Find(rows, columns); }

// ---- Codewords ----------------------------------------------------------------

std::vector<int32_t> DataMatrixPlacement::EncodeAscii(std::u16string_view text) {
    std::vector<int32_t> out;
    out.reserve(text.size());
    auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // The marker is tested first, so it becomes the FNC1 codeword and is not treated as a
        // character.
        if (c == kFnc1Marker) {
            out.push_back(kFnc1);
        } else if (isDigit(c) && i + 1 < text.size() && isDigit(text[i + 1])) {
            // Two digits share one codeword: "42" gives 130 + 42 = 172. Pairs are taken from the
            // left, so "123" becomes 142 for "12" and then 52 for the single "3".
            out.push_back(130 + 10 * (c - u'0') + (text[i + 1] - u'0'));
            ++i;
        } else if (c < 128) {
            // Codeword 0 is never produced, as character 0 maps to 1; 'A' (65) maps to 66.
            out.push_back(c + 1);
        } else {
            throw InvalidCodeException("Data Matrix ASCII encodation cannot hold the character " +
                                       std::to_string(static_cast<int>(c)) + ".");
        }
    }
    return out;
}

// Counts the codewords before a size is known: the switch to Base 256, the length field and the
// bytes. 100 bytes need 102, and 300 bytes need 303 because the length then takes two codewords.
int32_t DataMatrixPlacement::EstimateBase256(int32_t byteCount) {
    if (byteCount > kMaxBase256Bytes) {
        throw InvalidCodeException("Data Matrix Base256 holds at most 1556 bytes, not " + std::to_string(byteCount) +
                                   ".");
    }
    const int32_t count = 1 + (byteCount < 250 ? 1 : 2) + byteCount;
    // The largest symbol takes the one-codeword field 0 (to the end of the symbol).
    const int32_t largest = DataMatrixSymbolSizes::All()[kLargest].DataCodewords;
    // With 1556 bytes the count is 1559, one more than the 1558 of the largest symbol. The short
    // field saves that one, so the result is 1558; EncodeBase256 has to make the same exception.
    return (count > largest && 2 + byteCount == largest) ? largest : count;
}

// A nonzero row or column count is looked up as a request, and whether the data fit is left to the
// caller. Otherwise the first square with enough room is taken, which is the smallest as long as
// the table rises in capacity; rectangles are not considered. A result of -1 means no size, also
// for a count of 0.
int32_t DataMatrixPlacement::ChooseSize(int32_t rows, int32_t columns, int32_t codewordCount) {
    if (rows != 0 || columns != 0) return DataMatrixEncodation::FindSize(rows, columns);
    if (codewordCount < 1 || codewordCount > DataMatrixSymbolSizes::All()[kLargest].DataCodewords) return -1;
    for (int32_t i = 0; i < DataMatrixSymbolSizes::kSquareCount; ++i) {
        if (DataMatrixSymbolSizes::All()[static_cast<size_t>(i)].DataCodewords >= codewordCount) return i;
    }
    return -1;
}

std::vector<int32_t> DataMatrixPlacement::EncodeBase256(std::u16string_view bytes, int32_t sizeIndex) {
    const DataMatrixSize& size = DataMatrixSymbolSizes::At(sizeIndex);
    if (bytes.size() > static_cast<size_t>(kMaxBase256Bytes)) {
        throw InvalidCodeException("Data Matrix Base256 holds at most 1556 bytes, not " +
                                   std::to_string(bytes.size()) + ".");
    }
    const int32_t n = static_cast<int32_t>(bytes.size());
    std::vector<int32_t> field;
    if (n < 250) {
        field = {n};
    } else {
        // From 250 bytes on, the first length codeword is 250 or more, which tells a reader that a
        // second follows: 300 gives 250 and 50, since 300 = (250 - 249) * 250 + 50.
        field = {n / 250 + 249, n % 250};
    }
    if (1 + static_cast<int32_t>(field.size()) + n > size.DataCodewords) {
        // The 0 stands for "up to the end of the symbol", so it is valid only when no padding
        // follows.
        if (sizeIndex == kLargest && 2 + n == size.DataCodewords) {
            field = {0};  // the data end exactly at the end of the symbol
        } else {
            throw InvalidCodeException("Data Matrix " + std::to_string(size.Rows) + "x" +
                                       std::to_string(size.Columns) + " holds " +
                                       std::to_string(size.DataCodewords) + " data codewords, not " +
                                       std::to_string(1 + field.size() + bytes.size()) + ".");
        }
    }
    std::vector<int32_t> out;
    out.reserve(1 + field.size() + bytes.size());
    out.push_back(231);
    // The current length plus 1 is the position of the codeword being added. The 231 at position 1
    // stays as it is, and scrambling starts with the length field at position 2.
    for (int32_t v : field) out.push_back(Randomise255(v, static_cast<int32_t>(out.size()) + 1));
    // Each character carries one byte, in its low 8 bits.
    for (char16_t b : bytes) out.push_back(Randomise255(b & 0xFF, static_cast<int32_t>(out.size()) + 1));
    return out;
}

// The first pad, 129, marks the end of the data and is written plainly; those after it vary with
// their position. Position 3 gives 447 % 253 = 194, then 129 + 194 + 1 = 324, less 254 is 70. Data
// that fill the symbol get no pad at all.
void DataMatrixPlacement::AddPadding(std::vector<int32_t>& codewords, int32_t capacity) {
    if (static_cast<int32_t>(codewords.size()) >= capacity) return;
    codewords.push_back(129);
    while (static_cast<int32_t>(codewords.size()) < capacity) {
        const int32_t position = static_cast<int32_t>(codewords.size()) + 1;
        int32_t v = 129 + (149 * position) % 253 + 1;
        if (v > 254) v -= 254;
        codewords.push_back(v);
    }
}

int32_t DataMatrixPlacement::GfMultiply(int32_t a, int32_t b) {
    // Zero has no logarithm, so it must be handled before the lookup.
    if (a == 0 || b == 0) return 0;
    // GF(256) with the primitive polynomial 301.
    const GaloisField& f = GaloisField::DataMatrix();
    // A product is the sum of the logarithms, modulo 255 because the powers repeat after 255
    // steps.
    return f.Exp((f.Log(a & 0xFF) + f.Log(b & 0xFF)) % 255);
}

int32_t DataMatrixPlacement::GfMultiplyByPower(int32_t a, int32_t power) {
    if (a == 0) return 0;
    // The second modulo brings negative powers into 0 to 254: -1 becomes 254.
    const int32_t p = ((power % 255) + 255) % 255;
    const GaloisField& f = GaloisField::DataMatrix();
    return f.Exp((f.Log(a & 0xFF) + p) % 255);
}

// Multiplies the factors in one at a time. Degree 1 gives {2, 1}, and degree 2 gives {8, 6, 1},
// that is x^2 + 6x + 8, lowest power first.
std::vector<int32_t> DataMatrixPlacement::GeneratorPolynomial(int32_t degree) {
    if (degree < 1 || degree > 254) ThrowArgumentOutOfRange("degree", "A generator degree is 1..254.");
    std::vector<int32_t> g = {1};  // coefficient of x^j at index j
    for (int32_t i = 1; i <= degree; ++i) {
        // g * (x + a^i)
        std::vector<int32_t> next(g.size() + 1, 0);
        for (size_t j = 0; j < g.size(); ++j) {
            // The first line is the product with x, the second the product with a^i. Addition in
            // this field is XOR, so both can be gathered in the same array.
            next[j + 1] ^= g[j];
            next[j] ^= GfMultiplyByPower(g[j], i);
        }
        g = std::move(next);
    }
    return g;
}

// The data must already be padded to the symbol's full capacity, since their length decides where
// the check words start.
std::vector<int32_t> DataMatrixPlacement::AddErrorCorrection(const std::vector<int32_t>& data, int32_t ecCount,
                                                             int32_t blocks) {
    // Testing blocks first also keeps a count of 0 away from the modulo.
    if (blocks <= 0 || ecCount % blocks != 0) throw BarcodeException("Data Matrix error-correction blocks do not divide.");
    const int32_t e = ecCount / blocks;
    const int32_t capacity = static_cast<int32_t>(data.size());
    std::vector<int32_t> out(data);
    out.resize(static_cast<size_t>(capacity) + static_cast<size_t>(ecCount), 0);
    // prod (x + a^i), i = 1 .. e, as GeneratorPolynomial gives.
    ReedSolomonEncoder encoder(GaloisField::DataMatrix(), 1);
    std::vector<int32_t> block;
    for (int32_t b = 0; b < blocks; ++b) {
        block.clear();
        // Data codewords are dealt to the blocks in turn. With 1558 codewords and 10 blocks,
        // blocks 0 to 7 get 156 and blocks 8 and 9 get 155.
        for (int32_t p = b; p < capacity; p += blocks) block.push_back(data[static_cast<size_t>(p)]);
        const bool hasData = !block.empty();  // no data: check words of zeros
        // The zeros at the end are the room for the e check words.
        block.resize(block.size() + static_cast<size_t>(e), 0);
        if (hasData) encoder.Encode(block, e);
        const int32_t* ecc = block.data() + (block.size() - static_cast<size_t>(e));  // highest order first
        // The codewords continue the round robin of the data: position p
        // belongs to block p mod B. Only 144 x 144 has C mod B != 0, so there
        // block 8's codewords come first.
        const int32_t offset = ((b - capacity) % blocks + blocks) % blocks;
        // With those 1558 codewords, block 8 has offset 0 and block 0 has offset 2.
        for (int32_t k = 0; k < e; ++k) {
            out[static_cast<size_t>(capacity + offset + k * blocks)] = ecc[k];
        }
    }
    return out;
}

// ASCII data are encoded first, because their length is known only afterwards. Base 256 data are
// just counted, as their length field depends on the size chosen.
DataMatrixPlacement::Symbol DataMatrixPlacement::BuildCodewords(int32_t rows, int32_t columns, int32_t encodation,
                                                                std::u16string_view text) {
    std::vector<int32_t> codewords;
    int32_t count;
    if (encodation == DataMatrixEncodation::kBase256) {
        // The clamp keeps a huge length from wrapping to a small or negative number, so
        // EstimateBase256 refuses it.
        count = EstimateBase256(static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX)));
    } else {
        codewords = EncodeAscii(text);
        count = static_cast<int32_t>(codewords.size());
    }
    const int32_t index = ChooseSize(rows, columns, count);
    if (index < 0) {
        throw InvalidCodeException("The data need " + std::to_string(count) +
                                   " codewords; the largest Data Matrix symbol holds 1558.");
    }
    const DataMatrixSize& size = DataMatrixSymbolSizes::All()[static_cast<size_t>(index)];
    // Matters for a requested size; one chosen automatically has enough room.
    if (size.DataCodewords < count) {
        throw InvalidCodeException("The data need " + std::to_string(count) + " codewords; Data Matrix " +
                                   std::to_string(size.Rows) + "x" + std::to_string(size.Columns) + " holds " +
                                   std::to_string(size.DataCodewords) + ".");
    }
    if (encodation == DataMatrixEncodation::kBase256) codewords = EncodeBase256(text, index);
    // Padding has to come before the error correction, which covers the pads too.
    AddPadding(codewords, size.DataCodewords);
    return {index, AddErrorCorrection(codewords, size.EcCodewords, size.Blocks)};
}

// Returns the symbol as text, one line per module row, with a line break after the last row as
// well.
std::u16string DataMatrixPlacement::Build(int32_t rows, int32_t columns, int32_t encodation, std::u16string_view text) {
    const Symbol symbol = BuildCodewords(rows, columns, encodation, text);
    const DataMatrixSize& size = DataMatrixSymbolSizes::All()[static_cast<size_t>(symbol.SizeIndex)];
    // The codewords are placed on the joined data regions alone. The finder patterns are added
    // afterwards, which brings the lines to the full symbol size.
    DataMatrixPlacement placement(size.RegionsVertical * size.RegionRows, size.RegionsHorizontal * size.RegionColumns);
    placement.PlaceCodewords(symbol.Codewords);
    const auto lines =
        placement.AddFinderPatterns(size.RegionsVertical, size.RegionsHorizontal, size.RegionRows, size.RegionColumns);
    std::u16string out;
    out.reserve(static_cast<size_t>(size.Rows) * static_cast<size_t>(size.Columns + 1));
    for (const auto& line : lines) {
        out.append(line.begin(), line.end());
        out += u'\n';
    }
    return out;
}

}  // namespace zelkar::generation
