#pragma once
// The pipeline stage that reads PDF417 and Macro PDF417 symbols.

#include <atomic>
#include <memory>

#include "recognition/core/scan_threshold.hpp"
#include "recognition/pipeline/read_stage.hpp"

namespace zelkar::recognition {

class Pdf417ReadStage final : public PipelineStage {
public:
    // Reads when the read types ask for Pdf417 or MacroPdf417.
    void Run(ScanContext& context) override;
    // The symbols of the gray image; every result carries the Pdf417 flag.
    // `expired` (the scan's time limit) ends the reading between turns;
    // `levels`: the scan's line levels of the image, shared with other stages.
    static ResultLog ReadSymbols(GrayImage& image, const std::atomic<bool>* expired = nullptr,
                                 LineLevels* levels = nullptr);
};

}  // namespace zelkar::recognition
