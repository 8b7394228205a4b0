#pragma once
// Rows of a sampled PDF417 candidate, measured in modules, cut into symbol
// characters and grouped: a repeat of the last row is dropped, and the data
// codewords come out in row order (reversed for rows read bottom up).

#include <cstdint>
#include <optional>
#include <vector>

namespace zelkar::recognition {

struct Pdf417DecodedRow {
    std::vector<int32_t> Codewords;  // data codewords, 0 where none was found
    int32_t LeftIndicator = 0;
    int32_t RightIndicator = 0;
};

namespace Pdf417RowCodewordDecoder {
// Runs in modules from the start to the stop pattern; cluster index 0-2
// (cluster 0, 3, 6). The runs are changed where a run straddles two
// characters. None for fewer than four characters or no data character
// found; a cluster index outside 0-2 is a range failure.
std::optional<Pdf417DecodedRow> DecodeRow(std::vector<int32_t>& runs, int32_t clusterIndex);
}  // namespace Pdf417RowCodewordDecoder

class Pdf417RowGrouper {
public:
    // False when the row decodes to nothing.
    bool Group(std::vector<int32_t> runs, int32_t clusterIndex);
    static bool RowsEqual(const Pdf417DecodedRow& a, const Pdf417DecodedRow& b);
    // Appends the codewords of all rows; always true.
    bool AppendCodewords(std::vector<int32_t>& target) const;
    const std::vector<Pdf417DecodedRow>& Rows() const { return rows_; }

private:
    std::vector<Pdf417DecodedRow> rows_;
};

}  // namespace zelkar::recognition
