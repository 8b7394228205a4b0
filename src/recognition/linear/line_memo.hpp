#pragma once
// What the readers learn of one scan line that does not depend on the reader
// asking: the engine's decode of the line's runs under a definition, the
// width matcher's candidates with their decodes, the decode of the balanced
// runs, and the verdicts of the whole-reading tests. Readers whose
// definitions decode alike take them from here instead of decoding the line
// again, and the second pass of the read stage finds the first pass's
// decodes. A memo belongs to its line and holds for the runs it was made on.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "recognition/core/decoded_result.hpp"
#include "recognition/linear/candidate_segment.hpp"
#include "recognition/linear/decoding_engine.hpp"

namespace zelkar::recognition {

class LinearDecodingEngine;
class LinearSymbologyDefinition;
namespace databar {
struct SampledLine;
struct SampledRow;
}

struct LineMemo {
    // One decode of the line's runs (or of runs made from them).
    struct Decode {
        const LinearDecodingEngine* Engine = nullptr;
        const LinearSymbologyDefinition* Form = nullptr;
        uint64_t ReadType = 0;  // of the definition it was decoded with
        std::shared_ptr<const DecodedResult> Result;  // none: no symbol
        bool Accepted = true;  // the reading passed the tests made with it
    };
    // The candidates of the line under a definition and the decodes of the
    // first Results.size() of them (made as they are asked for).
    struct Candidates {
        const LinearDecodingEngine* Engine = nullptr;
        const LinearSymbologyDefinition* Form = nullptr;
        uint64_t ReadType = 0;
        std::vector<CandidateSegment> Segments;
        std::vector<std::shared_ptr<const DecodedResult>> Results;
    };
    // The starts an engine's search met in the line's runs under a start
    // form, shared by the definitions that search for the same starts;
    // Found false: the engine leaves the form to the place-by-place search.
    struct Starts {
        const LinearDecodingEngine* Engine = nullptr;
        const LinearSymbologyDefinition* Form = nullptr;
        bool Found = false;
        std::vector<StartHit> Hits;
    };
    // The whole-reading tests whose verdicts are kept.
    enum Test : int32_t { NarrowWidePasses = 1, EndBarsStandAlone = 2, NarrowWideClean = 3 };
    // A test's verdict on a reading: the test, the definition form and what
    // of the reading the tests read.
    struct Verdict {
        int32_t Test = 0;
        const LinearSymbologyDefinition* Form = nullptr;
        int32_t First = 0, Last = 0;
        int16_t Start = 0, Stop = 0;
        std::u16string Text;
        bool Passed = false;
    };

    std::vector<Decode> Decodes;
    std::vector<Starts> StartLists;
    std::vector<Candidates> CandidateLists;
    // The balanced runs (none when there is nothing to balance), once made,
    // and their decodes.
    std::optional<std::optional<std::vector<int32_t>>> BalancedRuns;
    std::vector<Decode> Balanced;
    std::vector<Verdict> Verdicts;
    // The DataBar readers' samplings of the line across the picture.
    std::vector<std::shared_ptr<const databar::SampledLine>> DataBarSamples;
    // The runs of those samplings at the thresholds asked.
    struct DataBarRow {
        std::shared_ptr<const databar::SampledLine> Sampled;  // held: its address stays its own
        int32_t Threshold = 0;
        std::shared_ptr<const databar::SampledRow> Row;
    };
    std::vector<DataBarRow> DataBarRows;
    // The Otsu level of the located part's values between the two points
    // they were walked between.
    struct DataBarLevel {
        Point From, To;
        int32_t Level = 0;
    };
    std::optional<DataBarLevel> DataBarLocatedLevel;
    // The line's row in its observer's row log, once asked.
    std::optional<size_t> Row;

    // Drops what serves only the readers of one visit of the line (the
    // samplings, the start lists and the balanced decodes), keeping the
    // decodes and verdicts that the second pass reads again.
    void EndVisit();

    static const Decode* Find(const std::vector<Decode>& list, const LinearDecodingEngine* engine,
                              const LinearSymbologyDefinition* form);
    Starts* FindStarts(const LinearDecodingEngine* engine, const LinearSymbologyDefinition* form);
    Candidates* FindCandidates(const LinearDecodingEngine* engine, const LinearSymbologyDefinition* form);
    // The verdict kept for the test on the reading, or none.
    std::optional<bool> FindVerdict(int32_t test, const LinearSymbologyDefinition* form,
                                    const DecodedResult& reading) const;
    void KeepVerdict(int32_t test, const LinearSymbologyDefinition* form, const DecodedResult& reading, bool passed);
    // The verdict of the test on a reading of the line, kept or made by
    // judge (the line's memo is asked for again after judging).
    template <class Line, class Judge>
    static bool Judged(Line& line, int32_t test, const LinearSymbologyDefinition* form, const DecodedResult& reading,
                       Judge judge) {
        if (const auto kept = line.Memo().FindVerdict(test, form, reading)) return *kept;
        const bool passed = judge();
        line.Memo().KeepVerdict(test, form, reading, passed);
        return passed;
    }
};

// A fresh copy of a decode (which carries no vote), under its own read type.
std::shared_ptr<DecodedResult> CopyDecode(const DecodedResult& from);
// The same under readType when it was decoded under keptType (another
// definition of the same decode form).
std::shared_ptr<DecodedResult> CopyDecode(const DecodedResult& from, uint64_t keptType, uint64_t readType);

}  // namespace zelkar::recognition
