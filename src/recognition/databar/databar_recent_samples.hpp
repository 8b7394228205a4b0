#pragma once
// The latest samplings across the picture of one scan, with the row counts
// and rows made of them. Lines of one region lie along the same axis with
// the same runs (a probe line and the line handed on, the binarisations of
// one crop), so they come close together and sample the same span: the
// latest samplings serve them, within a bound on their bytes. One store a
// scan, in its context (ScanContext::Shared).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/databar/databar_line_search.hpp"

namespace zelkar::recognition::databar {

class RecentSamples {
public:
    static constexpr size_t kKept = 256;
    static constexpr size_t kKeptBytes = size_t{4} << 20;

    // The sampling of the span along the line: the line's own, a kept one
    // of the same span and located part, or a new one (then kept).
    std::shared_ptr<const SampledLine> Sample(LocatedScanLine& line, const SampleSpan& span);
    // The runs of the sampling at the threshold, counted once.
    size_t RunCount(const std::shared_ptr<const SampledLine>& sampled, int32_t threshold);
    // The row of the sampling at the threshold, made once and held by the
    // line's memo as DataBarLineSearch::SharedRow holds it.
    const SampledRow& RowOf(LocatedScanLine& line, const std::shared_ptr<const SampledLine>& sampled,
                            int32_t threshold);
    // Whether the decoder found no row in the sampling at the threshold
    // under that check mode before (the search depends on these alone), and
    // the note that it found none.
    bool FoundNothing(const std::shared_ptr<const SampledLine>& sampled, int32_t threshold,
                      const DataBarDecoder& decoder, int32_t checkMode);
    void KeepNothing(const std::shared_ptr<const SampledLine>& sampled, int32_t threshold,
                     const DataBarDecoder& decoder, int32_t checkMode);

private:
    struct Row {
        int32_t Threshold = 0;
        size_t Count = 0;
        std::shared_ptr<const SampledRow> Made;
        std::vector<std::pair<const DataBarDecoder*, int32_t>> Empty;  // searched without a row
    };
    struct Entry {
        const GrayImage* Image = nullptr;
        Point From, To;  // the located part, in reading direction
        std::shared_ptr<const SampledLine> Sampled;
        std::vector<Row> Rows;
        size_t Bytes = 0;  // of its values and rows
    };
    static Row& Slot(Entry& e, int32_t threshold);
    Entry* Find(const std::shared_ptr<const SampledLine>& sampled);
    // The oldest entries go while there are too many or too many bytes
    // (the newest stays).
    void Trim();

    std::deque<Entry> entries_;
    size_t bytes_ = 0;
};

}  // namespace zelkar::recognition::databar
