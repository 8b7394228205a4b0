#pragma once
// MicroPDF417 codewords to text: Reed-Solomon correction over GF(929), then
// the text (four sub-modes), numeric and byte compaction modes. ECI codewords
// and their arguments and reader initialisation give no text; a Macro
// control block ends the data.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "recognition/core/large_integer.hpp"

namespace zelkar::recognition {

class MicroPdf417TextTable {
public:
    explicit MicroPdf417TextTable(std::vector<std::pair<std::u16string, int32_t>> entries)
        : entries_(std::move(entries)) {}
    // The text of the first entry with that value.
    std::optional<std::u16string> Lookup(int32_t value) const;
    const std::vector<std::pair<std::u16string, int32_t>>& Entries() const { return entries_; }

private:
    std::vector<std::pair<std::u16string, int32_t>> entries_;
};

class MicroPdf417TextAlphaTable : public MicroPdf417TextTable {
public:
    MicroPdf417TextAlphaTable();
};
class MicroPdf417TextLowerTable : public MicroPdf417TextTable {
public:
    MicroPdf417TextLowerTable();
};
class MicroPdf417TextMixedTable : public MicroPdf417TextTable {
public:
    MicroPdf417TextMixedTable();
};
class MicroPdf417TextPunctuationTable : public MicroPdf417TextTable {
public:
    MicroPdf417TextPunctuationTable();
};

class MicroPdf417HighLevelDecoder {
public:
    explicit MicroPdf417HighLevelDecoder(std::vector<int32_t> codewords) : codewords_(std::move(codewords)) {}

    // The text of the data codewords (possibly empty); none for fewer than 4.
    std::optional<std::u16string> Decode();

    bool SwitchMode(int32_t codeword);
    bool SwitchTextSubMode(int32_t value);
    std::optional<std::u16string> LookupTextValue(int32_t subMode, int32_t value) const;
    // Consume a numeric or byte group from index on; index is left on the
    // last codeword consumed.
    std::u16string DecodeNumeric(int32_t& index);
    std::u16string DecodeBytes(int32_t& index);

    int32_t Mode() const { return mode_; }
    int32_t TextSubMode() const { return textSubMode_; }

private:
    std::vector<int32_t> codewords_;
    MicroPdf417TextAlphaTable alpha_;
    MicroPdf417TextLowerTable lower_;
    MicroPdf417TextMixedTable mixed_;
    MicroPdf417TextPunctuationTable punctuation_;
    LargeInteger numericAccumulator_ = LargeInteger::Zero();
    LargeInteger byteAccumulator_ = LargeInteger::Zero();
    int32_t previousMode_ = 0;
    int32_t mode_ = 0;
    int32_t latchFlag_ = 1;
    int32_t savedLatchFlag_ = 1;
    int32_t textLatchFlag_ = 1;
    int32_t previousTextSubMode_ = 0;
    int32_t textSubMode_ = 0;
    int32_t numericCount_ = 0;
    int32_t byteCount_ = 0;
    bool sixByteGroups_ = false;         // byte mode was latched by 924
    std::vector<int32_t> pendingBytes_;  // the codewords of the open byte group
};

class MicroPdf417SymbolDecoder {
public:
    // codewords: all rows, data first, error correction last; rows: module
    // rows of the grid; columns: data columns.
    MicroPdf417SymbolDecoder(std::vector<int32_t> codewords, int32_t rows, int32_t columns)
        : codewords_(std::move(codewords)), rows_(rows), columns_(columns) {}

    // The text, or none for a size the table does not hold, too few
    // codewords, a codeword outside 0-928, a correction that fails, or fewer
    // than 4 data codewords.
    std::optional<std::u16string> Decode() const;

    // None when ecCount < 0 or the list is shorter; otherwise the corrected
    // list. Raises the decoder's failure for a word it cannot correct.
    static std::optional<std::vector<int32_t>> CorrectErrors(const std::vector<int32_t>& codewords, int32_t ecCount);

private:
    std::vector<int32_t> codewords_;
    int32_t rows_;
    int32_t columns_;
};

}  // namespace zelkar::recognition
