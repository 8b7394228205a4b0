#pragma once
// The scan pipeline: stages run one after the other over one ScanContext,
// the engine that runs them, the builder that picks the read stages from the
// requested read types, and the read-type groups.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "recognition/core/decoded_result.hpp"
#include "recognition/core/gray_image.hpp"
#include "util/object.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

class ScanSession;
class ScanPicture;
class ScanContext;
class ReaderHost;

class PipelineStep : public Object {
public:
    virtual void Run(ScanContext& context) = 0;
    virtual void Dispose() = 0;
};

class PipelineStage : public PipelineStep {
public:
    ~PipelineStage() override { Dispose(); }
    // The stage to run: the stage itself.
    virtual PipelineStage& Prepare(ScanContext& context);
    void Dispose() override;
    bool IsDisposed() const;

private:
    mutable std::mutex lock_;
    bool disposed_ = false;
};

class StageList {
public:
    // A missing stage is an argument-null failure.
    void Add(std::shared_ptr<PipelineStage> stage);
    PipelineStage& At(size_t index) const { return *stages_.at(index); }
    size_t Count() const { return stages_.size(); }

private:
    std::vector<std::shared_ptr<PipelineStage>> stages_;
};

// The stages of a scan, in pipeline order.
enum class StageKind : uint8_t {
    ColorCluster,
    GrayConversion,
    MedianFilter,
    LinearRead,
    PostalRead,
    DataMatrixRead,
    Gs1DataMatrixRead,
    QrRead,
    Pdf417Read,
    MicroPdf417Read,
    AztecRead,
    ResultPostProcess,
};

// The stage of a kind; none for a kind whose stage the library lacks.
std::shared_ptr<PipelineStage> CreateStage(StageKind kind);

class ScanEngine : public PipelineStage {
public:
    void Run(ScanContext& context) override;
    bool RunNext(ScanContext& context);
    const StageList& Stages() const { return stages_; }

protected:
    void AddStage(StageKind kind);
    StageList stages_;

private:
    std::mutex lock_;
    size_t cursor_ = 0;
};

class StageBuilderEngine : public ScanEngine {
public:
    // Chooses the linear readers of the context's read types.
    PipelineStage& Prepare(ScanContext& context) override;
    void AddSelectedStages(uint64_t mask);
    void AddAllStages();
    // The stage kinds a mask selects (the read stages only).
    static std::vector<StageKind> SelectedKinds(uint64_t mask);
};

class DefaultScanEngine final : public StageBuilderEngine {
public:
    explicit DefaultScanEngine(const ScanContext& context);
    // The kinds of the pipeline for a mask and option bits.
    static std::vector<StageKind> PipelineKinds(uint64_t mask, int32_t optionBits);
};

// Predicates that group read-type bits.
struct ReadTypeGroups {
    static bool HasLinear(uint64_t mask);
    static bool HasPostal(uint64_t mask);
    static bool HasDataMatrix(uint64_t mask);
    static bool HasGs1DataMatrix(uint64_t mask);
    static bool HasPdf417(uint64_t mask);
    static bool HasMatrix(uint64_t mask);
};

// The readers of the linear read stage, chosen by a read-type mask; none
// until the linear readers exist.
using LinearReaderFactory = std::shared_ptr<ReaderHost> (*)(uint64_t mask);
void SetLinearReaderFactory(LinearReaderFactory factory);

// The state handed to every stage of one scan.
class ScanContext {
public:
    // Arms the time-limit timer when the session's limit is above 0, turns
    // the session's picture by its rotation code and takes its size.
    ScanContext(ScanSession& session, ResultLog& results);
    ~ScanContext();
    ScanContext(const ScanContext&) = delete;
    ScanContext& operator=(const ScanContext&) = delete;

    std::shared_ptr<GrayImage> Gray;
    ScanSession& Session;
    ResultLog& Results;
    std::shared_ptr<ReaderHost> LinearReaders;
    std::shared_ptr<ScanPicture> Picture;
    std::array<int64_t, 256> Histogram{};
    uint64_t ReadTypes = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t CustomerFieldMode = 2;
    int32_t EngineMode = 0;
    std::atomic<bool> Expired{false};
    bool QrOptionA = false;
    bool QrOptionB = false;
    Rectangle Region;

    // Otsu's threshold of the gray levels, plus 1.
    static int32_t ScanLineThreshold(std::span<const uint8_t> pixels);
    int32_t RegionThreshold(const Rectangle& rectangle) const;
    // Bilinear sample of the gray image (255 outside it).
    float SampleBilinear(float x, float y) const;
    bool UseMedianFilter() const;
    bool UseInvertedGray() const;
    bool UseColorClustering() const;
    void ApplyRotation();
    void OnTimeLimit();
    // Releases the timer; harmless twice.
    void Dispose();

private:
    std::mutex lock_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread timer_;
};

}  // namespace zelkar::recognition
