#pragma once
// The Code 16K reader in two steps: Read reports each row read on a located
// line (or a grid line of a picture whose regions gave no line) with its row
// number and its raw symbol values; after all lines the
// read stage hands the rows of one symbol to DecodeStackedRows, which joins
// them, decodes the code sets and validates both check characters whatever
// the check mode.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "recognition/core/decoded_result.hpp"
#include "recognition/linear/linear_reader.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

class ScanLine;
class LocatedScanLine;

struct Code16KReader {
    static constexpr size_t kRowCharacters = 5;

    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
    // Row 1-16 of a start and a stop value, or -1.
    static int32_t RowNumberOf(int32_t startValue, int32_t stopValue);
    // (text, check text) of the rows of one symbol, or none.
    static std::optional<std::pair<std::u16string, std::u16string>> DecodeStackedRows(const ResultLog& group);
    // The check text when the last two values are the check characters of
    // the others, or none.
    static std::optional<std::u16string> CheckStackedRows(const std::u16string& values);
    // Reads the rows of the line's region along lines parallel to it; the
    // number of rows added.
    static int32_t SweepRows(LocatedScanLine& line);
    // Reads rows along lines parallel to the line's direction across the
    // picture, beside the stretch from sample offset from to sample offset
    // to of the line; the number of rows added.
    static int32_t SweepStretch(ScanLine& line, int64_t from, int64_t to);

private:
    // Sweeps of the area along the direction base (radians), turned a
    // little more each time until the rows are all read, or until
    // blindTurns turns have read no row.
    static int32_t SweepTurned(ScanLine& line, double base, const std::vector<PointF>& area, int32_t blindTurns);
    // One sweep of parallel lines in direction (dx, dy) across the area.
    static int32_t SweepAlong(ScanLine& line, double dx, double dy, double cx, double cy,
                              const std::vector<PointF>& area);
};

}  // namespace zelkar::recognition
