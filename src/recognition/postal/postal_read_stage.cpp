/*
 * Hands the scan context to the postal reader and moves what it finds into the context's results,
 * skipping scans without a gray image.
 */
#include "recognition/postal/postal_read_stage.hpp"

#include "recognition/postal/postal_reader.hpp"

namespace zelkar::recognition {

void PostalReadStage::Run(ScanContext& context) {
    if ((context.ReadTypes & PostalReader::ReadTypes()) == 0 || !context.Gray) return;
    for (auto& result : PostalReader::DecodeAll(context)) context.Results.push_back(std::move(result));
}

std::shared_ptr<PipelineStage> CreatePostalReadStage() { return std::make_shared<PostalReadStage>(); }

}  // namespace zelkar::recognition
