/*
 * Declares the symbol type, the stateless functions that build a symbol, and the renderer that
 * connects them to the barcode engine. The builder knows nothing of options or text: it takes
 * bytes, a percentage and a layer count and returns an AztecSymbol. AztecEncoder supplies these
 * from the text and its Options, and scales the matrix that comes back.
 */
#pragma once
// Aztec Code (ISO/IEC 24778): symbol size choice, bit stuffing, check words,
// mode message, data layers, bull's-eye, orientation marks, reference grid.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "generation/core/barcode_renderer.hpp"
#include "generation/matrix/aztec_bits.hpp"
#include "symbology/aztec_tables.hpp"

namespace zelkar::generation {

// The fields describe one finished symbol: Matrix is Size by Size modules, and DataWords counts
// the words after stuffing, without the check words.
struct AztecSymbol {
    bool Compact = false;
    int32_t Size = 0;
    int32_t Layers = 0;
    int32_t DataWords = 0;
    AztecBitMatrix Matrix{1, 1};
};

// The steps are separate static functions without shared state; Encode calls them in the order
// they depend on each other.
struct AztecSymbolBuilder {
    static int32_t WordSizeByLayers(int32_t layers) { return AztecTables::WordSizeByLayers(layers); }
    static int32_t Capacity(bool compact, int32_t layers) { return AztecTables::Capacity(compact, layers); }
    static int32_t MatrixSize(bool compact, int32_t layers) { return AztecTables::MatrixSize(compact, layers); }

    static AztecSymbol Encode(const std::vector<uint8_t>& data, int32_t minEccPercent, int32_t userLayers);
    static AztecBitArray StuffDataWords(const AztecBitArray& bits, int32_t wordSize);
    // The bits must be a multiple of wordSize long, else this throws.
    static AztecBitArray AppendCheckWords(const AztecBitArray& bits, int32_t totalBits, int32_t wordSize);
    static std::vector<int32_t> PackWords(const AztecBitArray& bits, int32_t wordSize, int32_t totalWords);
    static const GaloisField& FieldForWordSize(int32_t w) { return AztecTables::FieldForWordSize(w); }
    static AztecBitArray BuildModeMessage(bool compact, int32_t layers, int32_t dataWords);
    static void PlaceModeMessage(AztecBitMatrix& matrix, bool compact, int32_t size, const AztecBitArray& mode);
    // The size is the distance from the centre to the orientation marks: 5 for compact symbols, 7
    // for full ones.
    static void DrawFinder(AztecBitMatrix& matrix, int32_t centre, int32_t size);
};

class AztecEncoder : public BarcodeRenderer {
public:
    // Option keys.
    static constexpr int32_t kErrorCorrectionKey = 3;
    static constexpr int32_t kCharacterSetKey = 4;
    static constexpr int32_t kLayersKey = 15;

    explicit AztecEncoder(GeneratorEngine& engine);

    // The text passes unchanged, because characters outside ISO-8859-1 are handled by TextBytes.
    std::u16string FilterInput(const std::u16string& text) override { return text; }
    std::u16string Encode(const std::u16string& text) override;
    void ComputeBarHeight() override;

    // The name of the default character set.
    static const std::string& DefaultCharacterSet();
    // The bytes of a text: ISO-8859-1 when every character is below 256,
    // else UTF-8.
    static std::vector<uint8_t> TextBytes(std::u16string_view text, const std::string& characterSet);

    // The options may be null, which selects the defaults.
    static AztecBitMatrix Generate(std::u16string_view text, SymbologyType flag, int32_t width, int32_t height,
                                   const std::map<int32_t, std::string>* options);
    static AztecBitMatrix GenerateSymbol(std::u16string_view text, SymbologyType flag, int32_t width, int32_t height,
                                         const std::string& characterSet, int32_t eccPercent, int32_t layers);
    static AztecBitMatrix RenderMatrix(const std::optional<AztecSymbol>& symbol, int32_t width, int32_t height);

    // Numbers are held as decimal text under the keys above and parsed at each Encode, so a change
    // applies to the next symbol.
    std::map<int32_t, std::string> Options;
};

}  // namespace zelkar::generation
