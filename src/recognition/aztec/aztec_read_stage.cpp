#include "recognition/aztec/aztec_read_stage.hpp"

#include "recognition/aztec/aztec_reader.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

void AztecReadStage::Run(ScanContext& context) {
    if ((context.ReadTypes & AztecReader::kReadType) == 0 || !context.Gray) return;
    try {
        AztecReader::Read(*context.Gray, context.Results, &context.Expired);
    } catch (const Error&) {
        // A failure ends the Aztec reading; the results appended so far stay.
    }
}

std::shared_ptr<PipelineStage> CreateAztecReadStage() { return std::make_shared<AztecReadStage>(); }

}  // namespace zelkar::recognition
