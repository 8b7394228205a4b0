/*
 * Gives PipelineStage its default Prepare and a Dispose that sets a flag under a lock.
 */
#include "recognition/pipeline/read_stage.hpp"

namespace zelkar::recognition {

PipelineStage& PipelineStage::Prepare(ScanContext&) { return *this; }

void PipelineStage::Dispose() {
    std::lock_guard<std::mutex> lock(lock_);
    disposed_ = true;
}

}  // namespace zelkar::recognition
