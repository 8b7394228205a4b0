/*
 * Reads compact PDF417 symbols from run lengths in two stages. ReadRow turns one pixel row into a
 * left indicator, a symbol row number and the codewords that follow; Decode then gathers such rows
 * into groups, one per presumed symbol. Within a group the indicators vote on the symbol's
 * dimensions and the codewords vote per position, and the winners pass through error correction
 * and the high-level decoder. A group that fails at one of these steps yields no result, and the
 * other groups are still tried.
 */
#include "recognition/pdf417/pdf417_compact_reader.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "recognition/pdf417/pdf417_cluster_tables.hpp"
#include "recognition/pdf417/pdf417_high_level_decoder.hpp"
#include "recognition/pdf417/pdf417_symbol_reader.hpp"
#include "recognition/pdf417/pdf417_tally.hpp"
#include "symbology/bar_code_read_type.hpp"

namespace zelkar::recognition {

namespace {

int32_t MatchInCluster(std::span<const int32_t> runs, size_t at, int32_t clusterIndex) {
    return Pdf417PatternMatcher::Create(runs, Pdf417ClusterTables::ClusterMap(clusterIndex), static_cast<int32_t>(at),
                                        Pdf417SymbolReader::PatternDescriptors()[2])
        .Match(Pdf417MatchKind::Entry);
}

std::shared_ptr<DecodedResult> DecodeGroup(const std::vector<Pdf417CompactRow>& rows) {
    Pdf417Tally rowsBase, level, remainder, columns;
    for (const auto& r : rows) {
        // The indicator modulo 30 carries a different fact in each cluster. Codeword 65 in row 7
        // leaves 5, and as 7 % 3 is 1 that means level 5 / 3 = 1 and remainder 5 % 3 = 2.
        const int32_t c = r.Indicator % 30;
        switch (r.Row % 3) {
            case 0: rowsBase.Count(3 * c + 1); break;
            case 1:
                level.Count(c / 3);
                remainder.Count(c % 3);
                break;
            default: columns.Count(c + 1); break;
        }
    }
    // The row count is split over two clusters: a value of 3 in the first gives 3 * 3 + 1 = 10,
    // and a remainder of 2 makes 12 rows.
    const int32_t symbolRows = rowsBase.Winner(-1) + remainder.Winner(-1);
    const int32_t symbolColumns = columns.Winner(-1);
    const int32_t ecLevel = level.Winner(-1);
    // Both parts of the row count are tested on their own because their sum can hide a missing
    // one: 4 + -1 = 3 would pass as a row count.
    if (rowsBase.Winner(-1) < 1 || remainder.Winner(-1) < 0 || symbolRows < 3 || symbolRows > 90 || symbolColumns < 1 ||
        symbolColumns > 30 || ecLevel < 0 || ecLevel > 8)
        return nullptr;

    const auto w = static_cast<size_t>(symbolColumns);
    std::vector<Pdf417Tally> votes(w * static_cast<size_t>(symbolRows));
    for (const auto& r : rows) {
        // A misread indicator can name a row up to 3 * 30 + 2 = 92, which would index past the
        // votes.
        if (r.Row >= symbolRows) continue;
        for (size_t k = 0; k < r.Codewords.size() && k < w; ++k)
            votes[k + w * static_cast<size_t>(r.Row)].Count(r.Codewords[k]);
    }
    std::vector<int32_t> codewords;
    codewords.reserve(votes.size());
    // A position without a valid winner still needs an entry, or later codewords would shift; the
    // 0 is left to error correction.
    for (const auto& v : votes) codewords.push_back(std::max(v.Winner(-1), 0));
    // The first codeword is the symbol's length descriptor, so it has to be smaller than the
    // number of codewords.
    if (codewords.front() >= static_cast<int32_t>(codewords.size())) return nullptr;
    const auto corrected = Pdf417SymbolReader::CorrectErrors(codewords, ecLevel);
    if (!corrected || corrected->front() < 1) return nullptr;

    Pdf417HighLevelDecoder decoder;
    decoder.Decode(*corrected, 0, corrected->front());
    const std::optional<std::u16string> text = decoder.Text();
    if (decoder.Output().empty() || !text) return nullptr;
    auto result = DecodedResult::FromChars(*text, ReadFlag(BarCodeReadType::Pdf417));
    result->Quality = 100;  // the reader measures no quality
    const auto& top = rows.front();
    const auto& bottom = rows.back();
    // The first and last pixel rows give the box; the longer of the two sets its right edge, since
    // either may have broken off early.
    const int32_t right = std::max(top.End.X, bottom.End.X);
    result->GetPoints() = {top.Start, {right, top.Start.Y}, {right, bottom.Start.Y}, bottom.Start};
    result->SetAngle(Pdf417SymbolReader::ComputeSkewAngle(result->Points()));
    result->RawData = decoder.Output();
    result->MacroPdf417[0] = decoder.SegmentIndex();
    result->MacroPdf417[1] = decoder.FileId();
    result->MacroPdf417[2] = decoder.SegmentCount();
    return result;
}

}  // namespace

std::optional<Pdf417CompactRow> Pdf417CompactReader::ReadRow(std::span<const int32_t> runs, int32_t startIndex,
                                                             int32_t y, float moduleWidth) {
    if (startIndex < 0) return std::nullopt;
    // Skips the eight elements of the start pattern; the left row indicator comes next.
    size_t at = static_cast<size_t>(startIndex) + 8;
    int32_t clusterIndex = -1, indicator = -1;
    for (int32_t c = 0; c < 3 && indicator < 0; ++c) {
        indicator = MatchInCluster(runs, at, c);
        if (indicator >= 0) clusterIndex = c;
    }
    if (indicator < 0) return std::nullopt;
    Pdf417CompactRow row;
    int64_t x = 0;
    for (size_t k = 0; k < static_cast<size_t>(startIndex); ++k) x += runs[k];
    row.Start = {static_cast<int32_t>(x), y};
    for (size_t k = static_cast<size_t>(startIndex); k < at + 8; ++k) x += runs[k];
    row.ModuleWidth = moduleWidth;
    row.Indicator = indicator;
    // Each 30 codewords of the indicator stand for three symbol rows, and the cluster picks one of
    // them: codeword 65 at cluster index 1 gives 3 * 2 + 1 = 7.
    row.Row = 3 * (indicator / 30) + clusterIndex;
    for (at += 8; at + 8 <= runs.size(); at += 8) {
        // All characters of a symbol row share one cluster, so only the indicator's is tried; the
        // first mismatch ends the row.
        const int32_t v = MatchInCluster(runs, at, clusterIndex);
        if (v < 0) break;
        row.Codewords.push_back(v);
        for (size_t k = at; k < at + 8; ++k) x += runs[k];
    }
    row.End = {static_cast<int32_t>(x) - 1, y};
    return row;
}

void Pdf417CompactReader::Decode(std::vector<Pdf417CompactRow> rows, ResultLog& results) {
    // Rows of one symbol share their left edge and follow each other closely.
    std::vector<std::vector<Pdf417CompactRow>> groups;
    for (auto& row : rows) {
        std::vector<Pdf417CompactRow>* home = nullptr;
        for (auto& g : groups) {
            const auto& last = g.back();
            // The limits scale with the wider module: at 3 pixels the left edges may differ by 8
            // and the rows by 32. Only the group's last row is compared, so a slanted edge can
            // drift, and rows are expected from top to bottom.
            const float m = std::max(last.ModuleWidth, row.ModuleWidth);
            if (std::abs(last.Start.X - row.Start.X) <= 2 * m + 2 && row.Start.Y - last.Start.Y <= 10 * m + 2 &&
                std::abs(last.ModuleWidth - row.ModuleWidth) < 0.5f * std::min(last.ModuleWidth, row.ModuleWidth)) {
                home = &g;
                break;
            }
        }
        if (home) {
            home->push_back(std::move(row));
        } else {
            groups.push_back({std::move(row)});
        }
    }
    for (const auto& g : groups) {
        // Row count, error correction level and column count come from three different clusters,
        // so fewer than three rows cannot supply them all.
        if (g.size() < 3) continue;
        if (auto result = DecodeGroup(g)) results.push_back(std::move(result));
    }
}

}  // namespace zelkar::recognition
