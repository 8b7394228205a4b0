/*
 * Turns a sampled module grid into codewords. ReadDataBits takes the data mask off a copy of the
 * grid, has FunctionPatternMask mark the modules that carry no data, and walks the rest in
 * two-column strips from the right edge. The version fixes both the map and the codeword count, so
 * a grid of another size is refused before the walk.
 */
#include "recognition/qr/qr_decoder.hpp"

#include "recognition/qr/qr_tables.hpp"
#include "symbology/qr_tables.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

void QrDecoder::ApplyMask(int32_t mask, GrayImage& grid) {
    if (mask < 0 || mask > 7) return;
    for (int32_t i = 0; i < grid.Height; ++i) {
        for (int32_t j = 0; j < grid.Width; ++j) {
            if (!QrEncoderTables::MaskInverts(mask, i, j)) continue;
            uint8_t& cell = grid.Pixels.at(static_cast<size_t>(j) + static_cast<size_t>(i) * static_cast<size_t>(grid.Width));
            // Only the low bit counts: 1 becomes 0, and 0 becomes 1.
            cell = static_cast<uint8_t>(1 - (cell & 1));
        }
    }
}

void QrDecoder::MarkRegion(GrayImage& grid, int32_t firstRow, int32_t firstColumn, int32_t rows, int32_t columns) {
    for (int32_t r = firstRow; r < firstRow + rows; ++r)
        for (int32_t c = firstColumn; c < firstColumn + columns; ++c)
            if (r >= 0 && c >= 0 && r < grid.Height && c < grid.Width)
                grid.Pixels[static_cast<size_t>(c) + static_cast<size_t>(r) * static_cast<size_t>(grid.Width)] = 1;
}

std::vector<int32_t> QrDecoder::AlignmentCentresOf(int32_t version) {
    std::vector<int32_t> centres;
    for (int32_t c : QrTables::AlignmentCentres(version)) {
        if (c < 0) break;
        centres.push_back(c);
    }
    return centres;
}

GrayImage QrDecoder::FunctionPatternMask(int32_t version) {
    const int32_t d = QrTables::SymbolSize(version);
    GrayImage mask(d, d, 0);
    // Nine is the finder (7), its separator (1) and the format line (1); the other two corners
    // need only 8 along the side that has no format line.
    MarkRegion(mask, 0, 0, 9, 9);
    MarkRegion(mask, 0, d - 8, 9, 8);
    MarkRegion(mask, d - 8, 0, 8, 9);
    const std::vector<int32_t> centres = AlignmentCentresOf(version);
    const size_t n = centres.size();
    for (size_t a = 0; a < n; ++a) {
        for (size_t b = 0; b < n; ++b) {
            // Every pair of centres carries a pattern except the three under finders: three
            // centres give 9 - 3 = 6 patterns.
            const bool onFinder = (a == 0 && b == 0) || (a == 0 && b == n - 1) || (a == n - 1 && b == 0);
            if (!onFinder) MarkRegion(mask, centres[a] - 2, centres[b] - 2, 5, 5);
        }
    }
    // The timing lines fill the gap between the corner regions: for d = 21 that is 4 modules, 9 to
    // 12.
    MarkRegion(mask, 9, 6, d - 17, 1);
    MarkRegion(mask, 6, 9, 1, d - 17);
    if (version >= 7) {
        MarkRegion(mask, 0, d - 11, 6, 3);
        MarkRegion(mask, d - 11, 0, 3, 6);
    }
    return mask;
}

QrDataBits QrDecoder::ReadDataBits(const GrayImage& grid, int32_t version, int32_t mask, int32_t d) {
    GrayImage unmasked = GrayImage::GrayImageCopy(grid);
    ApplyMask(mask, unmasked);
    const GrayImage function = FunctionPatternMask(version);
    // The walk below indexes both grids by d without further bounds checks, so this must come
    // first.
    if (unmasked.Width != d || unmasked.Height != d || function.Width != d)
        throw ArgumentException("The module grid does not match the version.");
    QrDataBits out;
    out.Bytes.assign(static_cast<size_t>(QrTables::TotalCodewords(version)), 0);
    int32_t current = 0, bits = 0;
    bool upward = true;
    for (int32_t c = d - 1; c > 0; c -= 2) {
        // Column 6 is the vertical timing line and belongs to no strip: after columns 8 and 7 come
        // 5 and 4.
        if (c == 6) c = 5;
        for (int32_t k = 0; k < d; ++k) {
            const int32_t row = upward ? d - 1 - k : k;
            for (int32_t column = c; column >= c - 1; --column) {
                const size_t at = static_cast<size_t>(column) + static_cast<size_t>(row) * static_cast<size_t>(d);
                if (function.Pixels[at] != 0) continue;
                current = (current << 1) | (unmasked.Pixels[at] & 1);
                if (++bits == 8) {
                    if (out.Count < static_cast<int32_t>(out.Bytes.size()))
                        out.Bytes[static_cast<size_t>(out.Count++)] = static_cast<uint8_t>(current);
                    current = 0;
                    bits = 0;
                }
            }
        }
        upward = !upward;
    }
    return out;
}

}  // namespace zelkar::recognition
