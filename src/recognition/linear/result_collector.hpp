#pragma once
// The result lists of a scan-source set by read type, and the collector
// through which every scan line of the set reports its results: repeated
// readings of one symbol fold into one entry with a vote count.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "recognition/core/decoded_result.hpp"
#include "recognition/core/gray_image.hpp"

namespace zelkar::recognition {

class ScanLine;

// What the located rows of a set read, kept for the region rules of the
// merge passes: each row once (its family, box, picture frame and runs),
// every engine decode on it whether or not it passed its check, and the
// rows each reported reading was read on.
class RowLog {
public:
    struct Row {
        int32_t Group = 0;
        std::array<Point, 4> Box{};  // top-left, top-right, bottom-right, bottom-left
        std::vector<int32_t> Runs;
        // Picture points where each run starts, the last one's end after
        // them; empty when the row's frame is not known.
        std::vector<PointF> Edges;
        // The point halfway from the start of element first to the end of
        // element last; (0, 0) without them.
        PointF Middle(int32_t first, int32_t last) const;
    };
    struct Decode {
        size_t Row = 0;
        uint64_t Definition = 0;  // the definition's read type
        std::u16string Values;    // the engine's pattern values
        float Fit = 0;
        bool Guessed = false;     // decoded from a candidate of the row
    };
    struct Reading {
        const DecodedResult* Entry = nullptr;  // the reported entry it folded into
        size_t Row = 0;
        int32_t First = 0, Last = 0;  // its elements on the row's runs
        int32_t Elements = 0;         // its own element count
        bool Guessed = false;         // read from a candidate: from the row's first bar on
    };
    static constexpr size_t kNone = static_cast<size_t>(-1);

    // The row of a located line with an observer, recorded when new; kNone
    // for other lines.
    size_t RowOf(ScanLine& line);
    void AddDecode(size_t row, uint64_t definition, std::u16string values, float fit, bool guessed);
    // A reading of the row: its elements on the row's runs, or (first -1)
    // a candidate's reading of last elements.
    void AddReading(const DecodedResult& entry, size_t row, int32_t first, int32_t last);

    const std::vector<Row>& Rows() const { return rows_; }
    const std::vector<Decode>& Decodes() const { return decodes_; }
    const std::vector<Reading>& Readings() const { return readings_; }
    // The readings of each reported entry, one a row (the first there).
    std::map<const DecodedResult*, std::vector<const Reading*>> ReadingsByEntry() const;
    // The picture the rows were sampled from (none before the first row).
    const std::shared_ptr<const GrayImage>& Picture() const { return picture_; }

private:
    std::shared_ptr<const GrayImage> picture_;
    std::vector<Row> rows_;
    std::vector<Decode> decodes_;
    std::vector<Reading> readings_;
    std::unordered_map<const ScanLine*, size_t> index_;
};

// A map from read-type flag to result list that keeps its keys in insertion
// order (the order in which each type produced its first result).
class ResultsByType {
public:
    // The list of the type, created empty under that key when missing.
    ResultLog& GetOrAdd(uint64_t readType);
    // The list of the type, or none.
    ResultLog* Find(uint64_t readType);
    size_t Count() const { return entries_.size(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    // What the rows of the set read beside these results.
    RowLog& Rows() { return rows_; }
    const RowLog& Rows() const { return rows_; }

private:
    std::vector<std::pair<uint64_t, ResultLog>> entries_;
    RowLog rows_;
};

class ResultCollector {
public:
    explicit ResultCollector(std::shared_ptr<ResultsByType> results);

    // Merges the result into the list of its read type; the row it was read
    // on (a located line's) goes to the row log.
    void Add(const std::shared_ptr<DecodedResult>& result, ScanLine* line = nullptr);
    // Appends the result, or folds it into the first entry of equal text,
    // equal read type and a compatible group number; the entry it went to.
    static DecodedResult& MergeInto(ResultLog& list, const std::shared_ptr<DecodedResult>& result);

    const std::shared_ptr<ResultsByType>& Results() const { return results_; }

private:
    std::shared_ptr<ResultsByType> results_;
};

}  // namespace zelkar::recognition
