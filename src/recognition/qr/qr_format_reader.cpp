/*
 * Finds the level, mask and version a located symbol declares by sampling its format and version
 * modules and matching them against code tables. A first pass warps small patches around the three
 * finders; a second samples the whole grid at the estimated side, and runs only if the first match
 * is missing or inexact. Both share the same position lists, used as they are in the 11 x 11
 * corner patches and shifted by side - 11 in the grid. Format and version are then picked
 * separately, each from the pass that came closer.
 */
#include "recognition/qr/qr_format_reader.hpp"

#include <cmath>

#include "recognition/core/binarizer.hpp"
#include "recognition/core/bit_packing.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/qr/qr_finder_geometry.hpp"
#include "recognition/qr/qr_tables.hpp"

namespace zelkar::recognition {

namespace {

using G = QrFinderGeometry;

// An empty copy gives -1, the value that also marks "no code"; the test comes first because
// front() needs at least one packed value.
int32_t Pack(std::span<const uint8_t> bits, int32_t n) {
    if (bits.empty()) return -1;
    return BitPacking::PackToInts(bits, n).front();
}

// A region warped at 5 pixels a module, thresholded and voted.
GrayImage VotedRegion(const QuadrilateralF& quad, const GrayImage& image, int32_t modules, bool bilinear) {
    // At 5 pixels a module the threshold block of 15 spans three modules, and the half window of 1
    // votes over the middle 3 x 3 pixels, keeping each module's blurred rim out of the vote.
    const GrayImage warped = QrGridSampler::WarpRegion(quad, image, modules, modules, 5, bilinear);
    return QrGridSampler::VoteModules(Binarizer::BinarizeAdaptive(warped, 15, 0.05f), modules, modules, 5, 1);
}

}  // namespace

const ModulePositions& QrFormatReader::FormatPositionsMain() {
    // Most significant bit first, as (column, row): eight modules along row 8, then seven up
    // column 8. (6, 8) and (8, 6) are left out because they belong to the timing patterns.
    static const ModulePositions p = {{0, 8}, {1, 8}, {2, 8}, {3, 8}, {4, 8}, {5, 8}, {7, 8}, {8, 8},
                                      {8, 7}, {8, 5}, {8, 4}, {8, 3}, {8, 2}, {8, 1}, {8, 0}};
    return p;
}

const ModulePositions& QrFormatReader::FormatPositionsBottomLeft() {
    // Patch coordinates: row 10 is the symbol's last row. These seven modules, read upwards, are
    // bits 0-6 of the second format copy.
    static const ModulePositions p = {{8, 10}, {8, 9}, {8, 8}, {8, 7}, {8, 6}, {8, 5}, {8, 4}};
    return p;
}

const ModulePositions& QrFormatReader::FormatPositionsTopRight() {
    // The remaining eight bits of the second copy, left to right; column 10 of the patch is the
    // symbol's last column.
    static const ModulePositions p = {{3, 8}, {4, 8}, {5, 8}, {6, 8}, {7, 8}, {8, 8}, {9, 8}, {10, 8}};
    return p;
}

const ModulePositions& QrFormatReader::VersionPositionsTopRight() {
    static const ModulePositions p = [] {
        ModulePositions v;
        // The order is the bit order: (2, 5) holds the highest of the 18 bits and (0, 0) the
        // lowest.
        for (int32_t row = 5; row >= 0; --row)
            for (int32_t column = 2; column >= 0; --column) v.push_back({column, row});
        return v;
    }();
    return p;
}

const ModulePositions& QrFormatReader::VersionPositionsBottomLeft() {
    static const ModulePositions p = [] {
        ModulePositions v;
        // The transpose of the top-right block, so here the column is the outer loop; swapping the
        // loops would scramble the code.
        for (int32_t column = 5; column >= 0; --column)
            for (int32_t row = 2; row >= 0; --row) v.push_back({column, row});
        return v;
    }();
    return p;
}

ModulePositions QrFormatReader::OffsetPositions(const ModulePositions& positions, int32_t dx, int32_t dy) {
    ModulePositions out;
    out.reserve(positions.size());
    for (const auto& [c, r] : positions) out.push_back({c + dx, r + dy});
    return out;
}

int32_t QrFormatReader::LevelOfIndicator(int32_t bits) {
    static constexpr int32_t kLevels[4] = {1, 0, 3, 2};  // 00 M, 01 L, 10 H, 11 Q
    return kLevels[bits & 3];
}

int32_t QrFormatReader::EstimateVersion(float estimate) {
    int32_t best = 1;
    float bestDistance = INFINITY;
    for (int32_t v = 1; v <= 40; ++v) {
        const float d = std::fabs(estimate - static_cast<float>(QrTables::SymbolSize(v)));
        // The strict comparison settles ties: 43 lies 2 from both 41 (version 6) and 45 (version
        // 7) and gives 6. A NaN estimate never compares less and leaves version 1.
        if (d < bestDistance) {
            bestDistance = d;
            best = v;
        }
    }
    return best;
}

std::optional<QrFormatInfo> QrFormatReader::ReadFormatAndVersion(const QrFinderTriple& t, const GrayImage& image) {
    // All three finder pointers are dereferenced without a test, so the triple must be complete.
    const float estimate = G::EstimateDimension(*t.TopLeft, *t.TopRight, *t.BottomLeft).Dimension;
    const int32_t v0 = EstimateVersion(estimate);
    // Symbols below version 7 carry no version information; for them the estimate itself becomes
    // the answer.
    const bool wantVersion = v0 >= 7;
    std::vector<QrFormatMatch> matches;
    if (auto m = MatchFormatAndVersion(SampleFromFinderRegions(t, image), wantVersion)) matches.push_back(*m);
    if (matches.empty() || matches[0].FormatDistance != 0 || (wantVersion && matches[0].VersionDistance != 0)) {
        if (auto m = MatchFormatAndVersion(SampleFromModuleGrid(t, image, QrTables::SymbolSize(v0)), wantVersion))
            matches.push_back(*m);
    }
    if (matches.empty()) return std::nullopt;
    // These pointers are taken only after the last push_back, which could otherwise move the
    // elements. On equal distances the earlier pass is kept.
    const QrFormatMatch* format = &matches[0];
    const QrFormatMatch* version = &matches[0];
    for (const QrFormatMatch& m : matches) {
        if (m.FormatDistance < format->FormatDistance) format = &m;
        if (m.VersionDistance < version->VersionDistance) version = &m;
    }
    QrFormatInfo info;
    // For example, 13 is 01101 in binary: the upper bits 01 give level 0 (L) and the lower bits
    // 101 give mask 5.
    info.Level = LevelOfIndicator(format->Format >> 3);
    info.Mask = format->Format & 7;
    info.Version = wantVersion ? version->Version : v0;
    return info;
}

QrFormatSamples QrFormatReader::SampleFromFinderRegions(const QrFinderTriple& t, const GrayImage& image) {
    const bool bilinear = G::TripleModulesLargeEnough(t);
    QrFormatSamples s;
    const QuadrilateralF topLeft = G::FinderModuleQuad(*t.TopLeft, t.TopLeftCorner, t.TopRightCorner,
                                                       t.BottomLeftCorner, t.BottomRightCorner, 9, 9);
    QrGridSampler::SampleBitsAt(topLeft, image, 9, 9, 5, FormatPositionsMain(), 0, 1, s.Format1, bilinear);
    // The quadrilateral is built from this finder's own corner and then turned by one corner, the
    // top-right one the opposite way. Both patches must end up upright, since the position lists
    // are also used on the whole grid with nothing but an offset.
    const QuadrilateralF bottomLeft = G::RotateQuad(
        G::FinderModuleQuad(*t.BottomLeft, t.BottomLeftCorner, t.TopLeftCorner, t.BottomRightCorner, t.TopRightCorner,
                            11, 11),
        1, true);
    const QuadrilateralF topRight = G::RotateQuad(
        G::FinderModuleQuad(*t.TopRight, t.TopRightCorner, t.BottomRightCorner, t.TopLeftCorner, t.BottomLeftCorner,
                            11, 11),
        1, false);
    const GrayImage bl = VotedRegion(bottomLeft, image, 11, bilinear);
    const GrayImage tr = VotedRegion(topRight, image, 11, bilinear);
    QrGridSampler::ReadBitsAt(bl, FormatPositionsBottomLeft(), 0, s.Format2);
    QrGridSampler::ReadBitsAt(bl, VersionPositionsBottomLeft(), 0, s.VersionBottomLeft);
    // Starts at 7 because the bottom-left patch has filled indices 0-6; the two halves make one
    // 15-bit copy.
    QrGridSampler::ReadBitsAt(tr, FormatPositionsTopRight(), 7, s.Format2);
    QrGridSampler::ReadBitsAt(tr, VersionPositionsTopRight(), 0, s.VersionTopRight);
    return s;
}

QrFormatSamples QrFormatReader::SampleFromModuleGrid(const QrFinderTriple& t, const GrayImage& image, int32_t side) {
    const GrayImage grid = QrGridSampler::SampleModules(
        {t.TopLeftCorner, t.TopRightCorner, t.BottomRightCorner, t.BottomLeftCorner}, image, side, side);
    QrFormatSamples s;
    QrGridSampler::ReadBitsAt(grid, FormatPositionsMain(), 0, s.Format1);
    // With side 21 the offset is 10, so patch position (8, 10) becomes (8, 20) in the last row.
    // Version positions are read at every size, but their bits are ignored below version 7.
    QrGridSampler::ReadBitsAt(grid, OffsetPositions(FormatPositionsBottomLeft(), 0, side - 11), 0, s.Format2);
    QrGridSampler::ReadBitsAt(grid, OffsetPositions(FormatPositionsTopRight(), side - 11, 0), 7, s.Format2);
    QrGridSampler::ReadBitsAt(grid, OffsetPositions(VersionPositionsBottomLeft(), 0, side - 11), 0, s.VersionBottomLeft);
    QrGridSampler::ReadBitsAt(grid, OffsetPositions(VersionPositionsTopRight(), side - 11, 0), 0, s.VersionTopRight);
    return s;
}

std::optional<QrFormatMatch> QrFormatReader::MatchFormatAndVersion(const QrFormatSamples& s, bool wantVersion) {
    std::vector<int32_t> formatCodes;
    for (const QrFormatCode& f : QrTables::FormatCodes()) formatCodes.push_back(f.Code);
    const CodeMatch format = MatchCode({s.Format1, s.Format2}, 15, formatCodes, 2, 3);
    if (format.Code == -1) return std::nullopt;
    QrFormatMatch match;
    for (const QrFormatCode& f : QrTables::FormatCodes())
        if (f.Code == format.Code) {
            match.Format = f.Data;
            break;
        }
    match.FormatDistance = format.Distance;
    if (wantVersion) {
        const CodeMatch version = MatchCode({s.VersionBottomLeft, s.VersionTopRight}, 18, QrTables::VersionCodes(), 3, 4);
        // A wanted version that cannot be matched discards the format match too, so each result
        // handed back is complete.
        if (version.Code == -1) return std::nullopt;
        // The 18-bit code holds the version in its top 6 bits, above 12 check bits.
        match.Version = version.Code >> 12;
        match.VersionDistance = version.Distance;
    }
    return match;
}

CodeMatch QrFormatReader::MatchCode(const std::vector<std::span<const uint8_t>>& copies, int32_t bitCount,
                                    std::span<const int32_t> codes, int32_t hammingLimit, int32_t editLimit) {
    std::vector<int32_t> values;
    for (const auto& copy : copies) values.push_back(Pack(copy, bitCount));
    // Exact matches are sought over all codes first, so a near match early in the table cannot
    // hide an exact one later.
    for (int32_t code : codes)
        for (int32_t v : values)
            if (v == code) return {0, code};
    int32_t best = bitCount, bestCode = -1;
    for (int32_t code : codes) {
        for (int32_t v : values) {
            const int32_t d = ImageOps::HammingDistance(code, v);
            if (d < best) {
                best = d;
                bestCode = code;
            }
        }
        // Equality has been ruled out above, so no later code can beat a distance of 1.
        if (best <= 1) break;
    }
    if (best <= hammingLimit) return {best, bestCode};
    best = bitCount;
    bestCode = -1;
    // A module lost or doubled in sampling shifts all bits after it, which can make the Hamming
    // distance large while the edit distance stays small. This pass compares the unpacked bits, so
    // the copies must hold 0 and 1.
    for (int32_t code : codes) {
        const std::vector<uint8_t> bits = BitPacking::ToBits(code, bitCount);
        for (const auto& copy : copies) {
            const int32_t d = ImageOps::EditDistance(copy, bits);
            if (d < best) {
                best = d;
                bestCode = code;
            }
        }
        if (best <= 1) break;
    }
    if (best <= editLimit) return {best, bestCode};
    return {bitCount, -1};
}

}  // namespace zelkar::recognition
