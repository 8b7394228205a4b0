#pragma once
// The scan pipeline: the ordered stage list, the engine that runs it over
// one ScanContext, and the builder that picks the read stages from the
// requested read types.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "recognition/pipeline/read_stage.hpp"
#include "recognition/pipeline/stage_factory.hpp"

namespace zelkar::recognition {

class StageList {
public:
    // A missing stage is an argument-null failure.
    void Add(std::shared_ptr<PipelineStage> stage);
    PipelineStage& At(size_t index) const { return *stages_.at(index); }
    size_t Count() const { return stages_.size(); }

private:
    std::vector<std::shared_ptr<PipelineStage>> stages_;
};

class ScanEngine : public PipelineStage {
public:
    // Runs the stages in order; stops after the stage during which the time
    // limit expired.
    void Run(ScanContext& context) override;
    bool RunNext(ScanContext& context);
    const StageList& Stages() const { return stages_; }

protected:
    // Adds the stage of the kind, when the library has one.
    void AddStage(StageKind kind);
    StageList stages_;

private:
    std::mutex lock_;
    size_t cursor_ = 0;
};

// The engine of every scan: preparation stages, the read stages of the
// context's read types, the final result stage.
class DefaultScanEngine final : public ScanEngine {
public:
    explicit DefaultScanEngine(const ScanContext& context);
    // The read stage kinds a mask selects; every read stage for the full
    // mask and for a mask that selects none.
    static std::vector<StageKind> SelectedKinds(uint64_t mask);
    // The kinds of the pipeline for a mask and option bits.
    static std::vector<StageKind> PipelineKinds(uint64_t mask, int32_t optionBits);
};

}  // namespace zelkar::recognition
