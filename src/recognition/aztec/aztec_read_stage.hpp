#pragma once
// The read stage of Aztec Code: when the scan asks for Aztec, every symbol
// of the gray image is read and appended to the scan's results.

#include <memory>

#include "recognition/pipeline/read_stage.hpp"

namespace zelkar::recognition {

class AztecReadStage final : public PipelineStage {
public:
    void Run(ScanContext& context) override;
};

}  // namespace zelkar::recognition
