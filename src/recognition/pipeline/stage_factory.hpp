#pragma once
// The stages of a scan by kind, and the one factory that makes them. The
// read stages are the rows of ZELKAR_READ_STAGES (symbology_list.hpp).

#include <cstdint>
#include <memory>

#include "recognition/pipeline/read_stage.hpp"
#include "symbology/symbology_list.hpp"

namespace zelkar::recognition {

// The stages of a scan, in pipeline order: preparation, one kind per read
// stage (<Stage>Read), the final result stage.
#define ZELKAR_READ_STAGE_KIND(Stage, Place, Built) Stage##Read,
enum class StageKind : uint8_t {
    ColorCluster,
    GrayConversion,
    MedianFilter,
    ZELKAR_READ_STAGES(ZELKAR_READ_STAGE_KIND)
    ResultPostProcess,
};
#undef ZELKAR_READ_STAGE_KIND

// The kind of a read stage (not ReadStage::None): the read kinds follow the
// preparation kinds in the order of ReadStage.
constexpr StageKind KindOf(ReadStage stage) {
    return static_cast<StageKind>(static_cast<uint8_t>(StageKind::MedianFilter) + static_cast<uint8_t>(stage));
}
static_assert(KindOf(ReadStage::Linear) == StageKind::LinearRead && KindOf(ReadStage::Aztec) == StageKind::AztecRead);

constexpr bool IsReadStage(StageKind kind) { return kind > StageKind::MedianFilter && kind < StageKind::ResultPostProcess; }

// The stage of a kind; none for a read stage whose family is not built yet.
std::shared_ptr<PipelineStage> CreateStage(StageKind kind);

}  // namespace zelkar::recognition
