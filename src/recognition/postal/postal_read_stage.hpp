#pragma once
// The read stage of the postal symbologies: when the scan asks for any of
// them, every symbol found is appended to the scan's results.

#include "recognition/pipeline/read_stage.hpp"

namespace zelkar::recognition {

class PostalReadStage final : public PipelineStage {
public:
    void Run(ScanContext& context) override;
};

}  // namespace zelkar::recognition
