#pragma once
// The stages of a scan by kind, and the one factory that makes them.

#include <cstdint>
#include <memory>

#include "recognition/pipeline/read_stage.hpp"

namespace zelkar::recognition {

// The stages of a scan, in pipeline order.
enum class StageKind : uint8_t {
    ColorCluster,
    GrayConversion,
    MedianFilter,
    LinearRead,
    PostalRead,
    DataMatrixRead,
    Gs1DataMatrixRead,
    QrRead,
    Pdf417Read,
    MicroPdf417Read,
    AztecRead,
    ResultPostProcess,
};

// The stage of a kind; none for a read stage whose family is not built yet.
std::shared_ptr<PipelineStage> CreateStage(StageKind kind);

}  // namespace zelkar::recognition
