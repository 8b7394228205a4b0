// The scan lines of one MicroPDF417 symbol voting per row and column, and
// its size from the row addresses and the column table.
#include <algorithm>
#include <array>
#include <cmath>

#include "recognition/pdf417/micro_pdf417_decoder.hpp"
#include "recognition/pdf417/micro_pdf417_line_reader.hpp"
#include "recognition/pdf417/micro_pdf417_row_decoder.hpp"
#include "recognition/pdf417/pdf417_symbol_reader.hpp"
#include "recognition/pdf417/pdf417_symbol_tables.hpp"
#include "recognition/pdf417/pdf417_tally.hpp"
#include "symbology/bar_code_read_type.hpp"

namespace zelkar::recognition {

using MicroPdf417LineReader::Wrap52;

namespace {

Point Rounded(PointF p) { return {static_cast<int32_t>(std::lround(p.X)), static_cast<int32_t>(std::lround(p.Y))}; }

}  // namespace

std::shared_ptr<DecodedResult> MicroPdf417LineReader::DecodeGroup(const std::vector<MicroPdf417LineRow>& rows) {
    Pdf417Tally columnTally;
    std::array<bool, 53> seen{};
    for (const auto& r : rows) {
        const int32_t c = ColumnsOf(r);
        if (c > 0) columnTally.Count(c);
    }
    const int32_t columns = columnTally.Winner(-1);
    if (columns < 1) return nullptr;
    // The row addresses of one row step together: the right (and centre)
    // address lies a fixed distance from the left one in every row of a symbol.
    Pdf417Tally rightOffsets, centreOffsets;
    for (const auto& r : rows) {
        if (ColumnsOf(r) != columns) continue;
        rightOffsets.Count(Wrap52(r.RightAddress - r.RowAddress + 1));
        if (r.CentreAddress > 0) centreOffsets.Count(Wrap52(r.CentreAddress - r.RowAddress + 1));
    }
    const int32_t rightOffset = rightOffsets.Winner(0), centreOffset = centreOffsets.Winner(0);
    const auto consistent = [&](const MicroPdf417LineRow& r) {
        return ColumnsOf(r) == columns && Wrap52(r.RightAddress - r.RowAddress + 1) == rightOffset &&
               (r.CentreAddress == 0 || Wrap52(r.CentreAddress - r.RowAddress + 1) == centreOffset);
    };
    // Lines read from row address to row address in the symbol's layout
    // count twice; lines cut short count once, within the rows seen whole.
    std::array<int32_t, 53> lines{};
    for (const auto& r : rows)
        if (consistent(r)) {
            seen[static_cast<size_t>(r.RowAddress)] = true;
            ++lines[static_cast<size_t>(r.RowAddress)];
        }
    std::vector<Pdf417Tally> votes(53 * static_cast<size_t>(columns));
    for (const auto& r : rows) {
        const bool whole = consistent(r);
        if (!whole && (r.Complete || !seen[static_cast<size_t>(r.RowAddress)])) continue;
        for (size_t k = 0; k < r.Codewords.size() && k < static_cast<size_t>(columns); ++k)
            votes[static_cast<size_t>(r.RowAddresses[k]) * static_cast<size_t>(columns) + k].Count(r.Codewords[k],
                                                                                                  whole ? 2 : 1);
    }

    // The size: the one whose first row's addresses stand at the offsets
    // read and whose rows hold every address seen.
    for (const auto& size : Pdf417SymbolTables::RowAddressStarts()) {
        if (size.Columns != columns || Wrap52(size.Right - size.Left + 1) != rightOffset) continue;
        if (size.Centre > 0 && Wrap52(size.Centre - size.Left + 1) != centreOffset) continue;
        // Addresses outside the size may come from lines that drifted off
        // the symbol, but only from a few of them.
        const auto inside = [&](int32_t n) { return Wrap52(n - size.Left + 1) <= size.Rows; };
        int32_t in = 0, out = 0;
        for (int32_t n = 1; n <= 52; ++n) (inside(n) ? in : out) += lines[static_cast<size_t>(n)];
        if (10 * out > in) continue;
        const int32_t ec = MicroPdf417RowDecoder::EcCodewordCount(columns, size.Rows);
        std::vector<int32_t> codewords;
        codewords.reserve(static_cast<size_t>(size.Rows * columns));
        int32_t unread = 0;
        for (int32_t k = 0; k < size.Rows; ++k)
            for (int32_t c = 0; c < columns; ++c) {
                const int32_t v = votes[static_cast<size_t>(Wrap52(size.Left + k)) * static_cast<size_t>(columns) +
                                        static_cast<size_t>(c)]
                                      .Winner(-1);
                if (v < 0) ++unread;
                codewords.push_back(std::max(v, 0));
            }
        // Every unread codeword is an error: beyond the capacity no correction can be trusted.
        if (2 * unread > ec) continue;
        const auto text = MicroPdf417SymbolDecoder(codewords, size.Rows, columns).Decode();
        if (!text || text->empty()) continue;
        auto result = DecodedResult::FromChars(*text, ReadFlag(BarCodeReadType::MicroPdf417));
        result->Quality = 100;  // the reader measures no quality
        // Corners from the whole lines nearest to the first and the last row.
        const MicroPdf417LineRow* upper = nullptr;
        const MicroPdf417LineRow* lower = nullptr;
        for (const auto& r : rows) {
            if (!consistent(r)) continue;
            const int32_t k = Wrap52(r.RowAddress - size.Left + 1);
            if (!upper || k < Wrap52(upper->RowAddress - size.Left + 1)) upper = &r;
            if (!lower || k > Wrap52(lower->RowAddress - size.Left + 1)) lower = &r;
        }
        if (upper && lower) {
            result->GetPoints() = {Rounded(upper->Start), Rounded(upper->End), Rounded(lower->End), Rounded(lower->Start)};
            result->SetAngle(Pdf417SymbolReader::ComputeSkewAngle(result->Points()));
        }
        return result;
    }
    return nullptr;
}

}  // namespace zelkar::recognition
