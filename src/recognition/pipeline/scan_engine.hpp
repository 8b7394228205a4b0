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
    // A missing stage is an argument-null failure. A failure that leaves a
    // guarded stage ends that stage only; any other ends the scan.
    void Add(std::shared_ptr<PipelineStage> stage, bool guarded = false);
    PipelineStage& At(size_t index) const { return *stages_.at(index).Stage; }
    bool IsGuarded(size_t index) const { return stages_.at(index).Guarded; }
    size_t Count() const { return stages_.size(); }

private:
    struct Entry {
        std::shared_ptr<PipelineStage> Stage;
        bool Guarded;
    };
    std::vector<Entry> stages_;
};

class ScanEngine : public PipelineStage {
public:
    // Runs the stages in order; stops after the stage during which the time
    // limit expired. The read stages run guarded: a failure, out of memory
    // included, ends that stage, what it appended stays, and the scan goes
    // on. A failure of a preparation stage or of the final stage ends the scan.
    void Run(ScanContext& context) override;
    bool RunNext(ScanContext& context);
    const StageList& Stages() const { return stages_; }

protected:
    // Adds the stage of the kind, when the library has one; read stages guarded.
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
    // The read stage kinds a mask selects, in the order of the read-stage
    // table; for the full mask and for a mask that selects none, every read
    // stage with a place in the every-type scan, in the order of the places.
    static std::vector<StageKind> SelectedKinds(uint64_t mask);
    // The kinds of the pipeline for a mask and option bits.
    static std::vector<StageKind> PipelineKinds(uint64_t mask, int32_t optionBits);
};

}  // namespace zelkar::recognition
