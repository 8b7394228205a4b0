/*
 * Turns a located Micro QR symbol into corrected data codewords. The fifteen format bits around
 * the finder come first, because the version and mask they give are needed to size the module grid
 * and to undo its masking. The grid is then sampled in one of two ways, both ending in the same
 * reader, which walks the modules into a flat bit list. Error correction last splits that list by
 * version and level into data and check codewords. Unreadable format bits or an uncorrectable
 * block give none, while a grid of the wrong side throws.
 */
#include "recognition/qr/micro_qr_decoder.hpp"

#include <exception>
#include <span>

#include "recognition/core/binarizer.hpp"
#include "recognition/core/bit_packing.hpp"
#include "recognition/qr/qr_decoder.hpp"
#include "recognition/qr/qr_finder_geometry.hpp"
#include "recognition/qr/qr_format_reader.hpp"
#include "recognition/qr/qr_tables.hpp"

namespace zelkar::recognition {

namespace {

// The corners go round the outline, whereas FinderModuleQuad takes both side ends before the far
// corner.
QuadrilateralF SymbolQuad(const MicroQrGeometry& g) { return {g.FinderCorner, g.SideAEnd, g.FarCorner, g.SideBEnd}; }

// The four Micro QR masks are QR Code masks 1, 4, 6 and 7.
constexpr int32_t kQrMaskOf[4] = {1, 4, 6, 7};

}  // namespace

const ModulePositions& MicroQrDecoder::FormatPositions() {
    // The order matters: swapping the coordinates of entry i gives entry 14 - i, so {1, 8} pairs
    // with {8, 1}. The reversed match in MatchFormatCode relies on this symmetry.
    static const ModulePositions p = {{1, 8}, {2, 8}, {3, 8}, {4, 8}, {5, 8}, {6, 8}, {7, 8}, {8, 8},
                                      {8, 7}, {8, 6}, {8, 5}, {8, 4}, {8, 3}, {8, 2}, {8, 1}};
    return p;
}

std::vector<uint8_t> MicroQrDecoder::SampleFormatBits(const MicroQrGeometry& g, const GrayImage& image) {
    // Nine modules a side reach just far enough to hold row 8 and column 8, where the format bits
    // lie.
    const QuadrilateralF quad =
        QrFinderGeometry::FinderModuleQuad(*g.Finder, g.FinderCorner, g.SideAEnd, g.SideBEnd, g.FarCorner, 9, 9);
    std::vector<uint8_t> bits(15);
    QrGridSampler::SampleBitsAt(quad, image, 9, 9, 5, FormatPositions(), 0, 1, bits,
                                QrFinderGeometry::FinderModulesLargeEnough(g));
    return bits;
}

std::optional<MicroQrFormatInfo> MicroQrDecoder::MatchFormatCode(const std::vector<uint8_t>& bits) {
    std::vector<int32_t> codes;
    for (const QrFormatCode& f : QrTables::MicroFormatCodes()) codes.push_back(f.Code);
    const CodeMatch match = QrFormatReader::MatchCode({std::span<const uint8_t>(bits)}, 15, codes, 2, 5);
    if (match.Code <= 0) return std::nullopt;
    // A mirrored symbol puts its format bits along the other side of the
    // finder, where they read in reverse order: a copy that matches closer
    // reversed is such a symbol, whose data would decode to other content.
    const std::vector<uint8_t> reversed(bits.rbegin(), bits.rend());
    const CodeMatch mirrored = QrFormatReader::MatchCode({std::span<const uint8_t>(reversed)}, 15, codes, 2, 5);
    // On equal distances the symbol counts as not mirrored and is kept.
    if (mirrored.Code > 0 && mirrored.Distance < match.Distance) return std::nullopt;
    int32_t data = -1;
    for (const QrFormatCode& f : QrTables::MicroFormatCodes())
        if (f.Code == match.Code) {
            data = f.Data;
            break;
        }
    if (data < 0) return std::nullopt;
    static constexpr int32_t kVersion[8] = {1, 2, 2, 3, 3, 4, 4, 4};
    static constexpr int32_t kLevel[8] = {0, 0, 1, 0, 1, 0, 1, 2};
    // The upper three of the five data bits pick version and level, the lower two the mask. Data
    // 22 (binary 10110) gives symbol 5, so version 4, level 0 and mask 2.
    const int32_t symbol = data >> 2;
    return MicroQrFormatInfo{kLevel[symbol], data & 3, kVersion[symbol]};
}

std::optional<MicroQrFormatInfo> MicroQrDecoder::ReadFormat(const MicroQrGeometry& g, const GrayImage& image) {
    return MatchFormatCode(SampleFormatBits(g, image));
}

std::vector<uint8_t> MicroQrDecoder::SampleGridBySize(const MicroQrGeometry& g, const MicroQrFormatInfo& format,
                                                      const GrayImage& image) {
    const int32_t side = QrTables::MicroSymbolSize(format.Version);
    const GrayImage grid = QrGridSampler::SampleMicroQrData(SymbolQuad(g), image, side, side, 5,
                                                            QrFinderGeometry::FinderModulesLargeEnough(g));
    return ReadDataBits(grid, format.Version, format.Mask);
}

// Unlike SampleGridBySize, this warps the symbol upright first, thresholds the warped image
// adaptively and lets the pixels of each module vote.
std::vector<uint8_t> MicroQrDecoder::SampleGrid(const MicroQrGeometry& g, const MicroQrFormatInfo& format,
                                                const GrayImage& image) {
    const int32_t side = QrTables::MicroSymbolSize(format.Version);
    const GrayImage warped =
        QrGridSampler::WarpRegion(SymbolQuad(g), image, side, side, 5, QrFinderGeometry::FinderModulesLargeEnough(g));
    const GrayImage grid =
        QrGridSampler::VoteModules(Binarizer::BinarizeAdaptive(warped, 15, 0.05f), side, side, 5, 1);
    return ReadDataBits(grid, format.Version, format.Mask);
}

void MicroQrDecoder::Unmask(GrayImage& grid, int32_t mask) {
    // A mask outside 0 to 3 leaves the grid as it is.
    if (mask >= 0 && mask < 4) QrDecoder::ApplyMask(kQrMaskOf[mask], grid);
}

void MicroQrDecoder::FillRectangle(GrayImage& grid, int32_t column, int32_t row, int32_t columns, int32_t rows) {
    // MarkRegion takes row before column and height before width, so both pairs swap here.
    QrDecoder::MarkRegion(grid, row, column, rows, columns);
}

// Marks the modules that carry no data: the 9 by 9 corner with finder and format bits, and the
// timing patterns along row 0 and column 0. For side 11 that leaves 121 - 81 - 2 - 2 = 36 data
// modules.
GrayImage MicroQrDecoder::FunctionPatternMask(int32_t side) {
    GrayImage mask(side, side, 0);
    FillRectangle(mask, 0, 0, 9, 9);
    FillRectangle(mask, 9, 0, side - 9, 1);
    FillRectangle(mask, 0, 9, 1, side - 9);
    return mask;
}

std::vector<uint8_t> MicroQrDecoder::ReadDataBits(const GrayImage& grid, int32_t version, int32_t mask) {
    const int32_t side = QrTables::MicroSymbolSize(version);
    if (grid.Width != side || grid.Height != side) throw ArgumentException("The module grid does not match the version.");
    GrayImage unmasked = GrayImage::GrayImageCopy(grid);
    Unmask(unmasked, mask);
    const GrayImage function = FunctionPatternMask(side);
    std::vector<uint8_t> bits;
    bits.reserve(static_cast<size_t>(QrTables::MicroDataModules(version)));
    bool upward = true;
    // Column pairs run from the right edge, alternately upward and downward. The side is odd, so
    // the last pair is columns 2 and 1, and column 0, all timing pattern, is not visited.
    for (int32_t right = side - 1; right >= 2; right -= 2, upward = !upward) {
        for (int32_t k = 0; k < side; ++k) {
            const int32_t row = upward ? side - 1 - k : k;
            for (int32_t column = right; column >= right - 1; --column) {
                const size_t at = static_cast<size_t>(column) + static_cast<size_t>(row) * static_cast<size_t>(side);
                // The order of these pushes is the order of the bit stream, so skipped function
                // modules must leave no gap in it.
                if (function.Pixels[at] == 0) bits.push_back(unmasked.Pixels[at] & 1);
            }
        }
    }
    return bits;
}

std::optional<MicroQrCodewords> MicroQrDecoder::ExtractCodewords(const std::vector<uint8_t>& bits, int32_t version,
                                                                 int32_t level, int32_t mode) {
    try {
        const int32_t d = QrTables::MicroDataBits(version, level);
        const int32_t t = QrTables::MicroDataModules(version);
        if (d <= 0 || static_cast<int32_t>(bits.size()) < t) return std::nullopt;
        const std::span<const uint8_t> all(bits);
        std::vector<uint8_t> data = BitPacking::PackToBytes(all.subspan(0, static_cast<size_t>(d)), 8);
        // Check codewords start at bit d, which need not be a multiple of 8: version 1 has 20 data
        // bits, its last data codeword being 4 bits long. Packing both parts in one go would shift
        // the check bytes.
        const std::vector<uint8_t> check =
            BitPacking::PackToBytes(all.subspan(static_cast<size_t>(d), static_cast<size_t>(t - d)), 8);
        std::vector<uint8_t> block = data;
        block.insert(block.end(), check.begin(), check.end());
        const auto corrected = QrDecoder::CorrectBlock(block, static_cast<int32_t>(check.size()),
                                                       QrTables::MicroMisdecodeProtection(version, level), mode);
        if (!corrected) return std::nullopt;
        // The corrected block still ends with the check codewords, so just the leading data bytes
        // are kept.
        data.assign(corrected->begin(), corrected->begin() + static_cast<ptrdiff_t>(data.size()));
        // The bit count goes along because the byte count alone can't show a short last codeword.
        return MicroQrCodewords{std::move(data), d};
    } catch (const std::exception&) {
        // An exception from the tables, packing or correction counts as a failed read.
        return std::nullopt;
    }
}

}  // namespace zelkar::recognition
