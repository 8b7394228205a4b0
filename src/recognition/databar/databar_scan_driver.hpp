#pragma once
// The scan driver that the three DataBar readers share: the run lengths of
// one located scan line go to a row decoder, which cuts them into the
// symbol's parts and decodes its characters; the driver applies the common
// tests, asks for the check verdict and builds the result.
//
// A decoder holds no state: everything it learns of a row lives in the
// DataBarRow it returns, so scans on different threads never share a row.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "recognition/core/decoded_result.hpp"
#include "recognition/databar/databar_widths.hpp"
#include "recognition/linear/linear_reader.hpp"

namespace zelkar::recognition {
class ScanLine;
}

namespace zelkar::recognition::databar {

// What a decoder read on one row: the data text and the parts its check
// needs, in the decoder's own arrangement.
struct DataBarRow {
    std::u16string Text;
    std::vector<Widths> Characters;  // module widths in reading order
    std::vector<Widths> Patterns;    // pixel widths of finders or check patterns
    int32_t CheckValue = -1;         // the value of a check character
    int32_t DataCharacters = 0;
};

class DataBarDecoder {
public:
    virtual ~DataBarDecoder() = default;
    // The read type of the results.
    virtual uint64_t ReadType() const = 0;
    // Whether a row of that many runs can hold the symbol.
    virtual bool TakesRunCount(size_t runs) const = 0;
    // The widest symbol in modules (guards included).
    virtual int32_t MaxModules() const = 0;
    // The run counts of well-formed rows, ascending.
    virtual std::span<const int32_t> RunCounts() const = 0;
    // Whether runs that begin with the light before a symbol open a row:
    // its left guard and the part after it.
    virtual bool OpensRow(std::span<const int32_t> runs) const = 0;
    // The row's text and parts, or none when the runs are no such symbol.
    virtual std::optional<DataBarRow> DecodeRow(std::span<const int32_t> runs) const = 0;
    // The symbol's check character or check pattern against the row.
    virtual bool VerifyCheck(const DataBarRow& row) const = 0;
};

// A result of one line; rows found by sampling the line again carry their
// own corners.
struct DataBarReading {
    std::shared_ptr<DecodedResult> Result;
    std::optional<std::array<Point, 4>> Corners;
    bool Backwards = false;  // read against the direction of a plain line
};

struct DataBarScanDriver {
    // The results of the line (none or one): its own runs, and when they hold
    // no row, the line sampled again across the picture. Only located lines
    // are read; the second pass of the linear stage (candidates of the width
    // matcher) has nothing for DataBar.
    static std::vector<DataBarReading> Scan(ScanLine& line, const DataBarDecoder& decoder,
                                            const LinearReaderSettings& settings);
    // Hands the reading to the line, with its own corners when it has them.
    static void Add(ScanLine& line, const DataBarReading& reading);
    // The same on runs that begin and end with a light run.
    static std::shared_ptr<DecodedResult> ScanRuns(std::span<const int32_t> runs, const DataBarDecoder& decoder,
                                                   const LinearReaderSettings& settings);
};

}  // namespace zelkar::recognition::databar
