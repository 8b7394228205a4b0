/*
 * Turns a read-type mask and option bits into an ordered stage list and runs it over one context.
 * The DefaultScanEngine constructor fills the list through PipelineKinds and AddStage; Run then
 * resets the cursor and calls RunNext until the list ends or the time limit has expired. The
 * cursor is guarded by lock_, while the stages themselves run outside it.
 */
#include "recognition/pipeline/scan_engine.hpp"

#include <algorithm>
#include <exception>
#include <iterator>

#include "symbology/bar_code_read_type.hpp"
#include "symbology/read_type_groups.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

void StageList::Add(std::shared_ptr<PipelineStage> stage, bool guarded) {
    if (!stage) ThrowArgumentNull("stage");
    stages_.push_back({std::move(stage), guarded});
}

void ScanEngine::AddStage(StageKind kind) {
    // A kind for which CreateStage returns null is left out without an error.
    if (auto stage = CreateStage(kind)) stages_.Add(std::move(stage), IsReadStage(kind));
}

void ScanEngine::Run(ScanContext& context) {
    Prepare(context);
    {
        std::lock_guard<std::mutex> lock(lock_);
        cursor_ = 0;
    }
    while (RunNext(context)) {
        // Expiry also skips the final result stage, so the list stays as the read stages left it,
        // overlaps and repeats included.
        if (context.Expired.load()) return;
    }
}

bool ScanEngine::RunNext(ScanContext& context) {
    PipelineStage* stage = nullptr;
    bool guarded = false;
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (cursor_ >= stages_.Count()) return false;
        guarded = stages_.IsGuarded(cursor_);
        // The cursor moves on before the stage runs, so a stage that throws is not taken again by
        // the next call.
        stage = &stages_.At(cursor_++);
    }
    if (!guarded) {
        stage->Run(context);
        return true;
    }
    try {
        stage->Run(context);
    } catch (const std::exception&) {
        // That family's reading of the picture ends; its memory is given back
        // as the stack unwinds, so the other stages still run.
    }
    // True means that a stage was taken, not that it succeeded.
    return true;
}

std::vector<StageKind> DefaultScanEngine::SelectedKinds(uint64_t mask) {
    std::vector<StageKind> kinds;
    if (mask != kAllSupportedReadTypes) {
        for (const symbology::ReadStageRow& row : symbology::kReadStages)
            if (ReadTypeGroups::Selects(mask, row.Stage)) kinds.push_back(KindOf(row.Stage));
        if (!kinds.empty()) return kinds;
    }
    // Places are looked up as 1, 2, 3 and so on, and the first missing number ends the list:
    // places 1, 2 and 4 would yield two stages. Places in the table must therefore stay
    // consecutive.
    for (int32_t place = 1;; ++place) {
        const auto* row = std::find_if(std::begin(symbology::kReadStages), std::end(symbology::kReadStages),
                                       [place](const symbology::ReadStageRow& r) { return r.EveryTypePlace == place; });
        if (row == std::end(symbology::kReadStages)) return kinds;
        kinds.push_back(KindOf(row->Stage));
    }
}

std::vector<StageKind> DefaultScanEngine::PipelineKinds(uint64_t mask, int32_t optionBits) {
    const ScanOptions options{ScanOptions::kNoTurn, optionBits};
    std::vector<StageKind> kinds;
    if (options.Has(ScanOptions::kColorClustering)) kinds.push_back(StageKind::ColorCluster);
    // Color clustering comes before the gray conversion, and the median filter after it because
    // the gray image is first set there.
    kinds.push_back(StageKind::GrayConversion);
    if (options.Has(ScanOptions::kMedianFilter)) kinds.push_back(StageKind::MedianFilter);
    for (StageKind kind : SelectedKinds(mask)) kinds.push_back(kind);
    kinds.push_back(StageKind::ResultPostProcess);
    return kinds;
}

DefaultScanEngine::DefaultScanEngine(const ScanContext& context) {
    for (StageKind kind : PipelineKinds(context.ReadTypes, context.Options.OptionBits)) AddStage(kind);
}

}  // namespace zelkar::recognition
