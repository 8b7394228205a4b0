/*
 * Cuts the module widths of a row into characters of 17 modules, matches each against one
 * cluster's dictionary, and gathers the decoded rows into a codeword sequence. Rows must be
 * grouped in scan order, because both the duplicate check and the direction test in
 * AppendCodewords depend on it.
 */
#include "recognition/pdf417/pdf417_row_grouper.hpp"

#include "recognition/pdf417/pdf417_cluster_tables.hpp"
#include "recognition/pdf417/pdf417_symbol_reader.hpp"

namespace zelkar::recognition {

std::optional<Pdf417DecodedRow> Pdf417RowCodewordDecoder::DecodeRow(std::vector<int32_t>& runs, int32_t clusterIndex) {
    const Pdf417PatternDictionary& dictionary = Pdf417ClusterTables::ClusterMap(clusterIndex);
    const Pdf417PatternDescriptor& descriptor = Pdf417SymbolReader::PatternDescriptors()[2];
    std::vector<int32_t> entries;
    std::vector<int32_t> group;
    int64_t acc = 0;
    bool zeroFound = false;
    for (size_t i = 0; i < runs.size();) {
        acc += runs[i];
        bool again = false;
        // A total of 18 is accepted as one character with a module too many; only from 19 on is
        // the run split.
        if (acc <= 18) {
            group.push_back(runs[i]);
        } else {
            // The share of this run that completes 17 modules; the rest starts the next character.
            group.push_back(static_cast<int32_t>(17 - (acc - runs[i])));
            // With 15 modules gathered, a run of 5 gives 2 to this character and leaves 3, read
            // again as the next one's first element. This overwrites the caller's widths.
            runs[i] = static_cast<int32_t>(acc - 17);
            again = true;
        }
        if (acc >= 17) {
            const int32_t v =
                Pdf417PatternMatcher::Create(group, dictionary, 0, descriptor).Match(Pdf417MatchKind::Entry);
            entries.push_back(v == -1 ? 0 : v);
            // Unmatched characters are also stored as 0, so a genuine 0 is remembered here to keep
            // an all-zero row from being dropped.
            if (v == 0) zeroFound = true;
            group.clear();
            acc = 0;
        }
        if (!again) ++i;
    }
    // The outermost entries, where start and stop stand, are discarded; the next ones inward are
    // the indicators.
    if (entries.size() < 4) return std::nullopt;
    Pdf417DecodedRow row;
    row.LeftIndicator = entries[1];
    row.RightIndicator = entries[entries.size() - 2];
    row.Codewords.assign(entries.begin() + 2, entries.end() - 2);
    bool any = zeroFound;
    for (int32_t c : row.Codewords) any = any || c != 0;
    if (!any) return std::nullopt;
    return row;
}

bool Pdf417RowGrouper::Group(std::vector<int32_t> runs, int32_t clusterIndex) {
    auto row = Pdf417RowCodewordDecoder::DecodeRow(runs, clusterIndex);
    if (!row) return false;
    // Only the row stored last is compared, so an equal row further back does not block storing.
    if (!rows_.empty() && RowsEqual(rows_.back(), *row)) return true;
    rows_.push_back(std::move(*row));
    return true;
}

bool Pdf417RowGrouper::RowsEqual(const Pdf417DecodedRow& a, const Pdf417DecodedRow& b) {
    return a.LeftIndicator == b.LeftIndicator && a.RightIndicator == b.RightIndicator && a.Codewords == b.Codewords;
}

bool Pdf417RowGrouper::AppendCodewords(std::vector<int32_t>& target) const {
    // PDF417 indicators repeat their kind every third row while the row part grows, so a drop
    // between these two means bottom-up scanning.
    const bool reversed = rows_.size() > 3 && (rows_[3].LeftIndicator < rows_[0].LeftIndicator ||
                                               rows_[3].RightIndicator < rows_[0].RightIndicator);
    if (reversed) {
        for (auto it = rows_.rbegin(); it != rows_.rend(); ++it)
            target.insert(target.end(), it->Codewords.begin(), it->Codewords.end());
    } else {
        for (const auto& row : rows_) target.insert(target.end(), row.Codewords.begin(), row.Codewords.end());
    }
    return true;
}

}  // namespace zelkar::recognition
