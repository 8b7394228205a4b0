// Error-correction blocks of QR Code: de-interleaving and correction.
#include <exception>

#include "symbology/galois_field.hpp"
#include "recognition/core/reed_solomon_decoder.hpp"
#include "recognition/qr/qr_decoder.hpp"
#include "recognition/qr/qr_tables.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

int32_t BlockCount(int32_t version, int32_t level) {
    return QrTables::Group1Blocks(version, level) + QrTables::Group2Blocks(version, level);
}

}  // namespace

// Every block of a symbol carries the same number of correction codewords. Version 5 at level Q
// has 72 of them in 4 blocks, so 18 each.
int32_t QrDecoder::EcCodewordsPerBlock(int32_t version, int32_t level) {
    return CheckedDiv(QrTables::EcCodewords(version, level), BlockCount(version, level));
}

// Gives the data length of the short blocks, or of the long ones with roundUp. Version 5 at level
// Q has 134 - 72 = 62 data codewords in 4 blocks: 15 rounded down, 16 rounded up. When the
// division is even both are equal.
int32_t QrDecoder::DataCodewordsPerBlock(int32_t version, int32_t level, bool roundUp) {
    const int32_t n = BlockCount(version, level);
    const int32_t data = QrTables::TotalCodewords(version) - QrTables::EcCodewords(version, level);
    return CheckedDiv(data, n) + (roundUp && CheckedMod(data, n) != 0 ? 1 : 0);
}

std::vector<QrDataBlock> QrDecoder::SplitIntoBlocks(const std::vector<uint8_t>& codewords, int32_t version,
                                                    int32_t level) {
    const int32_t ec = EcCodewordsPerBlock(version, level);
    const int32_t shortData = DataCodewordsPerBlock(version, level, false);
    const int32_t longData = DataCodewordsPerBlock(version, level, true);
    std::vector<QrDataBlock> blocks;
    for (int32_t i = 0; i < QrTables::Group1Blocks(version, level); ++i)
        blocks.push_back({shortData, std::vector<uint8_t>(static_cast<size_t>(shortData + ec))});
    for (int32_t i = 0; i < QrTables::Group2Blocks(version, level); ++i)
        blocks.push_back({longData, std::vector<uint8_t>(static_cast<size_t>(longData + ec))});
    // Short blocks are 0..k: the last one as long as the first.
    const size_t s = blocks.front().Codewords.size();
    // The search ends at block 0 at the latest, since that block has the length looked for. With
    // lengths 33, 33, 34, 34 it gives k = 1.
    size_t k = blocks.size() - 1;
    while (blocks[k].Codewords.size() != s) --k;
    // One running index feeds the three loops below, so their order is the order of the stream:
    // data columns, the extra data codeword of each long block, then correction columns. In the
    // example these take 60, 2 and 72 codewords. Codewords after the last one needed are not read.
    size_t next = 0;
    auto take = [&]() { return CheckedAt(codewords, static_cast<int64_t>(next++)); };
    const size_t dataPart = s - static_cast<size_t>(ec);
    for (size_t m = 0; m < dataPart; ++m)
        for (auto& b : blocks) b.Codewords[m] = take();
    for (size_t b = k + 1; b < blocks.size(); ++b) blocks[b].Codewords[dataPart] = take();
    // A long block's correction part starts one place later, because its extra data codeword
    // occupies index dataPart.
    for (size_t j = dataPart; j < s; ++j)
        for (size_t b = 0; b < blocks.size(); ++b) blocks[b].Codewords[b <= k ? j : j + 1] = take();
    return blocks;
}

std::optional<std::vector<uint8_t>> QrDecoder::CorrectBlock(const std::vector<uint8_t>& codewords, int32_t ec,
                                                            int32_t protection, int32_t mode) {
    // Mode 0 skips correction and returns the block with its correction codewords still attached;
    // ReadCodewords cuts them off in either case.
    if (mode == 0) return codewords;
    static const ReedSolomonDecoder decoder(GaloisField::QrCode());
    const std::vector<int32_t> received(codewords.begin(), codewords.end());
    const std::optional<std::vector<int32_t>> corrected = decoder.TryDecode(received, ec);
    if (!corrected) return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(corrected->size());
    int32_t changed = 0;
    for (size_t i = 0; i < corrected->size(); ++i) {
        out.push_back(static_cast<uint8_t>((*corrected)[i] & 0xFF));
        // Changes in the correction codewords count as well as those in the data. With ec = 7 and
        // protection = 3, two changes pass (4 > 4 is false) and three are refused (6 > 4).
        changed += (*corrected)[i] != received[i];
    }
    // Beyond the block's correction capacity a "correction" is more likely a misdecode.
    if (2 * changed > ec - protection) return std::nullopt;
    return out;
}

std::optional<std::vector<uint8_t>> QrDecoder::ReadCodewords(const std::optional<QrDataBits>& bits, int32_t version,
                                                             int32_t level, int32_t mode) {
    if (!bits) return std::nullopt;
    try {
        const std::vector<QrDataBlock> blocks = SplitIntoBlocks(bits->Bytes, version, level);
        std::vector<uint8_t> out;
        // The data parts are joined in block order, which restores the message order. One block
        // that cannot be corrected makes the whole result none, so no partial message gets out.
        for (const QrDataBlock& block : blocks) {
            const auto corrected =
                CorrectBlock(block.Codewords, static_cast<int32_t>(block.Codewords.size()) - block.DataCount,
                             QrTables::MisdecodeProtection(version, level), mode);
            if (!corrected) return std::nullopt;
            out.insert(out.end(), corrected->begin(), corrected->begin() + block.DataCount);
        }
        return out;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace zelkar::recognition
