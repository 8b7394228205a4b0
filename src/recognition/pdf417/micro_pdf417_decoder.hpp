#pragma once
// MicroPDF417 codewords to text: Reed-Solomon correction over GF(929), then
// the PDF417 high-level decoder over the data codewords (MicroPDF417 has no
// length descriptor).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelkar::recognition {

class MicroPdf417SymbolDecoder {
public:
    // codewords: all rows, data first, error correction last; rows: module
    // rows of the grid; columns: data columns.
    MicroPdf417SymbolDecoder(std::vector<int32_t> codewords, int32_t rows, int32_t columns)
        : codewords_(std::move(codewords)), rows_(rows), columns_(columns) {}

    // The text, or none for a size the table does not hold, too few
    // codewords, a codeword outside 0-928, a correction that fails, fewer
    // than 4 data codewords, or data the high-level decoder refuses.
    std::optional<std::u16string> Decode() const;

    // The text of the data codewords (possibly empty); none for fewer than
    // 4 or data that do not decode.
    static std::optional<std::u16string> DecodeData(const std::vector<int32_t>& data);

    // None when ecCount < 0 or the list is shorter; otherwise the corrected
    // list. Raises the decoder's failure for a word it cannot correct.
    static std::optional<std::vector<int32_t>> CorrectErrors(const std::vector<int32_t>& codewords, int32_t ecCount);

private:
    std::vector<int32_t> codewords_;
    int32_t rows_;
    int32_t columns_;
};

}  // namespace zelkar::recognition
