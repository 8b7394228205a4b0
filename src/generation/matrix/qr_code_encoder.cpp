/*
 * Turns a text into the module pattern of a QR Code symbol. Encode stores the text as byte-sized
 * characters, then BuildSymbol settles the mode, picks a version, makes the bit stream, adds error
 * correction and places the bits in the matrix under a mask. The steps share the object's state
 * and depend on their order: the version needs the resolved mode and text length, and the block
 * layout needs the version. QrSymbolBuilder and the tables supply the symbol rules, while the
 * splitting and interleaving of blocks happens here.
 */
#include "generation/matrix/qr_code_encoder.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "generation/core/generation_errors.hpp"
#include "generation/matrix/reed_solomon_encoder.hpp"
#include "symbology/qr_tables.hpp"

namespace zelkar::generation {

using T = QrEncoderTables;

QrCodeEncoder::QrCodeEncoder(GeneratorEngine& engine)
    : BarcodeRenderer(engine), ErrorCorrectionLevel(Engine.QRCodeECL), DataMode(Engine.QRCodeDataMode) {}

std::u16string QrCodeEncoder::Encode(const std::u16string& text) {
    SetDisplayText(text);
    SetText(text);
    BuildSymbol();
    return QrSymbolBuilder::ToPattern(Modules);
}

// Equal height and width make the modules square, so ModuleWidth must be set before this runs.
void QrCodeEncoder::ComputeBarHeight() { LayoutInfo.BarHeight = LayoutInfo.ModuleWidth; }

// One character above 255 sends the whole text through the encoding. In UTF-8 an é then takes two
// bytes, while in a text without such characters it stays the single value 233.
std::u16string QrCodeEncoder::ToByteText(const std::u16string& text) const {
    const bool wide = std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 255; });
    if (!wide) return text;
    const auto bytes = (Engine.Encoding ? *Engine.Encoding : TextEncoding::Utf8()).GetBytes(text);
    return std::u16string(bytes.begin(), bytes.end());
}

void QrCodeEncoder::SetText(const std::u16string& text) {
    Text = ToByteText(text);
    if (Text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        throw InvalidCodeException("The text is too long for QR Code.");
    }
    // The length counts converted bytes, not the characters passed in; the capacity test and the
    // version choice both use it.
    TextLength = static_cast<int32_t>(Text.size());
}

void QrCodeEncoder::BuildSymbol() {
    T::CheckLevel(ErrorCorrectionLevel);
    // The resolved mode replaces the setting, because capacity, version and bit stream must all be
    // based on the same mode.
    DataMode = QrSymbolBuilder::ResolveMode(DataMode, Text);
    if (TextLength > 0) QrSymbolBuilder::CheckCapacity(DataMode, ErrorCorrectionLevel, TextLength);
    Version = QrSymbolBuilder::ChooseVersion(DataMode, TextLength, ErrorCorrectionLevel);
    if (Version < 1 || Version > 40) throw InvalidCodeException("The data do not fit a QR Code symbol.");
    const std::u16string bits = QrSymbolBuilder::BuildBitStream(DataMode, Version, ErrorCorrectionLevel, Text);
    const int32_t size = T::SymbolSize(Version);
    Modules = QrSymbolBuilder::NewMatrix(size);
    Assigned = QrSymbolBuilder::NewMatrix(size);
    // The stream holds data bits alone. This call adds the check codewords and brings it to the
    // version's total.
    CodewordBits = InterleaveBlocks(bits, QrVersionTable::Instance().TotalCodewords(Version),
                                    T::DataCodewords(Version, ErrorCorrectionLevel),
                                    T::BlockCount(Version, ErrorCorrectionLevel));
    // A ForcedMask from 0 to 7 is used as it is; other values leave the choice to ChooseMask.
    Mask = ForcedMask >= 0 && ForcedMask <= 7
               ? ForcedMask
               : ChooseMask(CodewordBits, ErrorCorrectionLevel, Version);
    QrSymbolBuilder::BuildMatrix(CodewordBits, ErrorCorrectionLevel, Version, Mask, Modules, Assigned);
}

// Blocks share one check length, and the longer data blocks come last. For total 134, data 62 and
// 4 blocks, two are long, the short size is 15 and ec is 33 - 15 = 18, giving 15, 15, 16, 16. The
// sizes add up to data only if total and data leave the same remainder by blocks.
QrCodeEncoder::BlockSize QrCodeEncoder::BlockSizes(int32_t total, int32_t data, int32_t blocks, int32_t index) {
    if (blocks <= 0 || index < 0 || index >= blocks) {
        throw BarcodeException("QR Code block " + std::to_string(index) + " of " + std::to_string(blocks) + ".");
    }
    const int32_t longBlocks = total % blocks;
    const int32_t shortData = data / blocks;
    const int32_t ec = total / blocks - shortData;
    return {index < blocks - longBlocks ? shortData : shortData + 1, ec};
}

std::vector<uint8_t> QrCodeEncoder::ComputeErrorCorrection(const std::vector<uint8_t>& data, int32_t n) {
    ReedSolomonEncoder cache(GaloisField::QrCode(), 0);
    std::vector<int32_t> codewords(data.begin(), data.end());
    // The n zeros make room for the check codewords, which are read back from the tail after
    // Encode.
    codewords.resize(data.size() + static_cast<size_t>(n), 0);
    cache.Encode(codewords, n);
    return std::vector<uint8_t>(codewords.end() - n, codewords.end());
}

std::u16string QrCodeEncoder::InterleaveBlocks(std::u16string_view bits, int32_t total, int32_t data, int32_t blocks) {
    if (static_cast<size_t>(data) != (bits.size() + 7) / 8) {
        throw BarcodeException("The QR Code bit stream does not fill the data codewords.");
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(data), 0);
    for (size_t i = 0; i < bits.size(); ++i) {
        // The first bit of the stream becomes the highest bit of its byte.
        if (bits[i] == u'1') bytes[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
    }
    std::vector<std::vector<uint8_t>> dataBlocks, ecBlocks;
    size_t offset = 0;
    size_t longestData = 0, longestEc = 0;
    for (int32_t i = 0; i < blocks; ++i) {
        const BlockSize s = BlockSizes(total, data, blocks, i);
        if (offset + static_cast<size_t>(s.Data) > bytes.size()) {
            throw BarcodeException("The QR Code blocks exceed the data codewords.");
        }
        std::vector<uint8_t> block(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                                   bytes.begin() + static_cast<std::ptrdiff_t>(offset + static_cast<size_t>(s.Data)));
        offset += static_cast<size_t>(s.Data);
        ecBlocks.push_back(ComputeErrorCorrection(block, s.Ec));
        dataBlocks.push_back(std::move(block));
        longestData = std::max(longestData, dataBlocks.back().size());
        longestEc = std::max(longestEc, ecBlocks.back().size());
    }
    std::u16string out;
    out.reserve(static_cast<size_t>(total) * 8);
    auto write = [&out](uint8_t b) {
        for (int k = 7; k >= 0; --k) out += ((b >> k) & 1) ? u'1' : u'0';
    };
    // Codewords are taken across the blocks: the first of each block, then the second, and so on.
    // With sizes 15, 15, 16, 16 the last round writes from the two long blocks only.
    for (size_t i = 0; i < longestData; ++i) {
        for (const auto& b : dataBlocks) {
            if (i < b.size()) write(b[i]);
        }
    }
    // Check codewords follow after all the data, interleaved in the same way.
    for (size_t i = 0; i < longestEc; ++i) {
        for (const auto& b : ecBlocks) {
            if (i < b.size()) write(b[i]);
        }
    }
    return out;
}

int32_t QrCodeEncoder::ChooseMask(std::u16string_view bits, int32_t level, int32_t version) {
    return QrSymbolBuilder::BestMask(bits, level, version);
}

}  // namespace zelkar::generation
