#pragma once
// The read stage of every linear symbology: the registered readers run over
// every scan line of the scan's line sources, their results are collected
// by read type with a vote per repeated reading, then merged and
// de-duplicated before they join the context's results.
//
// Line sources fill a scan-source set; the readers of the scan come with
// them (a locator decodes lines while it locates). By default the lines are
// those of the linear symbol locator. All state belongs to one run, so scans
// on different threads run side by side.

#include <functional>
#include <memory>

#include "recognition/core/decoded_result.hpp"
#include "recognition/pipeline/read_stage.hpp"

namespace zelkar::recognition {

class ScanSourceSet;
class ReaderHost;

// Fills the set with scan sources; may run the host's readers on the lines it
// samples (their results reach the set's result lists through the lines).
using LinearLineSource = std::function<void(ScanSourceSet& set, ReaderHost& host)>;

class LinearReadStage final : public PipelineStage {
public:
    // Reads the lines of the locator.
    LinearReadStage();
    explicit LinearReadStage(LinearLineSource source);
    // The lines of the linear symbol locator.
    static LinearLineSource LocatorSource();

    void Run(ScanContext& context) override;
    // The surviving results in their final order.
    ResultLog ScanAndMerge(ScanContext& context);

    // Masks whose readers gain from the candidates of located lines.
    static bool RunsSecondPass(uint64_t mask);

private:
    LinearLineSource source_;
};

}  // namespace zelkar::recognition
