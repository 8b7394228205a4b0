#pragma once
// The MicroPDF417 reader and its pipeline stage: candidates found in the
// gray image, sampled into module grids, read into codewords, corrected and
// decoded; symbols whose rows run horizontally.

#include <atomic>
#include <memory>
#include <vector>

#include "recognition/core/decoded_result.hpp"
#include "recognition/core/gray_image.hpp"
#include "recognition/core/scan_threshold.hpp"
#include "recognition/pipeline/read_stage.hpp"

namespace zelkar::recognition {

namespace MicroPdf417Reader {
// `expired` (the scan's time limit) ends the reading between candidates;
// `levels`, when given, are the image's row levels shared by the scan.
ResultLog Read(GrayImage& image, const std::atomic<bool>* expired = nullptr, LineLevels* levels = nullptr);
// Degrees; points top-left, top-right, bottom-right, bottom-left.
float ComputeSkewAngle(const std::vector<Point>& points);
// 0 for an axis-aligned box wider than high, 90 for one as high or higher, -1 otherwise.
float RectangleAngle(const std::vector<Point>& points);
}  // namespace MicroPdf417Reader

class MicroPdf417ReadStage final : public PipelineStage {
public:
    // Reads when the read types ask for MicroPdf417.
    void Run(ScanContext& context) override;
};

}  // namespace zelkar::recognition
