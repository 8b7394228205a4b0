#pragma once
// The 30 ECC 200 symbol sizes as the decoder needs them: symbol and data
// region dimensions, Reed-Solomon blocks and their data codeword counts.

#include <cstdint>
#include <optional>

namespace zelkar::recognition {

struct DataMatrixSizeEntry {
    int32_t Number;  // 1 .. 30
    int32_t Rows;
    int32_t Columns;
    int32_t RegionRows;
    int32_t RegionColumns;
    int32_t EcPerBlock;
    // Two groups of blocks at most (144 x 144 is the only size with two).
    int32_t GroupBlocks[2];
    int32_t GroupData[2];
};

class DataMatrixSymbolSize {
public:
    // The size with these symbol rows and columns; none for an odd side or a
    // size not in the table (a rectangle is found only wider than tall).
    static std::optional<DataMatrixSymbolSize> Lookup(int32_t rows, int32_t columns);
    static const DataMatrixSizeEntry& Entry(int32_t index);
    static constexpr int32_t kCount = 30;

    const DataMatrixSizeEntry& Row() const { return *entry_; }
    int32_t Index() const { return index_; }
    int32_t VerticalRegions() const { return entry_->Rows / entry_->RegionRows; }
    int32_t HorizontalRegions() const { return entry_->Columns / entry_->RegionColumns; }
    int32_t BlockCount() const { return entry_->GroupBlocks[0] + entry_->GroupBlocks[1]; }
    // Data codewords of block b (blocks numbered in group order).
    int32_t BlockData(int32_t b) const { return b < entry_->GroupBlocks[0] ? entry_->GroupData[0] : entry_->GroupData[1]; }
    int32_t DataCodewords() const;
    int32_t TotalCodewords() const { return DataCodewords() + BlockCount() * entry_->EcPerBlock; }

private:
    DataMatrixSymbolSize(const DataMatrixSizeEntry& entry, int32_t index) : entry_(&entry), index_(index) {}
    const DataMatrixSizeEntry* entry_;
    int32_t index_;
};

}  // namespace zelkar::recognition
