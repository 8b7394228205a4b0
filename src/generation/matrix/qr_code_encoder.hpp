#pragma once
// QR Code model 2 (ISO/IEC 18004): versions 1-40, levels L, M, Q and H, one
// segment in numeric, alphanumeric or byte mode. Text with a character above
// 255 is encoded as its UTF-8 bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "generation/core/barcode_renderer.hpp"
#include "generation/matrix/qr_symbol_builder.hpp"

namespace zelkar::generation {

class QrCodeEncoder : public BarcodeRenderer {
public:
    explicit QrCodeEncoder(GeneratorEngine& engine);

    std::u16string Encode(const std::u16string& text) override;
    void ComputeBarHeight() override;

    // The text to encode: the text itself, or its UTF-8 bytes (one character
    // per byte) when a character is above 255.
    void SetText(const std::u16string& text);
    std::u16string ToByteText(const std::u16string& text) const;
    // Mode, version, bit stream, blocks and error correction, mask, matrix.
    void BuildSymbol();

    struct BlockSize {
        int32_t Data;
        int32_t Ec;
    };
    // Block i of B blocks sharing T total and D data codewords.
    static BlockSize BlockSizes(int32_t total, int32_t data, int32_t blocks, int32_t index);
    // The systematic Reed-Solomon remainder of n codewords.
    static std::vector<uint8_t> ComputeErrorCorrection(const std::vector<uint8_t>& data, int32_t n);
    // Data codewords then error-correction codewords, interleaved by block,
    // as '0'/'1' (8 per codeword).
    static std::u16string InterleaveBlocks(std::u16string_view bits, int32_t total, int32_t data, int32_t blocks);
    // The mask 0..7 of lowest penalty (lowest number on ties).
    int32_t ChooseMask(std::u16string_view bits, int32_t level, int32_t version);

    int32_t ErrorCorrectionLevel;
    int32_t DataMode;
    int32_t Version = 0;
    int32_t Mask = -1;
    std::u16string Text;
    int32_t TextLength = 0;
    QrMatrix Modules;
    QrMatrix Assigned;
    // The interleaved codeword bits of the last symbol.
    std::u16string CodewordBits;
    // Test hook: a mask 0..7 to use instead of the chosen one; -1 chooses.
    int32_t ForcedMask = -1;
};

}  // namespace zelkar::generation
