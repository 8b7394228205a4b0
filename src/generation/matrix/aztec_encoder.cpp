/*
 * Turns a text into an Aztec symbol and draws it as a grid of modules. AztecEncoder::Encode hands
 * its options to Generate, which parses them and calls GenerateSymbol; that makes bytes of the
 * text, has AztecSymbolBuilder::Encode build the symbol and lets RenderMatrix scale it. The
 * builder works in a fixed order: high-level bits, symbol size, stuffing, check words, then the
 * modules. Stuffing depends on the word size, which depends on the layer count, so choosing the
 * size and stuffing are done together.
 */
#include "generation/matrix/aztec_encoder.hpp"

#include <algorithm>
#include <cstdlib>

#include "generation/core/generation_errors.hpp"
#include "generation/matrix/aztec_high_level_encoder.hpp"
#include "generation/matrix/reed_solomon_encoder.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::generation {

namespace {

// A missing or empty option gives the fallback. Signs are kept, so "-2" for the layers reaches the
// builder as a request for a compact symbol with two layers.
int32_t ParseOption(const std::map<int32_t, std::string>& options, int32_t key, int32_t fallback) {
    const auto it = options.find(key);
    if (it == options.end() || it->second.empty()) return fallback;
    return static_cast<int32_t>(std::strtol(it->second.c_str(), nullptr, 10));
}

}  // namespace

// ---- Symbol builder -------------------------------------------------------------

AztecBitArray AztecSymbolBuilder::StuffDataWords(const AztecBitArray& bits, int32_t w) {
    // Cuts the bits into words of w bits so that no word is all zeros or all ones. The result is a
    // whole number of words, which AppendCheckWords requires, and is never shorter than the input.
    AztecBitArray out;
    const int32_t n = bits.Size();
    // The mask covers all bits of a word but the lowest: 111110 for w = 6.
    const uint32_t mask = (1u << w) - 2u;
    for (int32_t i = 0; i < n;) {
        uint32_t word;
        if (i + w <= n) {
            word = bits.GetBits(i, w);
        } else {
            // Bits past the end count as 1.
            const int32_t have = n - i;
            // With w = 6 and the two bits 10 left, the word becomes 101111.
            word = bits.GetBits(i, have) << (w - have) | ((1u << (w - have)) - 1u);
        }
        // The upper w - 1 bits are all ones, so a 0 is put in the last place. The input bit that
        // stood there has not been written, and the step of w - 1 reads it again as the start of
        // the next word: 111111 gives 111110 and leaves its last 1.
        if ((word & mask) == mask) {
            out.AppendBits(word & mask, w);
            i += w - 1;
        } else if ((word & mask) == 0) {
            // The same for zeros, with a 1 put in: 000000 gives 000001.
            out.AppendBits(word | 1u, w);
            i += w - 1;
        } else {
            out.AppendBits(word, w);
            i += w;
        }
    }
    return out;
}

// Words after the data stay 0 and are the room for the check words, so totalWords must be at least
// the number of data words.
std::vector<int32_t> AztecSymbolBuilder::PackWords(const AztecBitArray& bits, int32_t w, int32_t totalWords) {
    std::vector<int32_t> words(static_cast<size_t>(totalWords), 0);
    const int32_t n = bits.Size() / w;
    for (int32_t i = 0; i < n; ++i) words[static_cast<size_t>(i)] = static_cast<int32_t>(bits.GetBits(i * w, w));
    return words;
}

AztecBitArray AztecSymbolBuilder::AppendCheckWords(const AztecBitArray& bits, int32_t totalBits, int32_t w) {
    if (bits.Size() % w != 0) throw InvalidOperationException("The stuffed bits do not fill whole code words.");
    const int32_t totalWords = totalBits / w;
    std::vector<int32_t> words = PackWords(bits, w, totalWords);
    ReedSolomonEncoder rs(FieldForWordSize(w), 1);
    // The check words take all the space the data leave, so a symbol with room to spare gets more
    // than the requested percentage.
    rs.Encode(words, totalWords - bits.Size() / w);
    AztecBitArray out;
    // Bits that cannot fill a word become zeros in front of the first one. For 104 bits and 6-bit
    // words that is 2 zeros, then 17 words.
    out.AppendBits(0, totalBits % w);
    for (int32_t word : words) out.AppendBits(static_cast<uint32_t>(word), w);
    return out;
}

// Both numbers are stored less one, so the compact form can state 1 to 4 layers and 1 to 64 data
// words, the full form 1 to 32 and 1 to 2048. Compact with 2 layers and 20 words gives 01 and
// 010011, read as the 4-bit words 0101 and 0011; 5 check words fill up the 28 bits. The full form
// has 4 data and 6 check words.
AztecBitArray AztecSymbolBuilder::BuildModeMessage(bool compact, int32_t layers, int32_t dataWords) {
    AztecBitArray mode;
    if (compact) {
        mode.AppendBits(static_cast<uint32_t>(layers - 1), 2);
        mode.AppendBits(static_cast<uint32_t>(dataWords - 1), 6);
        return AppendCheckWords(mode, 28, 4);
    }
    mode.AppendBits(static_cast<uint32_t>(layers - 1), 5);
    mode.AppendBits(static_cast<uint32_t>(dataWords - 1), 11);
    return AppendCheckWords(mode, 40, 4);
}

// The message runs clockwise round the bull's-eye from the top left: top, right, bottom, left. The
// indexes 20 - i and 27 - i count down because the bottom is filled from right to left and the
// left side upwards.
void AztecSymbolBuilder::PlaceModeMessage(AztecBitMatrix& m, bool compact, int32_t size, const AztecBitArray& mode) {
    const int32_t c = size / 2;
    if (compact) {
        for (int32_t i = 0; i < 7; ++i) {
            const int32_t o = c - 3 + i;
            if (mode.Get(i)) m.Set(o, c - 5);
            if (mode.Get(i + 7)) m.Set(c + 5, o);
            if (mode.Get(20 - i)) m.Set(o, c + 5);
            if (mode.Get(27 - i)) m.Set(c - 5, o);
        }
    } else {
        for (int32_t i = 0; i < 10; ++i) {
            // The term i / 5 leaves out the centre line, which belongs to the reference grid: i =
            // 4 lands on c - 1 and i = 5 on c + 1.
            const int32_t o = c - 5 + i + i / 5;
            if (mode.Get(i)) m.Set(o, c - 7);
            if (mode.Get(i + 10)) m.Set(c + 7, o);
            if (mode.Get(29 - i)) m.Set(o, c + 7);
            if (mode.Get(39 - i)) m.Set(c - 7, o);
        }
    }
}

void AztecSymbolBuilder::DrawFinder(AztecBitMatrix& m, int32_t c, int32_t s) {
    // Squares of even radius are dark, and the odd ones between them stay light: radius 0, 2 and 4
    // for s = 5, and also 6 for s = 7.
    for (int32_t i = 0; i < s; i += 2) {
        for (int32_t j = c - i; j <= c + i; ++j) {
            m.Set(j, c - i);
            m.Set(j, c + i);
            m.Set(c - i, j);
            m.Set(c + i, j);
        }
    }
    // The orientation marks differ in each corner: three modules top left, two top right, one
    // bottom right and none bottom left. A reader can tell rotation and mirroring from them.
    m.Set(c - s, c - s);
    m.Set(c - s + 1, c - s);
    m.Set(c - s, c - s + 1);
    m.Set(c + s, c - s);
    m.Set(c + s, c - s + 1);
    m.Set(c + s, c + s - 1);
}

// A userLayers of 0 searches for a size, a negative value asks for a compact symbol and a positive
// one for a full symbol with that many layers. Data that do not fit raise an ArgumentException.
AztecSymbol AztecSymbolBuilder::Encode(const std::vector<uint8_t>& data, int32_t percent, int32_t userLayers) {
    // No byte costs less than 2.5 bits (two punctuation characters in one
    // 5-bit code): longer data cannot fit the largest symbol, which the search
    // below would find only after encoding all of it.
    if (userLayers == 0 && static_cast<int64_t>(data.size()) * 5 > int64_t{2} * Capacity(false, 32)) {
        throw ArgumentException("The data is too large for an Aztec symbol.");
    }
    const AztecBitArray bits = AztecHighLevelEncoder::Encode(data);
    // The percentage is taken of the bits before stuffing, and 11 bits are added: 150 bits at 33
    // percent need 49 + 11 = 60 check bits. The product is formed in 64 bits so that it cannot
    // overflow before the division.
    const int32_t eccBits = static_cast<int32_t>(static_cast<int64_t>(bits.Size()) * percent / 100 + 11);
    const int64_t needed = static_cast<int64_t>(bits.Size()) + eccBits;

    bool compact = false;
    int32_t layers = 0, total = 0, w = 0;
    AztecBitArray stuffed;
    if (userLayers == 0) {
        int32_t stuffedSize = 0;
        // The candidates are compact symbols of 1 to 4 layers, then full ones of 4 to 32. Full
        // symbols of 1 to 3 layers come about only through userLayers.
        for (int32_t i = 0;; ++i) {
            if (i > 32) throw ArgumentException("The data is too large for an Aztec symbol.");
            compact = i <= 3;
            layers = compact ? i + 1 : i;
            total = Capacity(compact, layers);
            // Stuffing never shortens the bits, so a symbol too small for the unstuffed ones can
            // be passed over without stuffing.
            if (needed > total) continue;
            const int32_t ws = WordSizeByLayers(layers);
            // Neighbouring layer counts can share a word size, and the stuffed bits are then used
            // again.
            if (ws != stuffedSize) {
                stuffed = StuffDataWords(bits, ws);
                stuffedSize = ws;
            }
            w = ws;
            const int32_t usable = total - total % w;
            // The compact mode message has 6 bits for the word count and cannot state more than
            // 64.
            if (compact && stuffed.Size() > 64 * w) continue;
            // The size is tested again since stuffing may have added bits.
            if (stuffed.Size() + eccBits <= usable) break;
        }
    } else {
        compact = userLayers < 0;
        layers = std::abs(userLayers);
        if (layers > (compact ? 4 : 32)) {
            throw ArgumentException("Illegal value " + std::to_string(userLayers) + " for Aztec layers.");
        }
        total = Capacity(compact, layers);
        w = WordSizeByLayers(layers);
        const int32_t usable = total - total % w;
        stuffed = StuffDataWords(bits, w);
        // A requested size is not enlarged; the limits are those of the search above.
        if (stuffed.Size() + eccBits > usable || (compact && stuffed.Size() > 64 * w)) {
            throw ArgumentException("The data is too large for the requested Aztec layers.");
        }
    }

    const AztecBitArray message = AppendCheckWords(stuffed, total, w);
    const int32_t dataWords = stuffed.Size() / w;
    const AztecBitArray mode = BuildModeMessage(compact, layers, dataWords);

    // The data are laid out on a square of base modules without grid lines, and map turns its
    // coordinates into those of the real matrix. In a compact symbol, which has no grid, the two
    // are the same.
    const int32_t base = (compact ? 11 : 14) + 4 * layers;
    const int32_t size = MatrixSize(compact, layers);
    std::vector<int32_t> map(static_cast<size_t>(base));
    if (compact) {
        for (int32_t i = 0; i < base; ++i) map[static_cast<size_t>(i)] = i;
    } else {
        const int32_t c0 = base / 2, c = size / 2;
        for (int32_t i = 0; i < c0; ++i) {
            // Skips the centre line and every 16th line from it: i = 14 lies 15 modules from the
            // centre, i = 15 lies 17, and the line at 16 is left to the grid.
            const int32_t off = i + i / 15;
            map[static_cast<size_t>(c0 - i - 1)] = c - off - 1;
            map[static_cast<size_t>(c0 + i)] = c + off + 1;
        }
    }
    auto at = [&](int32_t p) { return map[static_cast<size_t>(p)]; };

    AztecBitMatrix matrix(size, size);
    // Layers are filled from the outside in. Each is a ring two modules thick, made of four strips
    // of 2 * side bits that run anticlockwise from the top left: down the left, along the bottom,
    // up the right, back along the top. A strip stops two modules short of the corner, where the
    // next begins. A compact symbol with one layer has side = 13 and takes 8 * 13 = 104 bits.
    for (int32_t i = 0, offset = 0; i < layers; ++i) {
        const int32_t side = (compact ? 9 : 12) + 4 * (layers - i);
        for (int32_t j = 0; j < side; ++j) {
            for (int32_t k = 0; k < 2; ++k) {
                const int32_t cc = 2 * j + k;
                if (message.Get(offset + cc)) matrix.Set(at(2 * i + k), at(2 * i + j));
                if (message.Get(offset + 2 * side + cc)) matrix.Set(at(2 * i + j), at(base - 1 - 2 * i - k));
                if (message.Get(offset + 4 * side + cc)) matrix.Set(at(base - 1 - 2 * i - k), at(base - 1 - 2 * i - j));
                if (message.Get(offset + 6 * side + cc)) matrix.Set(at(base - 1 - 2 * i - j), at(2 * i + k));
            }
        }
        offset += 8 * side;
    }
    PlaceModeMessage(matrix, compact, size, mode);
    DrawFinder(matrix, size / 2, compact ? 5 : 7);
    if (!compact) {
        const int32_t c = size / 2;
        // A grid line runs wherever the alignment map skips a position, up to
        // and including the last one (base / 2 - 1 a multiple of 15).
        for (int32_t i = 0, g = 0; i <= base / 2 - 1; i += 15, g += 16) {
            // Starting at c % 2 puts the dark modules at even distances from the centre, which
            // agrees with the rings of the bull's-eye that the centre lines cross.
            for (int32_t k = c % 2; k < size; k += 2) {
                matrix.Set(c - g, k);
                matrix.Set(c + g, k);
                matrix.Set(k, c - g);
                matrix.Set(k, c + g);
            }
        }
    }
    return AztecSymbol{compact, size, layers, dataWords, std::move(matrix)};
}

// ---- Encoder ------------------------------------------------------------------

AztecEncoder::AztecEncoder(GeneratorEngine& engine) : BarcodeRenderer(engine) {
    Options[kErrorCorrectionKey] = std::to_string(Engine.AztecErrorCorrection());
    Options[kLayersKey] = std::to_string(Engine.AztecLayers);
}

const std::string& AztecEncoder::DefaultCharacterSet() {
    static const std::string name = "ISO-8859-1";
    return name;
}

std::vector<uint8_t> AztecEncoder::TextBytes(std::u16string_view text, const std::string&) {
    // One character above 255 switches the whole text to UTF-8: an e with acute accent is one byte
    // by itself, but two bytes in a text that also has a euro sign.
    if (std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 255; })) {
        const std::string utf8 = Utf16ToUtf8(text);
        return std::vector<uint8_t>(utf8.begin(), utf8.end());
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size());
    for (char16_t c : text) bytes.push_back(static_cast<uint8_t>(c));
    return bytes;
}

AztecBitMatrix AztecEncoder::Generate(std::u16string_view text, SymbologyType flag, int32_t width, int32_t height,
                                      const std::map<int32_t, std::string>* options) {
    std::string characterSet = DefaultCharacterSet();
    int32_t percent = 33, layers = 0;
    // Without options the symbol gets 33 percent error correction and a size chosen by the search.
    if (options != nullptr) {
        const auto it = options->find(kCharacterSetKey);
        if (it != options->end() && !it->second.empty()) characterSet = it->second;
        percent = ParseOption(*options, kErrorCorrectionKey, 33);
        layers = ParseOption(*options, kLayersKey, 0);
    }
    return GenerateSymbol(text, flag, width, height, characterSet, percent, layers);
}

AztecBitMatrix AztecEncoder::GenerateSymbol(std::u16string_view text, SymbologyType flag, int32_t width,
                                            int32_t height, const std::string& characterSet, int32_t percent,
                                            int32_t layers) {
    if (flag != SymbologyType::Aztec) {
        throw ArgumentException("Can only encode Aztec, but got " + SymbologyTypeName(flag) + ".");
    }
    const std::optional<AztecSymbol> symbol = AztecSymbolBuilder::Encode(TextBytes(text, characterSet), percent, layers);
    return RenderMatrix(symbol, width, height);
}

// Width and height are minimums. The scale is the largest whole number that fits both ways, and
// the symbol is centred: 15 modules in 50 x 40 give m = min(3, 2) = 2, left = 10 and top = 5.
AztecBitMatrix AztecEncoder::RenderMatrix(const std::optional<AztecSymbol>& symbol, int32_t width, int32_t height) {
    if (!symbol) throw InvalidOperationException("There is no Aztec symbol to render.");
    const AztecBitMatrix& in = symbol->Matrix;
    const int32_t w = in.Width(), h = in.Height();
    const int32_t outW = std::max(width, w), outH = std::max(height, h);
    const int32_t m = std::min(outW / w, outH / h);
    if (m == 1 && outW == w && outH == h) return in;
    const int32_t left = (outW - w * m) / 2, top = (outH - h * m) / 2;
    AztecBitMatrix out(outW, outH);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            if (in.Get(x, y)) out.FillRectangle(left + x * m, top + y * m, m, m);
        }
    }
    return out;
}

std::u16string AztecEncoder::Encode(const std::u16string& text) {
    // With 0 for both sizes the matrix keeps one cell per module, as the module pattern needs.
    return Generate(text, Symbology, 0, 0, &Options).ToModulePattern();
}

// Makes the modules square.
void AztecEncoder::ComputeBarHeight() { LayoutInfo.BarHeight = LayoutInfo.ModuleWidth; }

}  // namespace zelkar::generation
