/*
 * Lets the pipeline run the static Aztec reader on the scan's shared context.
 */
#include "recognition/aztec/aztec_read_stage.hpp"

#include "recognition/aztec/aztec_reader.hpp"

namespace zelkar::recognition {

void AztecReadStage::Run(ScanContext& context) {
    if ((context.ReadTypes & AztecReader::kReadType) == 0 || !context.Gray) return;
    // The return value is ignored because even false can follow results appended from ring hits.
    AztecReader::Read(*context.Gray, context.Results, &context.Expired, &context.LineLevels);
}

std::shared_ptr<PipelineStage> CreateAztecReadStage() { return std::make_shared<AztecReadStage>(); }

}  // namespace zelkar::recognition
