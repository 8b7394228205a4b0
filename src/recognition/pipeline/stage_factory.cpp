/*
 * Maps a stage kind to a new stage object: the preparation and final stages are made directly, and
 * the read stages come from cases that a macro generates from the read-stage table.
 */
#include "recognition/pipeline/stage_factory.hpp"

#include "recognition/pipeline/preparation_stages.hpp"
#include "recognition/pipeline/result_post_process_stage.hpp"

namespace zelkar::recognition {

// A built read stage from its family's factory; one not built yet: none.
#define ZELKAR_READ_STAGE_CASE(Stage, Place, Built) \
    case StageKind::Stage##Read:                    \
        return ZELKAR_SYMBOLOGY_WHEN(Built)(Create##Stage##ReadStage()) ZELKAR_SYMBOLOGY_UNLESS(Built)(nullptr);

std::shared_ptr<PipelineStage> CreateStage(StageKind kind) {
    switch (kind) {
        case StageKind::ColorCluster: return std::make_shared<ColorClusterStage>();
        case StageKind::GrayConversion: return std::make_shared<GrayConversionStage>();
        case StageKind::MedianFilter: return std::make_shared<MedianFilterStage>();
        case StageKind::ResultPostProcess: return std::make_shared<ResultPostProcessStage>();
        // Expands to one case for each table row; a row not marked as built returns null.
        ZELKAR_READ_STAGES(ZELKAR_READ_STAGE_CASE)
    }
    // Reached for a value outside the cases; ScanEngine::AddStage skips the null.
    return nullptr;
}

#undef ZELKAR_READ_STAGE_CASE

}  // namespace zelkar::recognition
