#pragma once
// The symbol tables of the PDF417 and MicroPDF417 readers: the bar-space
// patterns of the 929 codewords in clusters 0, 3 and 6, the MicroPDF417 row
// address patterns and the MicroPDF417 size table. Built once, read-only.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zelkar::recognition {

// One symbol character: eight element widths (bar first, sum 17).
class Pdf417CodewordPattern {
public:
    Pdf417CodewordPattern(int32_t codeword, int32_t cluster, std::vector<int32_t> widths)
        : widths_(std::move(widths)), codeword_(codeword), cluster_(cluster) {}

    const std::vector<int32_t>& Widths() const { return widths_; }
    int32_t Codeword() const { return codeword_; }
    int32_t GetCluster() const { return cluster_; }

private:
    std::vector<int32_t> widths_;
    int32_t codeword_;
    int32_t cluster_;
};

class Pdf417CodewordPatternIndex {
public:
    explicit Pdf417CodewordPatternIndex(std::vector<Pdf417CodewordPattern> patterns);

    const std::vector<Pdf417CodewordPattern>& Patterns() const { return patterns_; }
    // The width lists of the patterns, in list order.
    const std::vector<std::vector<int32_t>>& WidthLists() const { return widthLists_; }
    // The codeword of the first pattern with exactly these widths, or -1.
    int32_t FindCodeword(std::span<const int32_t> widths) const;

private:
    std::vector<Pdf417CodewordPattern> patterns_;
    std::vector<std::vector<int32_t>> widthLists_;
};

// Six element widths (bar first, sum 10), the number 1-52 and the set
// (0 left and right, 1 centre).
struct MicroPdf417RowAddressPattern {
    std::vector<int32_t> Widths;
    int32_t Number;
    int32_t Set;
};

class MicroPdf417RapList {
public:
    explicit MicroPdf417RapList(std::vector<MicroPdf417RowAddressPattern> entries);

    const std::vector<MicroPdf417RowAddressPattern>& Entries() const { return entries_; }
    const std::vector<std::vector<int32_t>>& WidthLists() const { return widthLists_; }
    // The number of the first entry of that set with exactly these widths, or -1.
    int32_t FindRowAddress(std::span<const int32_t> widths, int32_t set) const;

private:
    std::vector<MicroPdf417RowAddressPattern> entries_;
    std::vector<std::vector<int32_t>> widthLists_;
};

// The row address numbers of the first row of a MicroPDF417 size: left,
// centre (0 without a centre pattern) and right; each row adds 1 (52 wraps to 1).
struct MicroPdf417RowAddressStart {
    int32_t Columns;
    int32_t Rows;
    int32_t Left;
    int32_t Centre;
    int32_t Right;
};

struct MicroPdf417ColumnTableEntry {
    int32_t Columns;
    std::vector<int32_t> RowCounts;  // ascending
    std::vector<int32_t> EcCounts;   // one per row count
};

class Pdf417SymbolTables {
public:
    // The 104 row address patterns: number 1 set 0, number 1 set 1, number 2 set 0, ...
    static const MicroPdf417RapList& RowAddressPatterns();
    static const std::vector<MicroPdf417ColumnTableEntry>& ColumnTable();
    // The 34 sizes in column order, then row order.
    static std::span<const MicroPdf417RowAddressStart> RowAddressStarts();
    // All 2,787 patterns: codeword 0 in clusters 0, 3, 6, then codeword 1, ...
    static const Pdf417CodewordPatternIndex& AllCodewordPatterns();
    // The patterns of cluster 0, 3 or 6 in codeword order; nullptr for any
    // other cluster.
    static const Pdf417CodewordPatternIndex* ClusterPatterns(int32_t cluster);

    static MicroPdf417RapList BuildRowAddressPatterns();
    static std::vector<MicroPdf417ColumnTableEntry> BuildColumnRowTable();
    // [0] all patterns, [1..3] clusters 0, 3, 6.
    static std::vector<Pdf417CodewordPatternIndex> BuildCodewordPatternTable();
};

}  // namespace zelkar::recognition
