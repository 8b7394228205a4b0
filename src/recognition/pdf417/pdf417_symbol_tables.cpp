/*
 * Turns fixed width tables and the 17-bit patterns of Pdf417Tables into lists that map measured
 * bar and space widths back to codewords or row address numbers. The Build functions make a fresh
 * list on each call, while the accessors at the end keep one result each in a function-local
 * static, filled on the first call and then handed out by reference. Lookups are linear and exact:
 * they tolerate no measuring error and return -1 without a match. Both index classes keep a second
 * list of bare widths in the same order as their entries, so a position in one is valid in the
 * other.
 */
#include "recognition/pdf417/pdf417_symbol_tables.hpp"

#include <array>
#include <algorithm>

#include "symbology/pdf417_tables.hpp"

namespace zelkar::recognition {

namespace {

// Row address patterns of ISO/IEC 24728, one line per number 1-52:
// the left and right pattern, then the centre pattern.
constexpr std::array<std::array<std::array<int32_t, 6>, 2>, 52> kRowAddressWidths = {{
    {{{{2, 2, 1, 3, 1, 1}}, {{1, 1, 2, 2, 3, 1}}}},
    {{{{3, 1, 1, 3, 1, 1}}, {{1, 2, 1, 2, 3, 1}}}},
    {{{{3, 1, 2, 2, 1, 1}}, {{1, 2, 2, 1, 3, 1}}}},
    {{{{2, 2, 2, 2, 1, 1}}, {{1, 3, 1, 1, 3, 1}}}},
    {{{{2, 1, 3, 2, 1, 1}}, {{1, 3, 1, 2, 2, 1}}}},
    {{{{2, 1, 4, 1, 1, 1}}, {{1, 3, 2, 1, 2, 1}}}},
    {{{{2, 2, 3, 1, 1, 1}}, {{1, 4, 1, 1, 2, 1}}}},
    {{{{3, 1, 3, 1, 1, 1}}, {{1, 4, 1, 2, 1, 1}}}},
    {{{{3, 2, 2, 1, 1, 1}}, {{1, 4, 2, 1, 1, 1}}}},
    {{{{4, 1, 2, 1, 1, 1}}, {{1, 3, 3, 1, 1, 1}}}},
    {{{{4, 2, 1, 1, 1, 1}}, {{1, 3, 2, 2, 1, 1}}}},
    {{{{3, 3, 1, 1, 1, 1}}, {{1, 3, 1, 3, 1, 1}}}},
    {{{{2, 4, 1, 1, 1, 1}}, {{1, 2, 2, 3, 1, 1}}}},
    {{{{2, 3, 2, 1, 1, 1}}, {{1, 2, 3, 2, 1, 1}}}},
    {{{{2, 3, 1, 2, 1, 1}}, {{1, 2, 4, 1, 1, 1}}}},
    {{{{3, 2, 1, 2, 1, 1}}, {{1, 1, 5, 1, 1, 1}}}},
    {{{{4, 1, 1, 2, 1, 1}}, {{1, 1, 4, 2, 1, 1}}}},
    {{{{4, 1, 1, 1, 2, 1}}, {{1, 1, 4, 1, 2, 1}}}},
    {{{{4, 1, 1, 1, 1, 2}}, {{1, 2, 3, 1, 2, 1}}}},
    {{{{3, 2, 1, 1, 1, 2}}, {{1, 2, 3, 1, 1, 2}}}},
    {{{{3, 1, 2, 1, 1, 2}}, {{1, 2, 2, 2, 1, 2}}}},
    {{{{3, 1, 1, 2, 1, 2}}, {{1, 2, 2, 2, 2, 1}}}},
    {{{{3, 1, 1, 2, 2, 1}}, {{1, 2, 1, 3, 2, 1}}}},
    {{{{3, 1, 1, 1, 3, 1}}, {{1, 2, 1, 4, 1, 1}}}},
    {{{{3, 1, 1, 1, 2, 2}}, {{1, 1, 2, 4, 1, 1}}}},
    {{{{3, 1, 1, 1, 1, 3}}, {{1, 1, 3, 3, 1, 1}}}},
    {{{{2, 2, 1, 1, 1, 3}}, {{1, 1, 3, 2, 2, 1}}}},
    {{{{2, 2, 1, 1, 2, 2}}, {{1, 1, 3, 2, 1, 2}}}},
    {{{{2, 2, 1, 1, 3, 1}}, {{1, 1, 3, 1, 2, 2}}}},
    {{{{2, 2, 1, 2, 2, 1}}, {{1, 2, 2, 1, 2, 2}}}},
    {{{{2, 2, 2, 1, 2, 1}}, {{1, 3, 1, 1, 2, 2}}}},
    {{{{3, 1, 2, 1, 2, 1}}, {{1, 3, 1, 1, 1, 3}}}},
    {{{{3, 2, 1, 1, 2, 1}}, {{1, 2, 2, 1, 1, 3}}}},
    {{{{2, 3, 1, 1, 2, 1}}, {{1, 1, 3, 1, 1, 3}}}},
    {{{{2, 3, 1, 1, 1, 2}}, {{1, 1, 2, 2, 1, 3}}}},
    {{{{2, 2, 2, 1, 1, 2}}, {{1, 1, 2, 2, 2, 2}}}},
    {{{{2, 1, 3, 1, 1, 2}}, {{1, 1, 2, 3, 1, 2}}}},
    {{{{2, 1, 2, 2, 1, 2}}, {{1, 1, 2, 3, 2, 1}}}},
    {{{{2, 1, 2, 2, 2, 1}}, {{1, 1, 1, 4, 2, 1}}}},
    {{{{2, 1, 2, 1, 3, 1}}, {{1, 1, 1, 3, 3, 1}}}},
    {{{{2, 1, 2, 1, 2, 2}}, {{1, 1, 1, 3, 2, 2}}}},
    {{{{2, 1, 2, 1, 1, 3}}, {{1, 1, 1, 2, 3, 2}}}},
    {{{{2, 1, 1, 2, 1, 3}}, {{1, 1, 1, 2, 2, 3}}}},
    {{{{2, 1, 1, 1, 2, 3}}, {{1, 1, 1, 1, 3, 3}}}},
    {{{{2, 1, 1, 1, 3, 2}}, {{1, 1, 1, 1, 2, 4}}}},
    {{{{2, 1, 1, 1, 4, 1}}, {{1, 1, 1, 2, 1, 4}}}},
    {{{{2, 1, 1, 2, 3, 1}}, {{1, 1, 2, 1, 1, 4}}}},
    {{{{2, 1, 1, 2, 2, 2}}, {{1, 2, 1, 1, 1, 4}}}},
    {{{{2, 1, 1, 3, 1, 2}}, {{1, 2, 1, 1, 2, 3}}}},
    {{{{2, 1, 1, 3, 2, 1}}, {{1, 2, 1, 1, 3, 2}}}},
    {{{{2, 1, 1, 4, 1, 1}}, {{1, 1, 2, 1, 3, 2}}}},
    {{{{2, 1, 2, 3, 1, 1}}, {{1, 1, 2, 1, 4, 1}}}},
}};

// ISO/IEC 24728 row address starts, read off zint symbols of every size.
constexpr std::array<MicroPdf417RowAddressStart, 34> kRowAddressStarts = {{
    {1, 11, 1, 0, 9},    {1, 14, 8, 0, 8},    {1, 17, 36, 0, 36},  {1, 20, 19, 0, 19},  {1, 24, 9, 0, 17},
    {1, 28, 25, 0, 33},  {2, 8, 1, 0, 1},     {2, 11, 1, 0, 9},    {2, 14, 8, 0, 8},    {2, 17, 36, 0, 36},
    {2, 20, 19, 0, 19},  {2, 23, 9, 0, 17},   {2, 26, 27, 0, 35},  {3, 6, 1, 1, 1},     {3, 8, 7, 7, 7},
    {3, 10, 15, 15, 15}, {3, 12, 25, 25, 25}, {3, 15, 37, 37, 37}, {3, 20, 1, 17, 33},  {3, 26, 1, 9, 17},
    {3, 32, 21, 29, 37}, {3, 38, 15, 31, 47}, {3, 44, 1, 25, 49},  {4, 4, 47, 19, 43},  {4, 6, 1, 1, 1},
    {4, 8, 7, 7, 7},     {4, 10, 15, 15, 15}, {4, 12, 25, 25, 25}, {4, 15, 37, 37, 37}, {4, 20, 1, 17, 33},
    {4, 26, 1, 9, 17},   {4, 32, 21, 29, 37}, {4, 38, 15, 31, 47}, {4, 44, 1, 25, 49},
}};

// The lengths are compared first because std::equal takes its count from the first range only and
// would otherwise read past the end of a shorter b.
bool SameWidths(const std::vector<int32_t>& a, std::span<const int32_t> b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// The element widths of a 17-module pattern, most significant module first.
std::vector<int32_t> WidthsOfModules(uint32_t bits) {
    // Run-length coding from bit 16 down to bit 0. The run starts as an empty bar, so bit 16 has
    // to be set; a clear one would put a width of 0 in front. For example 0x1D5C0 gives 3, 1, 1,
    // 1, 1, 1, 3, 6, which add up to 17.
    std::vector<int32_t> widths;
    uint32_t current = 1;
    int32_t run = 0;
    for (int32_t b = 16; b >= 0; --b) {
        const uint32_t m = (bits >> b) & 1u;
        if (m == current) {
            ++run;
        } else {
            widths.push_back(run);
            current = m;
            run = 1;
        }
    }
    // The loop stores a run only when the next one begins, so the last run is still pending here.
    widths.push_back(run);
    return widths;
}

}  // namespace

Pdf417CodewordPatternIndex::Pdf417CodewordPatternIndex(std::vector<Pdf417CodewordPattern> patterns)
    : patterns_(std::move(patterns)) {
    // Reads the member patterns_, not the parameter, which has already been moved from. Each width
    // list is a copy, at the same position as its pattern.
    widthLists_.reserve(patterns_.size());
    for (const auto& p : patterns_) widthLists_.push_back(p.Widths());
}

// The result does not tell the cluster. A caller that needs it has to search the list of a single
// cluster.
int32_t Pdf417CodewordPatternIndex::FindCodeword(std::span<const int32_t> widths) const {
    for (const auto& p : patterns_)
        if (SameWidths(p.Widths(), widths)) return p.Codeword();
    return -1;
}

MicroPdf417RapList::MicroPdf417RapList(std::vector<MicroPdf417RowAddressPattern> entries)
    : entries_(std::move(entries)) {
    widthLists_.reserve(entries_.size());
    for (const auto& e : entries_) widthLists_.push_back(e.Widths);
}

// The set is compared before the widths, so a number is reported only for the side of the symbol
// that was asked about. With the built list, a set other than 0 or 1 gives -1.
int32_t MicroPdf417RapList::FindRowAddress(std::span<const int32_t> widths, int32_t set) const {
    for (const auto& e : entries_)
        if (e.Set == set && SameWidths(e.Widths, widths)) return e.Number;
    return -1;
}

MicroPdf417RapList Pdf417SymbolTables::BuildRowAddressPatterns() {
    std::vector<MicroPdf417RowAddressPattern> entries;
    // 52 numbers in two sets make 104 entries. An entry's position is 2 * (number - 1) + set, so
    // number 10 of set 1 is at position 19.
    entries.reserve(104);
    for (int32_t n = 0; n < 52; ++n)
        for (int32_t set = 0; set < 2; ++set) {
            const auto& w = kRowAddressWidths[static_cast<size_t>(n)][static_cast<size_t>(set)];
            entries.push_back({std::vector<int32_t>(w.begin(), w.end()), n + 1, set});
        }
    return MicroPdf417RapList(std::move(entries));
}

// RowCounts and EcCounts are paired by position: 2 columns with 17 rows is the fourth entry of its
// row and gives 10. The column and row pairs are the same 34, in the same order, as those of
// kRowAddressStarts, so a change to one table has to be made in the other.
std::vector<MicroPdf417ColumnTableEntry> Pdf417SymbolTables::BuildColumnRowTable() {
    return {
        {1, {11, 14, 17, 20, 24, 28}, {7, 7, 7, 8, 8, 8}},
        {2, {8, 11, 14, 17, 20, 23, 26}, {8, 9, 9, 10, 11, 13, 15}},
        {3, {6, 8, 10, 12, 15, 20, 26, 32, 38, 44}, {12, 14, 16, 18, 21, 26, 32, 38, 44, 50}},
        {4, {4, 6, 8, 10, 12, 15, 20, 26, 32, 38, 44}, {8, 12, 14, 16, 18, 21, 26, 32, 38, 44, 50}},
    };
}

std::vector<Pdf417CodewordPatternIndex> Pdf417SymbolTables::BuildCodewordPatternTable() {
    const auto& clusters = Pdf417Tables::Clusters();
    std::vector<Pdf417CodewordPattern> all;
    all.reserve(929 * 3);
    // The codeword is the outer loop, which puts codeword v of cluster 3 * c at position 3 * v +
    // c: codeword 5 of cluster 6 is at 17.
    for (int32_t v = 0; v < 929; ++v)
        for (int32_t c = 0; c < 3; ++c)
            all.emplace_back(v, 3 * c, WidthsOfModules(clusters[static_cast<size_t>(c)][static_cast<size_t>(v)]));
    std::vector<Pdf417CodewordPatternIndex> lists;
    lists.reserve(4);
    std::array<std::vector<Pdf417CodewordPattern>, 3> split;
    // Copies the patterns, since the full list still needs them, and must run before that list is
    // moved away below. The cluster divided by 3 selects the part, and going through the list in
    // order keeps each part sorted by codeword.
    for (const auto& p : all) split[static_cast<size_t>(p.GetCluster() / 3)].push_back(p);
    // The order of insertion fixes the positions that AllCodewordPatterns and ClusterPatterns rely
    // on: the full list at 0, then the three clusters.
    lists.emplace_back(std::move(all));
    for (auto& s : split) lists.emplace_back(std::move(s));
    return lists;
}

namespace {

// The static is initialised once even when several threads make the first call together, and the
// vector is not changed afterwards, so references and pointers into it stay valid.
const std::vector<Pdf417CodewordPatternIndex>& CodewordLists() {
    static const std::vector<Pdf417CodewordPatternIndex> lists = Pdf417SymbolTables::BuildCodewordPatternTable();
    return lists;
}

}  // namespace

const MicroPdf417RapList& Pdf417SymbolTables::RowAddressPatterns() {
    static const MicroPdf417RapList list = BuildRowAddressPatterns();
    return list;
}

const std::vector<MicroPdf417ColumnTableEntry>& Pdf417SymbolTables::ColumnTable() {
    static const std::vector<MicroPdf417ColumnTableEntry> table = BuildColumnRowTable();
    return table;
}

// The span views a constant array of static storage, so nothing is built here and the view does
// not expire.
std::span<const MicroPdf417RowAddressStart> Pdf417SymbolTables::RowAddressStarts() { return kRowAddressStarts; }

const Pdf417CodewordPatternIndex& Pdf417SymbolTables::AllCodewordPatterns() { return CodewordLists()[0]; }

const Pdf417CodewordPatternIndex* Pdf417SymbolTables::ClusterPatterns(int32_t cluster) {
    // Checked before the division, which would otherwise map a cluster such as 1 or 4 silently to
    // a neighbouring list. The accepted values 0, 3 and 6 lead to lists 1, 2 and 3.
    if (cluster != 0 && cluster != 3 && cluster != 6) return nullptr;
    return &CodewordLists()[static_cast<size_t>(1 + cluster / 3)];
}

}  // namespace zelkar::recognition
